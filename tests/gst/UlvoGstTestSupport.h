#pragma once

#include "UlvoGstDeferredSink.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QtGlobal>
#include <QtTest>

#include <gst/gst.h>

// Waits are generous: the suites run in parallel on a loaded machine.
const int WaitMs = 20000;

// Sinks for suites without a screen or a sound device: real-time fake sinks.
// Set before the first renderer is made; a value the caller set stays.
inline void useFakeSinks()
{
    if (qEnvironmentVariableIsEmpty("ULVO_GST_AUDIO_SINK"))
        qputenv("ULVO_GST_AUDIO_SINK", "fakesink sync=true");
    if (qEnvironmentVariableIsEmpty("ULVO_GST_VIDEO_SINK"))
        qputenv("ULVO_GST_VIDEO_SINK", "fakesink sync=true");
}

// The factory of the sink a playbin's "audio-sink" or "video-sink" has built;
// empty while it has built none (the renderer's sinks are built when a
// stream first needs them).
inline QString builtSinkFactory(GstElement* playbin, const char* property)
{
    GstElement* deferred = nullptr;
    g_object_get(playbin, property, &deferred, nullptr);
    GstElement* built = deferred ? UlvoGstDeferredSink::builtSink(deferred) : nullptr;
    if (deferred)
        gst_object_unref(deferred);
    if (!built)
        return QString();
    GstElementFactory* factory = gst_element_get_factory(built);
    const QString name = factory ? QString::fromUtf8(GST_OBJECT_NAME(factory)) : QString();
    gst_object_unref(built);
    return name;
}

// The pipeline's own position in seconds, finer than the renderer's whole
// seconds; -1 when unknown.
inline double pipelineSeconds(GstElement* playbin)
{
    gint64 position = -1;
    if (!gst_element_query_position(playbin, GST_FORMAT_TIME, &position))
        return -1.0;
    return double(position) / GST_SECOND;
}

// Waits until `condition` has held on five checks in a row: a pipeline that
// flushes on its way (a seek, a reload) answers some queries only in between.
template <typename Condition>
bool waitUntilSteady(Condition condition, int timeoutMs = WaitMs)
{
    QElapsedTimer waited;
    waited.start();
    int held = 0;
    while (held < 5 && waited.elapsed() < timeoutMs) {
        held = condition() ? held + 1 : 0;
        if (held < 5)
            QTest::qWait(50);
    }
    return held == 5;
}
