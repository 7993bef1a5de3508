#include "UlvoGstPlugin.h"

#include "UlvoGstRenderer.h"
#include "UlvoGstWarmUp.h"
#include "UlvoMediaStore.h"
#include "UlvoPlayCounts.h"
#include "UlvoRegistry.h"

#include <QtDebug>

#include <gst/gst.h>

UlvoGstPlugin::UlvoGstPlugin(QObject* parent)
    : QObject(parent)
{
}

// A GStreamer that does not start is said by load().
void UlvoGstPlugin::prepare()
{
    if (gst_is_initialized() || gst_init_check(nullptr, nullptr, nullptr))
        UlvoGstWarmUp::run();
}

bool UlvoGstPlugin::load(UlvoRegistry* registry)
{
    qDebug() << "UlvoGstPlugin::load";
    GError* error = nullptr;
    if (!gst_is_initialized() && !gst_init_check(nullptr, nullptr, &error)) {
        qWarning() << "UlvoGstPlugin: GStreamer does not start:" << (error ? error->message : "");
        g_clear_error(&error);
        return false;
    }
    if (!m_rendererUuid.isEmpty())
        return true;
    auto* renderer = new UlvoGstRenderer();
    // Items that come from the media index count their plays there.
    renderer->setPlayRecorder([](const QUrl& uri) {
        UlvoPlayCounts::markPlayed(UlvoMediaStore::canonicalUri(uri.toString()));
    });
    const QString uuid = renderer->uuid();
    if (!registry->addRenderer(renderer, this)) {
        qWarning() << "UlvoGstPlugin: the registry refused renderer" << uuid;
        delete renderer;
        return false;
    }
    m_rendererUuid = uuid;
    return true;
}

void UlvoGstPlugin::unload(UlvoRegistry* registry)
{
    qDebug() << "UlvoGstPlugin::unload";
    if (m_rendererUuid.isEmpty())
        return;
    registry->removeRenderer(m_rendererUuid);
    m_rendererUuid.clear();
    // No wait here for the network pipelines still on their way down: the
    // GUI thread would stand still while a stalled stream lets go. The module
    // stays mapped (linked nodelete), and the reaper waits for them, bounded,
    // when the process ends.
}
