// The example renderer plug-in, loaded through the installed registry
// (ULVO_PLUGIN_PATH names its folder) and driven as a client does: a
// model-backed playlist is assigned and played to its end while it is edited.

#include <UlvoPlaylistBase.h>
#include <UlvoRegistry.h>
#include <UlvoRenderer.h>

#include <QFile>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

namespace {

const QString kRenderer = QStringLiteral("UlvoTimerRenderer");
constexpr int HangMs = 30000;

// Rows by the tracker model's layout: id, title, URL, duration in seconds.
QStandardItemModel* songs(int count, QObject* parent)
{
    auto* model = new QStandardItemModel(0, 4, parent);
    for (int i = 0; i < count; ++i) {
        model->appendRow({ new QStandardItem(QString::number(i)),
                           new QStandardItem(QStringLiteral("Song %1").arg(i)),
                           new QStandardItem(QStringLiteral("file:///songs/%1.ogg").arg(i)),
                           new QStandardItem(QStringLiteral("1")) });
    }
    return model;
}

bool isMapped(const QString& path)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(path.toLocal8Bit());
}

} // namespace

class TestTimerRenderer : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void playsToTheEndFollowingEdits();
    void unloadWithdrawsAndUnmaps();

private:
    UlvoRenderer* m_renderer = nullptr;
};

void TestTimerRenderer::initTestCase()
{
    UlvoRegistry* registry = UlvoRegistry::instance();
    QSignalSpy added(registry, &UlvoRegistry::rendererAdded);
    QTRY_VERIFY_WITH_TIMEOUT(!added.isEmpty(), HangMs);
    QCOMPARE(added.at(0).at(1).toString(), kRenderer);
    m_renderer = registry->renderer(added.at(0).at(0).toString());
    QVERIFY(m_renderer);
}

// Removing the item before the one that plays moves it to index 0; the
// renderer plays the rest in order and reports the end.
void TestTimerRenderer::playsToTheEndFollowingEdits()
{
    UlvoPlaylistBase playlist(UlvoPlaylist::getNewPlaylistId(), QStringLiteral("songs"));
    playlist.setUnderlyingModel(songs(3, &playlist));
    QStringList media;
    connect(m_renderer, &UlvoRenderer::mediaChanged, this,
            [&](int index, const UlvoContent& content) {
                media << QStringLiteral("%1 %2").arg(index).arg(content.title());
                if (content.title() == QLatin1String("Song 1"))
                    playlist.removeItem(0);
            });
    QSignalSpy completed(m_renderer, &UlvoRenderer::playbackCompleted);
    QSignalSpy states(m_renderer, &UlvoRenderer::stateChanged);

    QVERIFY(m_renderer->assignPlaylist(&playlist));
    QVERIFY(m_renderer->play());
    QVERIFY(media.isEmpty()); // reported from the event loop, not inside play()
    QVERIFY(completed.wait(HangMs));
    QCOMPARE(media, (QStringList{ "0 Song 0", "1 Song 1", "1 Song 2" }));
    QCOMPARE(states.first().at(0).value<UlvoRenderer::State>(), UlvoRenderer::Playing);
    QCOMPARE(states.last().at(0).value<UlvoRenderer::State>(), UlvoRenderer::Stopped);
    disconnect(m_renderer, nullptr, this, nullptr);
    m_renderer->assignPlaylist(nullptr);
}

void TestTimerRenderer::unloadWithdrawsAndUnmaps()
{
    UlvoRegistry* registry = UlvoRegistry::instance();
    QCOMPARE(registry->loadedPlugins().size(), 1);
    const QString plugin = registry->loadedPlugins().first();
    QSignalSpy removed(registry, &UlvoRegistry::rendererRemoved);
    QSignalSpy unloaded(registry, &UlvoRegistry::pluginUnloaded);
    QVERIFY(registry->unloadPlugin(plugin));
    QCOMPARE(removed.count(), 1);
    QVERIFY(unloaded.wait(HangMs));
    QVERIFY(!isMapped(plugin));
}

QTEST_GUILESS_MAIN(TestTimerRenderer)
#include "tst_timer_renderer.moc"
