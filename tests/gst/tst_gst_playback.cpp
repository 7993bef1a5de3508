/*
 * Drives a renderer with generated files and checks what its watcher recorded against what the
 * pipeline itself shows. initTestCase() makes the shared files once, and the tests then start from
 * playUri(), playAndWait() or pauseAt() and wait for states, since most results arrive through the
 * event loop. Where a test must prove that nothing further happens, it calls settle() and compares
 * again. Two tests build renderers of their own, because they change the sink variables in the
 * environment. The last test uses the helper class and functions below to hold streams inside
 * playbin and to count the pads left after a stop.
 */
#include "TestEnvironment.h"
#include "UlvoGstPipeline.h"
#include "UlvoGstTestSupport.h"
#include "UlvoRendererTestCase.h"

#include <QApplication>
#include <QScopedPointer>
#include <QtTest>

#include <mutex>
#include <utility>
#include <vector>

namespace {

// Holds each stream at playsink's door: its pads are requested once the
// decoder has exposed the item's streams, and a blocking probe on each one
// keeps the stream from reaching the sinks until release().
class StreamsAtTheSinks
{
public:
    // The lookup returns a reference of our own, given back in the destructor, so playsink stays
    // valid for as long as the handler may need disconnecting.
    explicit StreamsAtTheSinks(GstElement* playbin)
        : m_playsink(gst_bin_get_by_name(GST_BIN(playbin), "playsink"))
    {
        g_signal_connect(m_playsink, "pad-added", G_CALLBACK(&StreamsAtTheSinks::padAdded), this);
    }

    ~StreamsAtTheSinks()
    {
        // The handler goes first, so that no new pad gets a probe pointing at this object after
        // release() has emptied the list.
        g_signal_handlers_disconnect_by_data(m_playsink, this);
        release();
        gst_object_unref(m_playsink);
    }

    // Call it before the item is started, or its pads may be added while nothing is being held. It
    // resets the count but not the probes, so the round before must have ended with release().
    void holdNextItem()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_holding = true;
        m_held = 0;
    }

    int held()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held;
    }

    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared under the same lock that padAdded() takes, so a pad added from now on passes
        // unheld instead of getting a probe that nobody removes.
        m_holding = false;
        for (const auto& probe : m_probes) {
            // Removing the blocking probe is what lets the waiting streaming thread go on.
            gst_pad_remove_probe(probe.first, probe.second);
            gst_object_unref(probe.first);
        }
        m_probes.clear();
    }

private:
    // Streaming thread.
    static void padAdded(GstElement*, GstPad* pad, StreamsAtTheSinks* self)
    {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        // Pads added between rounds are left alone.
        if (!self->m_holding || GST_PAD_DIRECTION(pad) != GST_PAD_SINK)
            return;
        const gulong id = gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BLOCK_DOWNSTREAM,
                                            &StreamsAtTheSinks::blocked, self, nullptr);
        // The extra reference keeps the pad alive until release(), even if playsink drops it in
        // the meantime.
        self->m_probes.emplace_back(GST_PAD(gst_object_ref(pad)), id);
    }

    static GstPadProbeReturn blocked(GstPad*, GstPadProbeInfo*, gpointer data)
    {
        auto* self = static_cast<StreamsAtTheSinks*>(data);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        // Counts calls of the probe, not distinct pads, so the test asks for more than zero and
        // not for an exact number.
        ++self->m_held;
        // For a blocking probe, OK leaves the probe in place and the pad blocked; the data waits
        // until the probe is removed.
        return GST_PAD_PROBE_OK;
    }

    GstElement* m_playsink;
    // Guards the three members below, which the test's thread and the streaming threads both use.
    std::mutex m_mutex;
    bool m_holding = false;
    int m_held = 0;
    std::vector<std::pair<GstPad*, gulong>> m_probes;
};

// True only when the element has reached NULL and no further change is under way. The timeout of 0
// makes this a poll that returns at once, fit for a QTRY loop.
bool isDown(GstElement* playbin)
{
    GstState current = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    gst_element_get_state(playbin, &current, &pending, 0);
    return current == GST_STATE_NULL && pending == GST_STATE_VOID_PENDING;
}

// Pads of the stream synchronizer inside playbin's playsink.
int synchronizerPads(GstElement* playbin)
{
    GstElement* playsink = gst_bin_get_by_name(GST_BIN(playbin), "playsink");
    // Stays -1 when no synchronizer is found, so the test's check for 0 pads fails then instead of
    // passing on nothing.
    int pads = -1;
    GstIterator* it = gst_bin_iterate_elements(GST_BIN(playsink));
    GValue item = G_VALUE_INIT;
    // The walk stops at the first result other than OK, a resync after a change of children
    // included, so call this when the pipeline is at rest.
    while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
        GstElement* child = GST_ELEMENT(g_value_get_object(&item));
        GstElementFactory* factory = gst_element_get_factory(child);
        // Matched by factory, not by the element's own name, which may carry a number.
        if (factory && g_strcmp0(GST_OBJECT_NAME(factory), "streamsynchronizer") == 0)
            pads = int(child->numpads);
        // Drops the iterator's reference to the child, which must not be used past this point.
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(it);
    gst_object_unref(playsink);
    return pads;
}

} // namespace

// Single URIs through the whole transport: formats and their metadata,
// pause/resume/stop, seeks, pauseAt, and the errors of unplayable files.
class TestGstPlayback : public UlvoRendererTestCase
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Qt Test calls a slot ending in _data first and then runs the test of the same name once for
    // each row it added.
    void playsFormat_data();
    void playsFormat();
    void pauseResumeStop();
    void seeksLandWithinHalfASecond();
    void seekWhilePlayingIsNoTransition();
    void pauseAtEndsPausedThere_data();
    void pauseAtEndsPausedThere();
    void endOfSingleUriCompletesOnce();
    void unplayableFileIsNamedError_data();
    void unplayableFileIsNamedError();
    void positionAnswersLaterInWholeSeconds();
    void failingVideoSinkIsNoVideoOutput();
    void noSoundDeviceStillPlays();
    void stopAsStreamsReachTheSinksLeavesNoPadBehind();

private:
    // The first bytes of a generated Ogg file: headers without audio.
    QString truncatedSong();

    // Owns the folder of the generated files; the paths below point into it and are empty where
    // generation failed.
    MediaFixtures m_media;
    QString m_ogg;
    QString m_flac;
    QString m_mp3;
    QString m_webm;
};

void TestGstPlayback::initTestCase()
{
    useFakeSinks();
    m_ogg = generatedSong(m_media, "song.ogg", "Song Ogg");
    m_flac = generatedSong(m_media, "song.flac", "Song Flac");
    m_mp3 = generatedSong(m_media, "song.mp3", "Song Mp3");
    m_webm = generatedClip(m_media, "clip.webm", 3);
    // A failure here keeps the tests from running at all, so they can rely on the four files being
    // there.
    QVERIFY2(!m_ogg.isEmpty() && !m_flac.isEmpty() && !m_mp3.isEmpty() && !m_webm.isEmpty(),
             qPrintable(m_media.lastError()));
}

QString TestGstPlayback::truncatedSong()
{
    // The whole song is made first and its first 3000 bytes are then copied to a second file. An
    // empty result means that one of the two steps failed.
    if (generatedSong(m_media, "whole.ogg", "Cut").isEmpty()
        || !m_media.truncated("whole.ogg", "truncated.ogg", 3000))
        return QString();
    return m_media.path("truncated.ogg");
}

void TestGstPlayback::playsFormat_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("duration");
    QTest::newRow("ogg vorbis") << "song.ogg"
                                << "Song Ogg" << 5;
    QTest::newRow("flac") << "song.flac"
                          << "Song Flac" << 5;
    QTest::newRow("mp3 with xing header") << "song.mp3"
                                          << "Song Mp3" << 5;
    // The empty title tells playsFormat() to skip the tag checks, as the clip carries no tags.
    QTest::newRow("webm video with sound") << "clip.webm" << QString() << 3;
}

void TestGstPlayback::playsFormat()
{
    QFETCH(QString, file);
    QFETCH(QString, title);
    QFETCH(int, duration);

    QVERIFY(m_renderer->playUri(m_media.url(file), 0));
    // Checked without waiting: the state must have changed by the time playUri() returns.
    QCOMPARE(m_watcher->state(), UlvoRenderer::Transitioning);
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
    // A moving position shows that media really plays, which the reported state alone would not
    // prove.
    QTRY_VERIFY_WITH_TIMEOUT(pipelineSeconds(m_renderer->playbin()) > 0.5, WaitMs);

    // A single URI is no playlist item, so its index is -1. Comparing the whole list also shows
    // that it was reported just once.
    QCOMPARE(m_watcher->mediaIndexes, QList<int>{ -1 });
    QCOMPARE(m_watcher->lastUri(), m_media.url(file).toString());
    QCOMPARE(m_watcher->metadata.value("uri"), QList<QVariant>{ m_media.url(file).toString() });
    // The duration may become known after Playing, hence the wait. As the expected list has one
    // entry, a second report of the duration would fail here too.
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->metadata.value("duration"), QList<QVariant>{ duration },
                              WaitMs);
    if (!title.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(m_watcher->metadata.value("title"), QList<QVariant>{ title },
                                  WaitMs);
        // No wait here: artist and album are expected to have arrived by the time the title has.
        QCOMPARE(m_watcher->metadata.value("artist"), QList<QVariant>{ SongArtist });
        QCOMPARE(m_watcher->metadata.value("album"), QList<QVariant>{ SongAlbum });
    }
    // No state may be reported twice in a row; the loop compares each one with the one before.
    for (int i = 1; i < m_watcher->states.size(); ++i)
        QVERIFY2(m_watcher->states.at(i) != m_watcher->states.at(i - 1), "state repeated");
    QVERIFY(m_watcher->errors.isEmpty());
}

void TestGstPlayback::pauseResumeStop()
{
    QVERIFY(playAndWait(m_ogg));
    QVERIFY(m_renderer->pause());
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Paused, WaitMs);
    // Paused as reported: the pipeline's clock stands still.
    QVERIFY(pipelineIs(GST_STATE_PAUSED));
    // Taken while paused, so it stands still and anything above it after resume() is new playback.
    const double pausedAt = pipelineSeconds(m_renderer->playbin());

    QVERIFY(m_renderer->resume());
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(pipelineSeconds(m_renderer->playbin()) > pausedAt, WaitMs);

    QVERIFY(m_renderer->stop());
    QCOMPARE(m_watcher->state(), UlvoRenderer::Stopped);
    // With nothing loaded to act on, both calls must refuse and leave the state as it was.
    QVERIFY(!m_renderer->resume());
    QVERIFY(!m_renderer->pause());
    QCOMPARE(m_watcher->state(), UlvoRenderer::Stopped);
}

void TestGstPlayback::seeksLandWithinHalfASecond()
{
    QVERIFY(playAndWait(m_ogg));
    // Paused first, so the position doesn't run on between the seek and the measurement.
    QVERIFY(m_renderer->pause());
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Paused, WaitMs);

    // Relative steps count from where the step before landed: 2 absolute, then +1 gives 3, -1
    // gives 2 and -1 gives 1. Their order therefore matters, and the half second of tolerance is
    // less than the smallest step.
    const struct
    {
        int position;
        int mode;
        double expected;
    } steps[] = { { 2, UlvoRenderer::SeekAbsolute, 2.0 },
                  { 1, UlvoRenderer::SeekRelative, 3.0 },
                  { -1, UlvoRenderer::SeekRelative, 2.0 },
                  { -1, UlvoRenderer::SeekRelative, 1.0 } };
    for (const auto& step : steps) {
        QVERIFY(m_renderer->seek(step.position, step.mode));
        const double expected = step.expected;
        QVERIFY(waitUntilSteady([this, expected]() {
            return qAbs(pipelineSeconds(m_renderer->playbin()) - expected) < 0.5;
        }));
        // A seek made while paused must end paused again.
        QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Paused, WaitMs);
    }
    QVERIFY(m_watcher->errors.isEmpty());
}

void TestGstPlayback::seekWhilePlayingIsNoTransition()
{
    QVERIFY(playAndWait(m_ogg));
    // Remembered so that a passing Transitioning would show up as a longer list, even if the state
    // had returned to Playing by the time it is looked at.
    const int reported = m_watcher->states.size();
    QVERIFY(m_renderer->seek(3, UlvoRenderer::SeekAbsolute));
    QTRY_VERIFY_WITH_TIMEOUT(pipelineSeconds(m_renderer->playbin()) >= 2.5, WaitMs);
    QVERIFY(settle());
    QCOMPARE(m_watcher->states.size(), reported);
    QCOMPARE(m_watcher->state(), UlvoRenderer::Playing);
}

void TestGstPlayback::pauseAtEndsPausedThere_data()
{
    QTest::addColumn<bool>("fromPlaying");
    QTest::newRow("while playing") << true;
    QTest::newRow("from stopped") << false;
}

void TestGstPlayback::pauseAtEndsPausedThere()
{
    QFETCH(bool, fromPlaying);
    if (fromPlaying) {
        QVERIFY(playAndWait(m_flac));
    } else {
        // Played and stopped first, so that pauseAt() has an item to start again by itself.
        QVERIFY(playAndWait(m_flac));
        QVERIFY(m_renderer->stop());
    }
    QVERIFY(m_renderer->pauseAt(1));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Paused, WaitMs);
    // Printed on failure, as the wrong position tells more than a failed comparison.
    const double at = pipelineSeconds(m_renderer->playbin());
    QVERIFY2(qAbs(at - 1.0) < 0.5, qPrintable(QString::number(at)));
    QVERIFY(settle());
    QVERIFY(pipelineIs(GST_STATE_PAUSED));
    QCOMPARE(m_watcher->state(), UlvoRenderer::Paused);
    // Measured a second time after settling, to catch a pipeline that reports Paused but keeps
    // moving.
    QVERIFY(qAbs(pipelineSeconds(m_renderer->playbin()) - 1.0) < 0.5);
}

void TestGstPlayback::endOfSingleUriCompletesOnce()
{
    const QString shortSong = generatedSong(m_media, "short.ogg", "Short", 1);
    QVERIFY2(!shortSong.isEmpty(), qPrintable(m_media.lastError()));
    QVERIFY(playAndWait(shortSong));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->completed, 1, WaitMs);
    // No wait: the renderer must already be Stopped when the completion is seen.
    QCOMPARE(m_watcher->state(), UlvoRenderer::Stopped);
    QVERIFY(settle());
    // The same comparison as before the settling: a second completion arriving late would make it
    // 2.
    QCOMPARE(m_watcher->completed, 1);
}

void TestGstPlayback::unplayableFileIsNamedError_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");
    // One row for each way to fail, with the error code that must come out of it.
    QTest::newRow("missing file") << "missing" << int(UlvoError::ResourceNotFound);
    QTest::newRow("truncated file") << "truncated" << int(UlvoError::DecodeError);
    QTest::newRow("text renamed .ogg") << "text" << int(UlvoError::UnsupportedType);
}

void TestGstPlayback::unplayableFileIsNamedError()
{
    QFETCH(QString, kind);
    QFETCH(int, code);
    // Nothing writes this file, so the path serves as it is for the "missing" row.
    QString path = m_media.path("missing.ogg");
    if (kind == "truncated")
        path = truncatedSong();
    else if (kind == "text")
        path = writtenFile(m_media, "text.ogg", "These are plain words, not a song.\n");
    // An empty path means that the fixture could not be made, which must not be taken for a
    // playback error.
    QVERIFY2(!path.isEmpty(), qPrintable(m_media.lastError()));

    // Even a missing file is accepted here; the failure is reported later as an error and not
    // through the return value.
    QVERIFY(m_renderer->playUri(QUrl::fromLocalFile(path), 0));
    QVERIFY(m_watcher->errors.isEmpty());
    // A cut file may stall its preroll until the renderer gives up on it.
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->errors.size(), 1,
                              WaitMs + UlvoGstPipeline::PrerollLimitMs);
    QCOMPARE(m_watcher->lastErrorCode(), code);
    QVERIFY(!UlvoError::codeToString(code).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Stopped, WaitMs);

    // After the error the same renderer must play a good file, and the count must stay at 1.
    QVERIFY(playAndWait(m_ogg));
    QCOMPARE(m_watcher->errors.size(), 1);
}

void TestGstPlayback::positionAnswersLaterInWholeSeconds()
{
    // The leading 1 is what Qt's SLOT() macro puts in front of a slot's signature; it is written
    // out here because the member is passed as a plain string.
    const char* member = "1positionAnswered(uint)";
    QVERIFY(m_renderer->requestPosition(m_watcher.data(), member));
    // The answer must not come from inside the call. While nothing plays, it is position 0.
    QVERIFY(m_watcher->positions.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->positions, QList<uint>{ 0 }, WaitMs);

    QVERIFY(playAndWait(m_ogg));
    QVERIFY(m_renderer->pauseAt(2));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Paused, WaitMs);
    QVERIFY(m_renderer->requestPosition(m_watcher.data(), member));
    // Still just the first answer: the second must arrive later as well.
    QCOMPARE(m_watcher->positions.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->positions.size(), 2, WaitMs);
    // Paused at 2, so the answer in whole seconds doesn't depend on when it is taken.
    QCOMPARE(m_watcher->positions.last(), 2u);
}

void TestGstPlayback::failingVideoSinkIsNoVideoOutput()
{
    const QByteArray chosen = qgetenv("ULVO_GST_VIDEO_SINK");
    // The folder doesn't exist, so the sink can't open its file. The variable is set just around
    // the constructor and put back at once, so the test relies on it being read there and the
    // other tests keep their sink.
    qputenv("ULVO_GST_VIDEO_SINK", "filesink location=/nonexistent/ulvo/frames");
    UlvoGstRenderer renderer;
    qputenv("ULVO_GST_VIDEO_SINK", chosen);
    UlvoRendererWatcher watcher(&renderer);

    QVERIFY(renderer.playUri(QUrl::fromLocalFile(m_webm), 0));
    QTRY_COMPARE_WITH_TIMEOUT(watcher.errors.size(), 1, WaitMs);
    QCOMPARE(watcher.lastErrorCode(), int(UlvoError::NoVideoOutput));
    QTRY_COMPARE_WITH_TIMEOUT(watcher.state(), UlvoRenderer::Stopped, WaitMs);
}

// Without a sound device the audio goes to a clock-synced fake sink, chosen
// when the first stream needs it and kept: one warning in the whole process,
// however many renderers are made, then playback in real time.
void TestGstPlayback::noSoundDeviceStillPlays()
{
    const QByteArray chosen = qgetenv("ULVO_GST_AUDIO_SINK");
    qunsetenv("ULVO_GST_AUDIO_SINK");
    m_log->clear();
    UlvoGstRenderer renderer;
    // Built while the variable is still unset, so that it too has to look for a sound device.
    UlvoGstRenderer another;
    qputenv("ULVO_GST_AUDIO_SINK", chosen);
    UlvoRendererWatcher watcher(&renderer);
    UlvoRendererWatcher anotherWatcher(&another);
    QVERIFY(renderer.playUri(QUrl::fromLocalFile(m_ogg), 0));
    QTRY_COMPARE_WITH_TIMEOUT(watcher.state(), UlvoRenderer::Playing, WaitMs);
    const QString factory = builtSinkFactory(renderer.playbin(), "audio-sink");
    // Can be asked only now, since the sink is chosen when a stream first needs it. With a real
    // device there is no fallback to test.
    if (factory != "fakesink")
        QSKIP("this machine has a sound device");
    GstElement* deferred = nullptr;
    // g_object_get() adds a reference to the element it returns, so it is given back below along
    // with the built sink.
    g_object_get(renderer.playbin(), "audio-sink", &deferred, nullptr);
    GstElement* sink = UlvoGstDeferredSink::builtSink(deferred);
    gboolean sync = FALSE;
    g_object_get(sink, "sync", &sync, nullptr);
    gst_object_unref(sink);
    gst_object_unref(deferred);
    // Without sync a fake sink takes data as fast as it is decoded, and the song would be over in
    // a moment.
    QVERIFY(sync);
    QTRY_VERIFY_WITH_TIMEOUT(pipelineSeconds(renderer.playbin()) > 0.5, WaitMs);

    QVERIFY(another.playUri(QUrl::fromLocalFile(m_ogg), 0));
    QTRY_COMPARE_WITH_TIMEOUT(anotherWatcher.state(), UlvoRenderer::Playing, WaitMs);
    QCOMPARE(builtSinkFactory(another.playbin(), "audio-sink"), QStringLiteral("fakesink"));
    // The log was cleared before both renderers were made, so one line for the two of them shows
    // that the second did not warn again.
    QCOMPARE(m_log->texts(QtWarningMsg).filter("no sound device").size(), 1);
    QVERIFY(watcher.errors.isEmpty());
    QVERIFY(anotherWatcher.errors.isEmpty());
}

// Pause At from stopped, then Stop, on a clip with sound and picture, the
// stop landing as the decoder has exposed the streams and they are on their
// way to the sinks: the item goes down whole. Taken down in that moment,
// playsink kept a pad of its stream synchronizer through NULL, where the
// synchronizer numbers its pads afresh, and the next item's preroll asked for
// a pad of the same name and aborted the program. The streams are held at
// playsink's pads to make that moment wide, and let go as the stop is asked
// for, which races the stop's way down; enough rounds lose the race.
void TestGstPlayback::stopAsStreamsReachTheSinksLeavesNoPadBehind()
{
    QVERIFY(playAndWait(m_webm));
    QVERIFY(m_renderer->stop());
    // Borrowed, without a reference of our own: it stays good only while the renderer keeps the
    // same playbin, which is checked after the rounds.
    GstElement* playbin = m_renderer->playbin();
    StreamsAtTheSinks streams(playbin);
    for (int round = 0; round < 40; ++round) {
        // Before pauseAt(), so that the pads of this round's streams are caught as they are added.
        streams.holdNextItem();
        QVERIFY(m_renderer->pauseAt(1));
        // One blocked stream is enough to know that the decoder has exposed them and that data has
        // reached playsink.
        QTRY_VERIFY2_WITH_TIMEOUT(streams.held() > 0, "the streams never reached playsink", WaitMs);
        QVERIFY(m_renderer->stop());
        streams.release();
        // stop() may return before the pipeline is down, and the pads can be judged only once it
        // has reached NULL.
        QTRY_VERIFY_WITH_TIMEOUT(isDown(playbin), WaitMs);
        QVERIFY2(synchronizerPads(playbin) == 0,
                 qPrintable(QStringLiteral("round %1: %2 stream synchronizer pads left in NULL")
                                .arg(round)
                                .arg(synchronizerPads(playbin))));
    }
    // Had the renderer swapped its playbin, the rounds would have watched the wrong one.
    QCOMPARE(m_renderer->playbin(), playbin);
    // One more full play shows that the next preroll gets its pads after all those stops.
    QVERIFY(playAndWait(m_webm));
    QVERIFY(m_watcher->errors.isEmpty());
}

ULVO_TEST_MAIN(TestGstPlayback)
#include "tst_gst_playback.moc"
