#include "LogCapture.h"
#include "TestEnvironment.h"
#include "UlvoGstTestSupport.h"
#include "UlvoRegistry.h"
#include "UlvoRenderer.h"
#include "UlvoTestMedia.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

// The plug-in as the registry loads it: one renderer announced under its
// fixed uuid and name, withdrawn on unload, announced again on a new load.
class TestGstPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadAnnouncesAndUnloadWithdraws();

private:
    QString m_plugin;
    UlvoTestMedia m_media;
    QString m_song;
};

void TestGstPlugin::initTestCase()
{
    useFakeSinks();
    m_song = m_media.song("song.ogg", UlvoTestMedia::Ogg, "Song");
    QVERIFY2(!m_song.isEmpty(), qPrintable(m_media.error()));
    const QStringList found =
        UlvoRegistry::instance()->availablePlugins().filter("libulvo-gst-renderer.so");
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
        QTRY_VERIFY_WITH_TIMEOUT(
            !states.isEmpty()
                && states.last().first().value<UlvoRenderer::State>() == UlvoRenderer::Playing,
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

ULVO_TEST_MAIN(TestGstPlugin)
#include "tst_gst_plugin.moc"
