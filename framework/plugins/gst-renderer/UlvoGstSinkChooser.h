#pragma once

#include <QByteArray>

#include <functional>
#include <mutex>

#include <gst/gst.h>

// Chooses the sinks a renderer plays into, each once, at its first use, and
// keeps the choice: later sinks (a fresh playbin's) are made as the first
// was, without probing again. Any thread; the probes bring a candidate to
// READY and back.
//
// Audio: ULVO_GST_AUDIO_SINK when set, else the sink the desktop's automatic
// choice settles on, probed once per process; with no sound device a
// clock-synced fake sink, so playback still runs in real time (said once).
// Video: ULVO_GST_VIDEO_SINK when set; else, under X11, xvimagesink where the
// server has an Xv port and glimagesink otherwise (both draw inside the render
// rectangle; ximagesink would paint the whole GUI window and is never used).
// Without X11 there are no real window ids to draw into, so video goes to a
// fake sink.
class UlvoGstSinkChooser
{
public:
    // Reads the two variables now: they hold for this chooser's sinks, made
    // however much later.
    UlvoGstSinkChooser();

    // Floating references, ready to hand to playbin; null when no sink of
    // the kind can be made.
    GstElement* makeAudioSink();
    GstElement* makeVideoSink();

    // True when the GUI's window ids are real X11 windows that a sink may be
    // given; false under offscreen and other non-X platforms.
    static bool windowIdsAreReal();
    // Probes the sound device now, unless that was done: what every chooser
    // without ULVO_GST_AUDIO_SINK plays into.
    static void chooseDeviceAudio();

private:
    using Maker = std::function<GstElement*()>;

    static GstElement* make(std::once_flag& once, Maker& maker,
                            const std::function<Maker()>& choose);
    static Maker chooseAudio(const QByteArray& description);
    static Maker deviceAudio();
    static Maker probeDeviceAudio();
    static Maker chooseVideo(const QByteArray& description);
    static Maker fromDescription(const char* variable, const QByteArray& description);
    static Maker factoryMaker(const char* factory, const char* name);
    static Maker fakeSinkMaker(const char* name);
    static bool reachesReady(GstElement* element);
    // The factory of the sink autoaudiosink settles on; null for its own
    // fake sink (no device) or when it opens nothing.
    static GstElementFactory* deviceSinkFactory(GstElement* autoSink);

    const QByteArray m_audioDescription;
    const QByteArray m_videoDescription;
    std::once_flag m_audioChosen;
    std::once_flag m_videoChosen;
    Maker m_audio;
    Maker m_video;
};
