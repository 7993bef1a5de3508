#include "LogCapture.h"
#include "LoopbackHttpServer.h"
#include "TestEnvironment.h"
#include "UlvoGstTestSupport.h"
#include "UlvoGuiWaitingSink.h"
#include "UlvoRegistry.h"
#include "UlvoRenderer.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

// The plug-in as the registry loads it: one renderer announced under its
// fixed uuid and name, withdrawn on unload, announced again on a new load.
class TestGstPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadAnnouncesAndUnloadWithdraws();
    void unloadLeavesTheEventLoopTurning();

private:
    QString m_plugin;
    MediaFixtures m_media;
    QString m_song;
};

void TestGstPlugin::initTestCase()
{
    useFakeSinks();
    m_song = generatedSong(m_media, "song.ogg", "Song");
    QVERIFY2(!m_song.isEmpty(), qPrintable(m_media.lastError()));
    const QStringList found = UlvoRegistry::instance()->availablePlugins().filter(
        "libulvo-gst-renderer.so");
    QCOMPARE(found.size(), 1);
    m_plugin = found.first();
}

void TestGstPlugin::loadAnnouncesAndUnloadWithdraws()
{
    LogCapture log;
    UlvoRegistry* registry = UlvoRegistry::instance();
    QSignalSpy added(registry, &UlvoRegistry::rendererAdded);
    QSignalSpy removed(registry, &UlvoRegistry::rendererRemoved);
    const QList<QVariant> announcement{ "UlvoGstRenderer-0", "UlvoGstRenderer" };

    for (int round = 0; round < 2; ++round) {
        QVERIFY(registry->loadPlugin(m_plugin));
        QTRY_COMPARE_WITH_TIMEOUT(added.size(), round + 1, WaitMs);
        QCOMPARE(added.last(), announcement);
        QPointer<UlvoRenderer> renderer = registry->renderer("UlvoGstRenderer-0");
        QVERIFY(renderer);
        QCOMPARE(registry->renderers().size(), 1);

        QSignalSpy states(renderer.data(), &UlvoRenderer::stateChanged);
        QVERIFY(renderer->playUri(QUrl::fromLocalFile(m_song), 0));
        QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty()
                                     && states.last().first().value<UlvoRenderer::State>()
                                         == UlvoRenderer::Playing,
                                 WaitMs);

        // Withdrawn while it plays: gone from the registry, and deleted later.
        QVERIFY(registry->unloadPlugin(m_plugin));
        QCOMPARE(removed.size(), round + 1);
        QCOMPARE(removed.last(), announcement);
        QVERIFY(!registry->renderer("UlvoGstRenderer-0"));
        QTRY_VERIFY_WITH_TIMEOUT(!renderer, WaitMs);
    }
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

// A tester stops a network stream whose server has stopped sending, then
// unloads the plug-in. The stopped pipeline's teardown waits on the GUI
// thread (its sink does, as GStreamer's own threads now and then do), so it
// ends only once the event loop turns again: unloading must not wait for it.
void TestGstPlugin::unloadLeavesTheEventLoopTurning()
{
    LogCapture log;
    QVERIFY(UlvoGuiWaitingSink::registerElement());
    const QByteArray fakeSink = qgetenv("ULVO_GST_AUDIO_SINK");
    qputenv("ULVO_GST_AUDIO_SINK", UlvoGuiWaitingSink::Name);
    QFile song(generatedSong(m_media, "stream.mp3", "Stream", 10));
    QVERIFY(song.open(QIODevice::ReadOnly));
    const QByteArray body = song.readAll();
    LoopbackHttpServer server;
    server.cut("/stream", body, "audio/mpeg", body.size() / 2, LoopbackHttpServer::Ending::Hold);
    QVERIFY(server.start());

    UlvoRegistry* registry = UlvoRegistry::instance();
    QVERIFY(registry->loadPlugin(m_plugin));
    QPointer<UlvoRenderer> renderer;
    QTRY_VERIFY_WITH_TIMEOUT(renderer = registry->renderer("UlvoGstRenderer-0"), WaitMs);
    QSignalSpy states(renderer.data(), &UlvoRenderer::stateChanged);
    QVERIFY(renderer->playUri(server.url("/stream"), 0));
    QTRY_VERIFY_WITH_TIMEOUT(!states.isEmpty()
                                 && states.last().first().value<UlvoRenderer::State>()
                                     == UlvoRenderer::Playing,
                             WaitMs);
    qputenv("ULVO_GST_AUDIO_SINK", fakeSink);

    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, this, [&ticks]() { ++ticks; });
    timer.start(10);
    const int servedBefore = UlvoGuiWaitingSink::served();
    QVERIFY(renderer->stop());
    QVERIFY(registry->unloadPlugin(m_plugin));
    const int ticksAtUnload = ticks;

    // The teardown's request is served by the event loop after unloading
    // returned, while the timer goes on firing, and nothing gave up waiting.
    QTRY_VERIFY_WITH_TIMEOUT(
        UlvoGuiWaitingSink::served() > servedBefore && !renderer && ticks > ticksAtUnload, WaitMs);
    QVERIFY2(log.texts(QtWarningMsg).filter(QStringLiteral("still pending")).isEmpty(),
             qPrintable(log.texts(QtWarningMsg).join(QLatin1Char('\n'))));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

ULVO_TEST_MAIN(TestGstPlugin)
#include "tst_gst_plugin.moc"
