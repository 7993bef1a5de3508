#pragma once

#include "MediaFixtures.h"
#include "UlvoGstDeferredSink.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QtGlobal>
#include <QtTest>

#include <gst/gst.h>

// Waits are generous: the suites run in parallel on a loaded machine.
const int WaitMs = 20000;

// The renderer suites' songs carry the title each is given, and this artist
// and album.
inline const QString SongArtist = QStringLiteral("Ulvo Band");
inline const QString SongAlbum = QStringLiteral("Test Album");

// A tagged song of the suites (an .mp3 has a Xing header); its path, or
// empty with media.lastError() saying why.
inline QString generatedSong(MediaFixtures& media, const QString& file, const QString& title,
                             double seconds = 5)
{
    const MediaFixtures::Tags tags{ title, SongArtist, SongAlbum, QString(), 0 };
    const bool made = file.endsWith(QLatin1String(".mp3"))
        ? media.vbrMp3WithFrameCount(file, tags, seconds)
        : media.audio(file, tags, seconds);
    return made ? media.path(file) : QString();
}

// A WebM clip with sound, 320x240 at 25 frames a second.
inline QString generatedClip(MediaFixtures& media, const QString& file, int seconds,
                             MediaFixtures::Picture picture = MediaFixtures::Picture::Bars)
{
    return media.video(file, MediaFixtures::Clip(seconds, 25, picture)) ? media.path(file)
                                                                        : QString();
}

// A file of the given bytes; its path, or empty.
inline QString writtenFile(MediaFixtures& media, const QString& file, const QByteArray& bytes)
{
    return media.bytes(file, bytes) ? media.path(file) : QString();
}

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
template <typename Condition> bool waitUntilSteady(Condition condition, int timeoutMs = WaitMs)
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
