/*
 * Checks that the playlist views and the metadata field follow what a fake renderer reports, and
 * that a newly chosen renderer is given the current playlist. Playlists are announced before the
 * harness starts, so the window already has a current one when the renderer comes into play.
 * Reports then arrive either as a status answer, which has to be delivered explicitly, or as the
 * sequence in loadItem(). The recurring question is when old metadata has to go: an item change
 * clears it, yet the lines that follow for the same item must stay, each shown once.
 */
#include "RendererHarness.h"

#include "FakePlaylist.h"
#include "FakeRenderer.h"
#include "LogCapture.h"
#include "TestEnvironment.h"

#include "UlvoMainWindow.h"
#include "UlvoRendererController.h"

#include <QComboBox>
#include <QListView>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

// Where the renderer side meets the playlist side: the current playlist
// handed to a renderer taken into use, the playlist a renderer reports
// playing, and the item it moves to.
class TestRendererPlaylists : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void switchGivesTheCurrentPlaylist_data();
    void switchGivesTheCurrentPlaylist();
    void statusAnswerShowsThePlaylistPlaying();
    void mediaChangeClearsMetadataOnlyForAnotherItem_data();
    void mediaChangeClearsMetadataOnlyForAnotherItem();
    void metadataShowsTheItemPlayingOnce_data();
    void metadataShowsTheItemPlayingOnce();
    void metadataChangedForTheSameItemIsShownOnce();

private:
    FakePlaylist* announcePlaylist(const QString& id, const QStringList& titles);
    // Reports an item as the renderer does when it loads one: the item, then
    // its URI, its tags and its duration.
    static void loadItem(FakeRenderer* renderer, int index, const QString& name);
    QString metadata() const;

    std::unique_ptr<RendererHarness> m_h;
};

void TestRendererPlaylists::init()
{
    m_h.reset(new RendererHarness);
}

void TestRendererPlaylists::cleanup()
{
    const QStringList warnings = finishHarness(m_h);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

// The title is the id in capitals, "PL-1" for "pl-1", so a mix-up of the two would show. The items
// are added before the playlist is announced, and the new object is handed to the harness; callers
// here ignore the returned pointer.
FakePlaylist* TestRendererPlaylists::announcePlaylist(const QString& id, const QStringList& titles)
{
    auto* playlist = new FakePlaylist(id, id.toUpper());
    playlist->appendItems(titles);
    m_h->announcePlaylist(playlist);
    return playlist;
}

QString TestRendererPlaylists::metadata() const
{
    return m_h->widget<QTextEdit>("m_music_metadataField")->toPlainText();
}

void TestRendererPlaylists::switchGivesTheCurrentPlaylist_data()
{
    QTest::addColumn<bool>("withPlaylist");
    QTest::newRow("a current playlist") << true;
    QTest::newRow("no playlist") << false;
}

void TestRendererPlaylists::switchGivesTheCurrentPlaylist()
{
    QFETCH(bool, withPlaylist);

    if (withPlaylist)
        announcePlaylist(QStringLiteral("pl-1"), { "a", "b" });
    m_h->announce(QStringLiteral("renderer-0"), QStringLiteral("Alpha"));
    // This renderer is the one chosen below, and its calls are the ones examined.
    FakeRenderer* second = m_h->announce(QStringLiteral("renderer-1"), QStringLiteral("Beta"));
    m_h->start();

    m_h->chooseRenderer(QStringLiteral("renderer-1"));

    // Last of the steps that take it into use.
    QCOMPARE(second->lastCall().startsWith(QLatin1String("assignPlaylist(")), withPlaylist);
    if (withPlaylist)
        QCOMPARE(second->lastCall(), QStringLiteral("assignPlaylist(pl-1)"));
    // Counts over the whole test, start included, so the playlist is handed over once and, without
    // a current playlist, not at all.
    QCOMPARE(second->callCount(QStringLiteral("assignPlaylist(")), withPlaylist ? 1 : 0);
}

void TestRendererPlaylists::statusAnswerShowsThePlaylistPlaying()
{
    announcePlaylist(QStringLiteral("pl-1"), { "a", "b", "c" });
    announcePlaylist(QStringLiteral("pl-2"), { "x", "y", "z" });
    FakeRenderer* renderer = m_h->announce(QStringLiteral("renderer-0"), QStringLiteral("Alpha"));
    // Set before start() so that the first status answer already carries it: second playlist, row
    // 2, paused.
    renderer->setStatus(QStringLiteral("pl-2"), 2, UlvoRenderer::Paused, QStringLiteral("obj"));
    m_h->start();
    RendererHarness::deliverAnswers();

    auto* combo = m_h->widget<QComboBox>("m_music_playlistCombo");
    // "pl-2" was announced second, so a combo box left on its first entry would fail here.
    QCOMPARE(combo->currentData().toString(), QStringLiteral("pl-2"));
    auto* view = m_h->widget<QListView>("m_music_playlistView");
    QCOMPARE(view->currentIndex().row(), 2);
    // The row number alone would fit either playlist; "z" proves that row 2 is being shown from
    // "pl-2", since "pl-1" has "c" there.
    QCOMPARE(view->currentIndex().data().toString(), QStringLiteral("z"));
    QCOMPARE(m_h->widget<QToolButton>("m_music_playButton")->text(), QStringLiteral("Resume"));
    // The playlist has to be switched before the index is applied, or row 2 would be selected in
    // the wrong list.
    QVERIFY(m_h->log().containsInOrder(
        { "UlvoRendererController::rendererStatusChanged", "UlvoMainWindow::updateCurrentPlaylist",
          "UlvoMainWindow::updateCurrentPlaylistIndex", "Paused." }));
}

void TestRendererPlaylists::mediaChangeClearsMetadataOnlyForAnotherItem_data()
{
    QTest::addColumn<bool>("withPlaylist");
    QTest::addColumn<int>("before"); // the item reported first, -2 for none
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<int>("selectedRow");

    // Nothing was reported before, so index 0 counts as another item and whatever the field held
    // is cleared.
    QTest::newRow("first report") << true << -2 << 0 << true << 0;
    QTest::newRow("same item again") << true << 1 << 1 << false << 1;
    QTest::newRow("another item") << true << 0 << 2 << true << 2;
    // Without a current playlist the report neither clears the field nor selects a row; an invalid
    // model index has row -1.
    QTest::newRow("no current playlist") << false << -2 << 0 << false << -1;
}

void TestRendererPlaylists::mediaChangeClearsMetadataOnlyForAnotherItem()
{
    QFETCH(bool, withPlaylist);
    QFETCH(int, before);
    QFETCH(int, index);
    QFETCH(bool, cleared);
    QFETCH(int, selectedRow);

    if (withPlaylist)
        announcePlaylist(QStringLiteral("pl-1"), { "a", "b", "c" });
    FakeRenderer* renderer = m_h->startWithRenderer();
    // -2 can mean "none" because -1 is a real index, used below for items played by URI.
    if (before > -2)
        renderer->emitMediaChanged(before, UlvoContent());
    // Comes after the first report, so the report under test is the one that can clear it.
    renderer->emitMetadataChanged(QStringLiteral("title"), { QStringLiteral("Shown") });

    // The content is default-constructed in both reports, so the index is all that tells the items
    // apart here.
    renderer->emitMediaChanged(index, UlvoContent());

    QCOMPARE(metadata().isEmpty(), cleared);
    QCOMPARE(m_h->widget<QListView>("m_music_playlistView")->currentIndex().row(), selectedRow);
    QVERIFY(m_h->log().contains(
        QStringLiteral("UlvoRendererController::rendererMediaChanged, index %1").arg(index)));
}

void TestRendererPlaylists::loadItem(FakeRenderer* renderer, int index, const QString& name)
{
    const QUrl uri(QStringLiteral("file:///music/%1.ogg").arg(name));
    renderer->emitMediaChanged(index, UlvoContent(QStringLiteral("uuid-") + name, uri, name));
    renderer->emitMetadataChanged(QStringLiteral("uri"), { uri.toString() });
    // Falls between the tags on purpose: a change of state must not clear the "uri" line already
    // shown.
    renderer->emitStateChanged(UlvoRenderer::Transitioning);
    renderer->emitMetadataChanged(QStringLiteral("title"), { name });
    renderer->emitMetadataChanged(QStringLiteral("duration"), { 5 });
}

void TestRendererPlaylists::metadataShowsTheItemPlayingOnce_data()
{
    QTest::addColumn<bool>("withPlaylist");
    QTest::addColumn<QList<int>>("indexes"); // the items loaded in turn
    QTest::addColumn<QStringList>("names");
    // Items played by URI all report index -1, so a change from "one" to "two" cannot be seen in
    // the index. Their lines still have to give way to the next item's.
    const QList<int> uris{ -1, -1, -1 };
    const QStringList uriNames{ "one", "two", "three" };

    QTest::newRow("URIs in turn") << false << uris << uriNames;
    QTest::newRow("URIs in turn beside a playlist") << true << uris << uriNames;
    // A Pause At from stopped, then Resume, loads the item again.
    QTest::newRow("URI loaded again")
        << false << QList<int>{ -1, -1 } << QStringList{ "three", "three" };
    // Both lists in a row need the same length, since the loop takes the name at the position of
    // each index.
    QTest::newRow("playlist items in turn")
        << true << QList<int>{ 0, 2 } << QStringList{ "a", "c" };
    QTest::newRow("playlist item loaded again")
        << true << QList<int>{ 2, 2 } << QStringList{ "c", "c" };
}

// Whatever came before, the field ends with the last item's lines, each once.
void TestRendererPlaylists::metadataShowsTheItemPlayingOnce()
{
    QFETCH(bool, withPlaylist);
    QFETCH(QList<int>, indexes);
    QFETCH(QStringList, names);

    if (withPlaylist)
        announcePlaylist(QStringLiteral("pl-1"), { "a", "b", "c" });
    FakeRenderer* renderer = m_h->startWithRenderer();
    for (int i = 0; i < indexes.size(); ++i) {
        loadItem(renderer, indexes.at(i), names.at(i));
        // Stopped separates one item from the next and Playing follows the last. With indexes 0
        // and 2, "a" ends in Stopped and "c" in Playing.
        renderer->emitStateChanged(i + 1 < indexes.size() ? UlvoRenderer::Stopped
                                                          : UlvoRenderer::Playing);
    }

    const QString last = names.last();
    // One arg() call fills both places marked %1. For "c" that gives the URI ending in c.ogg and
    // the title c, followed by duration 5, with nothing left of "a".
    const QString expected = QStringLiteral("uri: file:///music/%1.ogg\ntitle: %1\nduration: 5")
                                 .arg(last);
    QCOMPARE(metadata(), expected);
    QCOMPARE(m_h->widget<QTextEdit>("m_video_metadataField")->toPlainText(), expected);
}

void TestRendererPlaylists::metadataChangedForTheSameItemIsShownOnce()
{
    FakeRenderer* renderer = m_h->startWithRenderer();
    loadItem(renderer, -1, QStringLiteral("live"));
    // A second title replaces the first in its place, so "Next song" stays on the line between uri
    // and duration. "artist" is a new key and is added at the end.
    renderer->emitMetadataChanged(QStringLiteral("title"), { QStringLiteral("Next song") });
    renderer->emitMetadataChanged(QStringLiteral("artist"), { QStringLiteral("Band") });

    QCOMPARE(metadata(),
             QStringLiteral("uri: file:///music/live.ogg\ntitle: Next song\n"
                            "duration: 5\nartist: Band"));
}

ULVO_TEST_MAIN(TestRendererPlaylists)
#include "tst_gui_renderer_playlists.moc"
