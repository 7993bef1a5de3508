#pragma once

#include "UlvoPluginInterface.h"

#include <QObject>
#include <QString>

// The plug-in that brings the GStreamer renderer: load() announces one
// renderer named "UlvoGstRenderer", unload() withdraws it.
class UlvoGstPlugin : public QObject, public UlvoPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID UlvoPluginInterface_iid)
    Q_INTERFACES(UlvoPluginInterface)
public:
    explicit UlvoGstPlugin(QObject* parent = nullptr);

    bool load(UlvoRegistry* registry) override;
    void unload(UlvoRegistry* registry) override;

private:
    QString m_rendererUuid;
};
