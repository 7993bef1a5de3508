#pragma once

#include "UlvoPluginInterface.h"

#include <QObject>

// Test plug-in with valid metadata whose library can't be loaded: it needs a
// symbol that nothing defines.
class UlvoFixtureBrokenPlugin : public QObject, public UlvoPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID UlvoPluginInterface_iid)
    Q_INTERFACES(UlvoPluginInterface)
public:
    bool load(UlvoRegistry* registry) override;
    void unload(UlvoRegistry* registry) override;
};
