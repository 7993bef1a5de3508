/*
 * Declares a Qt plug-in class that puts one source into the registry and takes it out again.
 */
#pragma once

#include "UlvoPluginInterface.h"

#include <QObject>

// Announces the media index's source ("UlvoTrackerSource") to the registry.
class UlvoTrackerSourcePlugin : public QObject, public UlvoPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID UlvoPluginInterface_iid)
    Q_INTERFACES(UlvoPluginInterface)
public:
    explicit UlvoTrackerSourcePlugin(QObject* parent = nullptr);
    ~UlvoTrackerSourcePlugin() override;

    // False when there is no registry or it refuses the source.
    bool load(UlvoRegistry* registry) override;
    void unload(UlvoRegistry* registry) override;
};
