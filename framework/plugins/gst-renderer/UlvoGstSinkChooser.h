#pragma once

#include <QByteArray>
#include <QString>

#include <gst/gst.h>

// Picks the sinks a renderer's playbin uses, once, when the renderer is made.
// Runs on the GUI thread; the probes bring a candidate to READY and back.
//
// Audio: ULVO_GST_AUDIO_SINK when set, else the desktop's sink; with no sound
// device a clock-synced fake sink, so playback still runs in real time.
// Video: ULVO_GST_VIDEO_SINK when set; else, under X11, xvimagesink where the
// server has an Xv port and glimagesink otherwise (both draw inside the render
// rectangle; ximagesink would paint the whole GUI window and is never used).
// Without X11 there are no real window ids to draw into, so video goes to a
// fake sink.
class UlvoGstSinkChooser
{
public:
    // Floating references, ready to hand to playbin.
    static GstElement* createAudioSink();
    static GstElement* createVideoSink();

    // True when the GUI's window ids are real X11 windows that a sink may be
    // given; false under offscreen and other non-X platforms.
    static bool windowIdsAreReal();

private:
    static GstElement* fromEnvironment(const char* variable);
    static GstElement* fromDescription(const QByteArray& description);
    static GstElement* desktopAudioSink();
    static bool reachesReady(GstElement* element);
    static bool opensRealDevice(GstElement* autoSink);
    static GstElement* fakeSink(const char* name);
};
