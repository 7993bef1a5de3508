#include "UlvoGstSinkChooser.h"

#include <QGuiApplication>
#include <QtDebug>

GstElement* UlvoGstSinkChooser::createAudioSink()
{
    if (GstElement* sink = fromEnvironment("ULVO_GST_AUDIO_SINK"))
        return sink;
    return desktopAudioSink();
}

GstElement* UlvoGstSinkChooser::createVideoSink()
{
    if (GstElement* sink = fromEnvironment("ULVO_GST_VIDEO_SINK"))
        return sink;
    if (!windowIdsAreReal()) {
        qDebug() << "UlvoGstSinkChooser: no X11 windows on platform"
                 << QGuiApplication::platformName() << "- video goes to a fake sink";
        return fakeSink("ulvo-video-fakesink");
    }
    if (GstElement* xv = gst_element_factory_make("xvimagesink", "ulvo-video-sink")) {
        if (reachesReady(xv)) {
            qDebug() << "UlvoGstSinkChooser: video into xvimagesink";
            return xv;
        }
        gst_object_unref(gst_object_ref_sink(xv));
    }
    if (GstElement* gl = gst_element_factory_make("glimagesink", "ulvo-video-sink")) {
        qDebug() << "UlvoGstSinkChooser: video into glimagesink (no Xv port)";
        return gl;
    }
    qWarning() << "UlvoGstSinkChooser: neither xvimagesink nor glimagesink is available;"
               << "video goes to a fake sink";
    return fakeSink("ulvo-video-fakesink");
}

bool UlvoGstSinkChooser::windowIdsAreReal()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

GstElement* UlvoGstSinkChooser::fromEnvironment(const char* variable)
{
    const QByteArray description = qgetenv(variable).trimmed();
    if (description.isEmpty())
        return nullptr;
    GstElement* sink = fromDescription(description);
    if (!sink)
        qWarning() << "UlvoGstSinkChooser: ignoring" << variable << "=" << description;
    return sink;
}

GstElement* UlvoGstSinkChooser::fromDescription(const QByteArray& description)
{
    GError* error = nullptr;
    GstElement* bin = gst_parse_bin_from_description(description.constData(), TRUE, &error);
    if (error) {
        qWarning() << "UlvoGstSinkChooser:" << error->message;
        g_error_free(error);
    }
    return bin;
}

GstElement* UlvoGstSinkChooser::desktopAudioSink()
{
    GstElement* sink = gst_element_factory_make("autoaudiosink", "ulvo-audio-sink");
    if (sink && opensRealDevice(sink))
        return sink;
    if (sink)
        gst_object_unref(gst_object_ref_sink(sink));
    qWarning() << "UlvoGstSinkChooser: no sound device; audio plays into a clock-synced fake sink";
    return fakeSink("ulvo-audio-fakesink");
}

// Leaves the element back in NULL, with its floating reference intact.
bool UlvoGstSinkChooser::reachesReady(GstElement* element)
{
    const bool ready = gst_element_set_state(element, GST_STATE_READY)
                       != GST_STATE_CHANGE_FAILURE;
    gst_element_set_state(element, GST_STATE_NULL);
    return ready;
}

// autoaudiosink settles on a fake sink of its own when no real one opens; it
// chooses while going to READY.
bool UlvoGstSinkChooser::opensRealDevice(GstElement* autoSink)
{
    if (gst_element_set_state(autoSink, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(autoSink, GST_STATE_NULL);
        return false;
    }
    bool fake = false;
    GstIterator* it = gst_bin_iterate_elements(GST_BIN(autoSink));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        GstElement* child = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(child);
        if (factory && g_strcmp0(GST_OBJECT_NAME(factory), "fakesink") == 0)
            fake = true;
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    gst_element_set_state(autoSink, GST_STATE_NULL);
    return !fake;
}

GstElement* UlvoGstSinkChooser::fakeSink(const char* name)
{
    GstElement* sink = gst_element_factory_make("fakesink", name);
    g_object_set(sink, "sync", TRUE, nullptr);
    return sink;
}
