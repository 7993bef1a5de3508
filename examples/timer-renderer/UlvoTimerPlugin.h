#pragma once

#include <UlvoPluginInterface.h>

#include <QObject>

// The plug-in: load() announces one "UlvoTimerRenderer", unload() withdraws
// it. The registry makes one instance per loaded library, on the GUI thread.
class UlvoTimerPlugin : public QObject, public UlvoPluginInterface
{
    Q_OBJECT
    // The interface id carries the interface version this plug-in is built
    // against; the registry loads only plug-ins of its own version.
    Q_PLUGIN_METADATA(IID UlvoPluginInterface_iid)
    Q_INTERFACES(UlvoPluginInterface)
public:
    bool load(UlvoRegistry* registry) override;
    void unload(UlvoRegistry* registry) override;
};
