#pragma once

#include "UlvoPluginInterface.h"
#include "UlvoPluginPreparation.h"

#include <QObject>
#include <QString>

// The plug-in that brings the GStreamer renderer: load() announces one
// renderer named "UlvoGstRenderer", unload() withdraws it. prepare() starts
// GStreamer ahead of that, off the GUI thread: its registry, the code of
// the elements local playback needs, the choice of the sound device.
class UlvoGstPlugin : public QObject, public UlvoPluginInterface, public UlvoPluginPreparation
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID UlvoPluginInterface_iid)
    Q_INTERFACES(UlvoPluginInterface UlvoPluginPreparation)
public:
    explicit UlvoGstPlugin(QObject* parent = nullptr);

    void prepare() override;
    bool load(UlvoRegistry* registry) override;
    void unload(UlvoRegistry* registry) override;

private:
    QString m_rendererUuid;
};
