// Media that break while the renderer plays them: a file deleted or cut short
// on disk, an HTTP stream whose server breaks off. The renderer must report
// an error or end cleanly, settle in Stopped within a bound, and take the
// next command.

#include "LoopbackHttpServer.h"
#include "MediaFixtures.h"
#include "TestEnvironment.h"
#include "UlvoGstPipelineReaper.h"
#include "UlvoGstTestSupport.h"
#include "UlvoRendererTestCase.h"

#include <QFile>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

// Long enough that the fault lands mid-way, short enough that a clean end
// comes soon.
const int SongSeconds = 6;

QString errorText(const QList<UlvoError>& errors)
{
    QStringList lines;
    for (const UlvoError& error : errors)
        lines << QStringLiteral("%1 %2").arg(error.code()).arg(error.message());
    return lines.join(QLatin1Char('\n'));
}

// Ends the process with a message when the GUI thread stops turning its event
// loop for a long while: a teardown that hangs there would otherwise leave
// the suite waiting until the harness kills it, with no word of the cause.
class FreezeWatch
{
public:
    static constexpr int LimitMs = 20000;

    FreezeWatch()
    {
        QObject::connect(&m_tick, &QTimer::timeout, [this]() { ++m_beats; });
        m_tick.start(20);
        m_thread = std::thread([this]() { watch(); });
    }

    ~FreezeWatch()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        int last = m_beats;
        while (!m_wake.wait_for(lock, std::chrono::milliseconds(LimitMs),
                                [this]() { return m_stopping; })) {
            if (m_beats == last) {
                std::fprintf(stderr, "FAIL: the GUI thread froze for %d ms\n", LimitMs);
                std::abort();
            }
            last = m_beats;
        }
    }

    QTimer m_tick;
    std::atomic<int> m_beats{ 0 };
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
};

} // namespace

class TestFaultMedia : public UlvoRendererTestCase
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fileBreaksWhilePlaying_data();
    void fileBreaksWhilePlaying();
    void streamBreaksOff_data();
    void streamBreaksOff();
    void oggStreamStallsThenFails_data();
    void oggStreamStallsThenFails();

private:
    // Stopped reached after the fault, with an error of one of `codes` or a
    // clean end; the description of what happened otherwise.
    QString endedWith(const QList<int>& codes);
    bool nextCommandPlays();

    MediaFixtures m_media;
    QString m_song;
    QString m_spare;
};

void TestFaultMedia::initTestCase()
{
    useFakeSinks();
    m_song = generatedSong(m_media, QStringLiteral("song.ogg"), QStringLiteral("Breaking"),
                           SongSeconds);
    m_spare = generatedSong(m_media, QStringLiteral("spare.ogg"), QStringLiteral("Spare"), 3);
    QVERIFY2(!m_song.isEmpty() && !m_spare.isEmpty(), qPrintable(m_media.lastError()));
}

QString TestFaultMedia::endedWith(const QList<int>& codes)
{
    // Bounded: a stream that never ends is the fault, not a slow machine.
    const bool stopped = QTest::qWaitFor(
        [this] { return m_watcher->state() == UlvoRenderer::Stopped; }, 3 * WaitMs);
    if (!stopped)
        return QStringLiteral("still in state %1").arg(int(m_watcher->state()));
    // An error report or the completion comes from a turn of its own; let it
    // arrive however busy the machine.
    const bool reported = QTest::qWaitFor(
        [this] { return !m_watcher->errors.isEmpty() || m_watcher->completed > 0; }, WaitMs);
    if (!reported)
        return QStringLiteral("stopped with neither an error nor a completion");
    for (const UlvoError& error : m_watcher->errors) {
        if (!codes.contains(error.code()))
            return QStringLiteral("unexpected error: ") + errorText(m_watcher->errors);
    }
    if (m_watcher->errors.isEmpty() && m_watcher->completed != 1)
        return QStringLiteral("stopped with neither an error nor a completion");
    return QString();
}

bool TestFaultMedia::nextCommandPlays()
{
    m_watcher->states.clear();
    return playAndWait(m_spare);
}

void TestFaultMedia::fileBreaksWhilePlaying_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("deleted") << "delete";
    QTest::newRow("truncated to nothing") << "empty";
    QTest::newRow("truncated half-way") << "half";
}

void TestFaultMedia::fileBreaksWhilePlaying()
{
    QFETCH(QString, fault);
    const QString path = m_media.path(QStringLiteral("victim.ogg"));
    QFile::remove(path);
    QVERIFY(QFile::copy(m_song, path));
    QVERIFY(playAndWait(path));
    QTRY_VERIFY_WITH_TIMEOUT(pipelineSeconds(m_renderer->playbin()) > 0.5, WaitMs);

    QFile file(path);
    if (fault == QLatin1String("delete"))
        QVERIFY(file.remove());
    else
        QVERIFY(file.resize(fault == QLatin1String("empty") ? 0 : file.size() / 2));

    const QString problem = endedWith({ UlvoError::ResourceNotFound, UlvoError::DecodeError });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(nextCommandPlays());

    // The same URI again: a file that is gone or empty is named as such.
    m_watcher->errors.clear();
    m_watcher->completed = 0;
    m_watcher->states.clear();
    QVERIFY(m_renderer->playUri(QUrl::fromLocalFile(path), 0));
    if (fault != QLatin1String("half")) {
        QTRY_VERIFY_WITH_TIMEOUT(!m_watcher->errors.isEmpty(), WaitMs);
        QVERIFY2(m_watcher->lastErrorCode() == UlvoError::ResourceNotFound
                     || m_watcher->lastErrorCode() == UlvoError::DecodeError
                     || m_watcher->lastErrorCode() == UlvoError::UnsupportedType,
                 qPrintable(errorText(m_watcher->errors)));
    }
    const QString again = endedWith(
        { UlvoError::ResourceNotFound, UlvoError::DecodeError, UlvoError::UnsupportedType });
    QVERIFY2(again.isEmpty(), qPrintable(again));
    QVERIFY(nextCommandPlays());
}

void TestFaultMedia::streamBreaksOff_data()
{
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("cutPercent");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<bool>("goAway");

    // Held: the bytes before the cut arrive, playback starts, then the
    // server breaks the connection and is gone.
    QTest::newRow("closed while playing, server gone")
        << int(LoopbackHttpServer::Ending::Hold) << 50 << false << true;
    QTest::newRow("reset while playing, server gone")
        << int(LoopbackHttpServer::Ending::Hold) << 50 << true << true;
    // The stream resumes from a server that came back: it plays on to the end.
    QTest::newRow("closed while playing, server back")
        << int(LoopbackHttpServer::Ending::Hold) << 50 << false << false;
    // Every answer, the retries' ranges included, stops at the same byte.
    QTest::newRow("every answer closed at the cut")
        << int(LoopbackHttpServer::Ending::Close) << 50 << false << false;
    QTest::newRow("every answer reset at the cut")
        << int(LoopbackHttpServer::Ending::Reset) << 50 << true << false;
    QTest::newRow("closed after the headers")
        << int(LoopbackHttpServer::Ending::Close) << 0 << false << false;
}

void TestFaultMedia::streamBreaksOff()
{
    QFETCH(int, ending);
    QFETCH(int, cutPercent);
    QFETCH(bool, reset);
    QFETCH(bool, goAway);

    // The stream's buffer (about 2 MB before the demuxer, which knows no bit
    // rate yet) fills from half of an uncompressed tone, so playback starts
    // before the cut.
    const QByteArray body = MediaFixtures::wavTone(30);
    LoopbackHttpServer server;
    server.cut("/stream", body, "audio/x-wav", body.size() * cutPercent / 100,
               LoopbackHttpServer::Ending(ending));
    QVERIFY(server.start());

    QVERIFY(m_renderer->playUri(server.url("/stream"), 0));
    if (LoopbackHttpServer::Ending(ending) == LoopbackHttpServer::Ending::Hold) {
        QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
        // The server goes down, or comes back with the whole file.
        if (goAway)
            server.stop();
        else
            server.liftCut("/stream");
        server.endHeld(reset);
        // Near the end, so that a stream that goes on ends soon.
        if (!goAway)
            m_renderer->seek(27, UlvoRenderer::SeekAbsolute);
    }

    // However the stream broke off, it is the network's fault.
    const QString problem = endedWith({ UlvoError::NetworkError });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY(server.requests() >= 1);
    QVERIFY(nextCommandPlays());

    // A whole stream from a sound server plays after the broken one.
    LoopbackHttpServer whole;
    whole.serve(QStringLiteral("/spare.wav"), body, "audio/x-wav");
    QVERIFY(whole.start());
    m_watcher->states.clear();
    QVERIFY(m_renderer->playUri(whole.url(QStringLiteral("/spare.wav")), 0));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
}

void TestFaultMedia::oggStreamStallsThenFails_data()
{
    QTest::addColumn<bool>("reset");
    QTest::addColumn<int>("rounds");
    // A few rounds each: the hang it guards against came about one time in four.
    QTest::newRow("closed") << false << 3;
    QTest::newRow("reset") << true << 3;
}

// The Ogg demuxer looks for the end of the stream with a ranged request that
// the stalled server holds; the source then fails on a server that is gone,
// and the renderer takes the pipeline down. That teardown must not hold up
// the GUI thread: the event loop turns throughout, Stopped comes at once, a
// zero timer started as the error arrives fires, and the next item plays.
// The pipeline that takes over keeps the volume, and every teardown ends.
void TestFaultMedia::oggStreamStallsThenFails()
{
    QFETCH(bool, reset);
    QFETCH(int, rounds);
    QFile file(m_song);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray body = file.readAll();
    FreezeWatch watch;
    QVERIFY(m_renderer->setRendererProperty(QStringLiteral("volume"), 40));

    for (int round = 0; round < rounds; ++round) {
        LoopbackHttpServer server;
        server.cut("/stream", body, "audio/ogg", body.size() / 2, LoopbackHttpServer::Ending::Hold);
        QVERIFY(server.start());
        m_watcher->errors.clear();
        m_watcher->completed = 0;
        m_watcher->states.clear();
        bool timerFired = false;
        QMetaObject::Connection onError = connect(
            m_renderer.data(), &UlvoRenderer::error, this,
            [&timerFired]() { QTimer::singleShot(0, [&timerFired]() { timerFired = true; }); });

        QVERIFY(m_renderer->playUri(server.url("/stream"), 0));
        // The second request is the demuxer's ranged look for the end, which
        // the server holds: the stall is in place.
        QTRY_VERIFY_WITH_TIMEOUT(server.requests() >= 2, WaitMs);
        server.stop();
        server.endHeld(reset);

        const QString problem = endedWith({ UlvoError::NetworkError });
        disconnect(onError);
        QVERIFY2(problem.isEmpty(),
                 qPrintable(QStringLiteral("round %1: %2").arg(round).arg(problem)));
        if (!m_watcher->errors.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(timerFired, WaitMs);
        QVERIFY(nextCommandPlays());
        QVERIFY(m_renderer->stop());
        double volume = 0.0;
        g_object_get(m_renderer->playbin(), "volume", &volume, nullptr);
        QCOMPARE(qRound(volume * 100), 40);
    }
    // Ends, though under a sanitizer on a loaded machine it was once seen to
    // take longer than WaitMs.
    QVERIFY(UlvoGstPipelineReaper::instance().waitForIdle(3 * WaitMs));
}

ULVO_TEST_MAIN(TestFaultMedia)
#include "tst_faults_media.moc"
