/*
 * Turns two environment strings into recipes for sinks: a Maker is a closure that builds a new
 * element on each call, so what is kept is the way to make a sink, not the sink. The first
 * makeAudioSink() or makeVideoSink() runs the choice under a once flag and stores its Maker; later
 * calls just invoke it. Both kinds try the user's description first and fall back to probing. The
 * result of the audio probe is shared by the whole process, while the video choice belongs to one
 * chooser.
 */
#include "UlvoGstSinkChooser.h"

#include <QGuiApplication>
#include <QtDebug>

namespace {
// Guards the static in deviceAudio(), so choosers on several threads wait for one probe and then
// copy its finished result.
std::once_flag deviceProbed;
}

// trimmed() makes a variable of only blanks equal to an unset one: both give an empty array, which
// fromDescription() passes over.
UlvoGstSinkChooser::UlvoGstSinkChooser()
    : m_audioDescription(qgetenv("ULVO_GST_AUDIO_SINK").trimmed())
    , m_videoDescription(qgetenv("ULVO_GST_VIDEO_SINK").trimmed())
{
}

GstElement* UlvoGstSinkChooser::makeAudioSink()
{
    return make(m_audioChosen, m_audio, [this]() { return chooseAudio(m_audioDescription); });
}

GstElement* UlvoGstSinkChooser::makeVideoSink()
{
    return make(m_videoChosen, m_video, [this]() { return chooseVideo(m_videoDescription); });
}

bool UlvoGstSinkChooser::windowIdsAreReal()
{
    // "xcb" is Qt's X11 platform plugin; a native Wayland session reports another name and gets
    // false.
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

GstElement* UlvoGstSinkChooser::make(std::once_flag& once, Maker& maker,
                                     const std::function<Maker()>& choose)
{
    // A concurrent first caller blocks here until maker is assigned, so the read below needs no
    // lock.
    std::call_once(once, [&maker, choose]() { maker = choose(); });
    return maker ? maker() : nullptr;
}

void UlvoGstSinkChooser::chooseDeviceAudio()
{
    deviceAudio();
}

UlvoGstSinkChooser::Maker UlvoGstSinkChooser::chooseAudio(const QByteArray& description)
{
    // An empty Maker tests false, so an unset variable and a description that yields no bin both
    // fall through to the device.
    if (Maker fromUser = fromDescription("ULVO_GST_AUDIO_SINK", description))
        return fromUser;
    return deviceAudio();
}

UlvoGstSinkChooser::Maker UlvoGstSinkChooser::deviceAudio()
{
    static Maker device;
    std::call_once(deviceProbed, []() { device = probeDeviceAudio(); });
    return device;
}

UlvoGstSinkChooser::Maker UlvoGstSinkChooser::probeDeviceAudio()
{
    GstElement* probe = gst_element_factory_make("autoaudiosink", nullptr);
    GstElementFactory* device = probe ? deviceSinkFactory(probe) : nullptr;
    // The new element's reference is floating; ref_sink makes it an owned one and the unref then
    // frees the probe.
    if (probe)
        gst_object_unref(gst_object_ref_sink(probe));
    if (device) {
        // Copied before the unref, since the name belongs to the factory.
        const QByteArray name = GST_OBJECT_NAME(device);
        gst_object_unref(device);
        qDebug() << "UlvoGstSinkChooser: audio into" << name.constData();
        return factoryMaker(name.constData(), "ulvo-audio-sink");
    }
    qWarning() << "UlvoGstSinkChooser: no sound device; audio plays into a clock-synced "
                  "fake sink";
    return fakeSinkMaker("ulvo-audio-fakesink");
}

UlvoGstSinkChooser::Maker UlvoGstSinkChooser::chooseVideo(const QByteArray& description)
{
    if (Maker fromUser = fromDescription("ULVO_GST_VIDEO_SINK", description))
        return fromUser;
    if (!windowIdsAreReal()) {
        qDebug() << "UlvoGstSinkChooser: no X11 windows on platform"
                 << QGuiApplication::platformName() << "- video goes to a fake sink";
        return fakeSinkMaker("ulvo-video-fakesink");
    }
    if (GstElement* xv = gst_element_factory_make("xvimagesink", nullptr)) {
        // Creating the element only shows that the plugin is installed; xvimagesink looks for its
        // Xv port on the way to READY.
        const bool works = reachesReady(xv);
        gst_object_unref(gst_object_ref_sink(xv));
        if (works) {
            qDebug() << "UlvoGstSinkChooser: video into xvimagesink";
            return factoryMaker("xvimagesink", "ulvo-video-sink");
        }
    }
    if (GstElementFactory* gl = gst_element_factory_find("glimagesink")) {
        gst_object_unref(gl);
        qDebug() << "UlvoGstSinkChooser: video into glimagesink (no Xv port)";
        return factoryMaker("glimagesink", "ulvo-video-sink");
    }
    qWarning() << "UlvoGstSinkChooser: neither xvimagesink nor glimagesink is available;"
               << "video goes to a fake sink";
    return fakeSinkMaker("ulvo-video-fakesink");
}

UlvoGstSinkChooser::Maker UlvoGstSinkChooser::fromDescription(const char* variable,
                                                              const QByteArray& description)
{
    if (description.isEmpty())
        return Maker();
    // Made once now to tell a description that does not parse.
    GError* error = nullptr;
    GstElement* trial = gst_parse_bin_from_description(description.constData(), TRUE, &error);
    // The parser can report a recoverable error and still return a bin, so an error only warns; a
    // null trial is what rejects the description.
    if (error) {
        qWarning() << "UlvoGstSinkChooser:" << error->message;
        g_error_free(error);
    }
    if (!trial) {
        qWarning() << "UlvoGstSinkChooser: ignoring" << variable << "=" << description;
        return Maker();
    }
    gst_object_unref(gst_object_ref_sink(trial));
    return [description]() {
        return gst_parse_bin_from_description(description.constData(), TRUE, nullptr);
    };
}

UlvoGstSinkChooser::Maker UlvoGstSinkChooser::factoryMaker(const char* factory, const char* name)
{
    // The closure needs its own copies: probeDeviceAudio() passes a pointer into a local array
    // that is gone before the Maker runs.
    const QByteArray factoryName(factory);
    const QByteArray elementName(name);
    return [factoryName, elementName]() {
        return gst_element_factory_make(factoryName.constData(), elementName.constData());
    };
}

UlvoGstSinkChooser::Maker UlvoGstSinkChooser::fakeSinkMaker(const char* name)
{
    const QByteArray elementName(name);
    return [elementName]() {
        GstElement* sink = gst_element_factory_make("fakesink", elementName.constData());
        // fakesink does not sync by default and would swallow a ten-second clip at once instead of
        // in ten seconds.
        g_object_set(sink, "sync", TRUE, nullptr);
        return sink;
    };
}

// Leaves the element back in NULL, with its floating reference intact.
bool UlvoGstSinkChooser::reachesReady(GstElement* element)
{
    const bool ready = gst_element_set_state(element, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
    gst_element_set_state(element, GST_STATE_NULL);
    return ready;
}

// autoaudiosink settles on a sink while going to READY: a device's, or a fake
// sink of its own when no real one opens.
GstElementFactory* UlvoGstSinkChooser::deviceSinkFactory(GstElement* autoSink)
{
    if (gst_element_set_state(autoSink, GST_STATE_READY) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(autoSink, GST_STATE_NULL);
        return nullptr;
    }
    GstElementFactory* chosen = nullptr;
    GstIterator* it = gst_bin_iterate_elements(GST_BIN(autoSink));
    GValue item = G_VALUE_INIT;
    // Stops at the first child that is not a fakesink; if there is none, chosen stays null and
    // probeDeviceAudio() takes its own fake sink.
    while (!chosen && gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        GstElement* child = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(child);
        if (factory && g_strcmp0(GST_OBJECT_NAME(factory), "fakesink") != 0)
            chosen = GST_ELEMENT_FACTORY(gst_object_ref(factory));
        // Drops the reference the iterator put into item, but keeps its type for the next round.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    // Comes after the iteration because autoaudiosink discards the sink it settled on when it
    // returns to NULL.
    gst_element_set_state(autoSink, GST_STATE_NULL);
    return chosen;
}
