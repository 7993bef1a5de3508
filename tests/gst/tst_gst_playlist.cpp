/*
 * Plays generated songs through an assigned playlist and compares what the watcher recorded
 * (indexes, URIs, states, errors, completions) with the exact sequence expected. Songs are made
 * once for the whole run, while renderer and playlist are made anew for each test. A test fills a
 * playlist, assigns it, starts it and waits for Playing, since states arrive through the event
 * loop; edits and commands then follow, and the recorded lists are checked. Items are told apart
 * by uuid wherever an edit can move their index or two playlists hold the same files.
 */
#include "FakePlaylist.h"
#include "TestEnvironment.h"
#include "UlvoBlockingSink.h"
#include "UlvoGstRenderer.h"
#include "UlvoGstTestSupport.h"
#include "UlvoRendererTestCase.h"

#include "UlvoGeneralSourcePlaylist.h"

#include <QApplication>
#include <QPointer>
#include <QScopedPointer>
#include <QStandardItemModel>
#include <QtTest>

// An assigned playlist: its order, its shuffled play order, repeat modes,
// auto-advance, the end of the list, edits while it plays, the first Play of a
// playlist that filled after it was assigned, and playlists replaced or
// deleted.
class TestGstPlaylist : public UlvoRendererTestCase
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once, but init() and cleanup() around each test function and
    // each of its data rows, so no row sees the playlist of the one before.
    void initTestCase();
    void init();
    void cleanup();

    void nextPreviousAndGoToIndex();
    // Qt Test pairs a function with its rows by the _data suffix; renaming one without the other
    // leaves the test without its columns.
    void endOfItem_data();
    void endOfItem();
    void editsKeepTheCurrentItem();
    void removedCurrentItemPlaysOnThenItsSuccessor();
    void shuffledPlaylistPlaysItsPlayOrder();
    void firstPlayOfAFilledPlaylistPlaysItsFirstItem_data();
    void firstPlayOfAFilledPlaylistPlaysItsFirstItem();
    void assigningTheSamePlaylistChangesNothing();
    void assigningAnotherStops();
    void deletedPlaylistIsLetGo();
    void playWithNothingToPlayNamesWhy_data();
    void playWithNothingToPlayNamesWhy();
    void unplayableItemIsSkipped();
    void pauseAtAnItemWithoutUriLoadsNothing();
    void commandDuringErrorReportWins();
    void everyStartedItemIsRecordedOnce();
    void switchingItemsLeavesTheGuiThreadFree();

private:
    // Three items of `songs` ("long" three seconds, "short" one second).
    void fill(FakePlaylist* playlist, const QStringList& songs);
    // Paths as the watcher reports them: file URLs in string form, in the order given.
    static QStringList urls(const QStringList& paths);
    // `count` rows as the GUI's append makes them, over the six songs in turn.
    void appendRows(QStandardItemModel* model, int count) const;

    MediaFixtures m_media;
    // Paths of a, b and c in that order. Tests pick songs by position, so m_long[1] must stay b.
    QStringList m_long;
    QStringList m_short;
    // Belongs to the test, not to the renderer, and is empty until the test fills it.
    QScopedPointer<FakePlaylist> m_playlist;
};

void TestGstPlaylist::initTestCase()
{
    useFakeSinks();
    // The braces hold C strings, so each step converts one to a QString; that is why the loop
    // variable is a value and not a reference.
    for (const QString name : { "a", "b", "c" }) {
        m_long << generatedSong(m_media, name + ".ogg", name, 3);
        m_short << generatedSong(m_media, name + "-short.ogg", name, 1);
    }
    // A song that could not be made leaves an empty path in the list. Failing here keeps Qt Test
    // from running the test functions at all, instead of letting each one time out.
    QVERIFY2(!m_long.contains(QString()) && !m_short.contains(QString()),
             qPrintable(m_media.lastError()));
}

void TestGstPlaylist::init()
{
    startRenderer();
    m_playlist.reset(new FakePlaylist(FakePlaylist::Orders::Played));
}

void TestGstPlaylist::cleanup()
{
    // The renderer goes first. Deleting a playlist that is still assigned is an event of its own
    // to the renderer, as deletedPlaylistIsLetGo() shows, and must not happen in every cleanup.
    finishRenderer();
    m_playlist.reset();
}

void TestGstPlaylist::fill(FakePlaylist* playlist, const QStringList& songs)
{
    for (const QString& song : songs)
        playlist->appendItem(QString(), QUrl::fromLocalFile(song));
}

QStringList TestGstPlaylist::urls(const QStringList& paths)
{
    QStringList urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path).toString();
    return urls;
}

// Walks a, b, a, c by the three ways of moving and checks that each move is reported once, with
// its index and URI.
void TestGstPlaylist::nextPreviousAndGoToIndex()
{
    fill(m_playlist.data(), m_long);
    QVERIFY(m_renderer->assignPlaylist(m_playlist.data()));
    QCOMPARE(m_watcher->playlists, QList<UlvoPlaylist*>{ m_playlist.data() });
    QVERIFY(m_renderer->play());
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);

    QVERIFY(m_renderer->next());
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
    // Nobody waits for Playing here, so goToIndex(2) overtakes the start of item 0. Index 0 must
    // be reported all the same: the list below is 0, 1, 0, 2.
    QVERIFY(m_renderer->previous());
    QVERIFY(m_renderer->goToIndex(2));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
    // Three items have the indexes 0 to 2, so 3 is refused. next() is refused too, as item 2 is
    // the last and the playlist does not repeat. Neither may add an index to the list below.
    QVERIFY(!m_renderer->goToIndex(3));
    QVERIFY(!m_renderer->next());

    QCOMPARE(m_watcher->mediaIndexes, (QList<int>{ 0, 1, 0, 2 }));
    QCOMPARE(m_watcher->uris(), urls({ m_long[0], m_long[1], m_long[0], m_long[2] }));
    QCOMPARE(m_watcher->media.at(1).uuid(), m_playlist->mediaInfo(1).uuid());
    // Four items were reported, but one value is expected: the metadata kept is that of the last
    // item alone.
    QCOMPARE(m_watcher->metadata.value("uri"),
             QList<QVariant>{ QUrl::fromLocalFile(m_long[2]).toString() });
    QVERIFY(m_watcher->errors.isEmpty());
}

void TestGstPlaylist::endOfItem_data()
{
    // "indexes" is how the sequence of played items must begin; a repeating row goes on beyond it.
    // "completed" counts the reports that the whole list was played.
    QTest::addColumn<int>("repeat");
    QTest::addColumn<bool>("autoAdvance");
    QTest::addColumn<QList<int>>("indexes");
    QTest::addColumn<int>("completed");
    QTest::newRow("repeat off plays the list once")
        << int(UlvoPlaylist::RepeatOff) << true << QList<int>{ 0, 1, 2 } << 1;
    // The fourth index is the proof: after 0, 1, 2 the list wraps to 0, and wrapping is not a
    // completion.
    QTest::newRow("repeat all starts over")
        << int(UlvoPlaylist::RepeatAll) << true << QList<int>{ 0, 1, 2, 0 } << 0;
    QTest::newRow("repeat one plays it again")
        << int(UlvoPlaylist::RepeatOne) << true << QList<int>{ 0, 0, 0 } << 0;
    // Stopping after the first item leaves the list unfinished, so no completion is expected
    // although the renderer ends up Stopped.
    QTest::newRow("auto-advance off stops after one")
        << int(UlvoPlaylist::RepeatOff) << false << QList<int>{ 0 } << 0;
}

void TestGstPlaylist::endOfItem()
{
    QFETCH(int, repeat);
    QFETCH(bool, autoAdvance);
    QFETCH(QList<int>, indexes);
    QFETCH(int, completed);

    fill(m_playlist.data(), m_short);
    m_playlist->setRepeat(repeat);
    QVERIFY(m_renderer->setRendererProperty(UlvoRenderer::ULVO_RENDERER_PROPERTY_AUTO_ADVANCE,
                                            autoAdvance));
    QVERIFY(m_renderer->assignPlaylist(m_playlist.data()));
    QVERIFY(m_renderer->play());

    // A repeating row does not stop by itself, so enough indexes end the wait; a list that ends is
    // caught by Stopped. Up to three one-second songs have to play out within this time.
    QTRY_VERIFY_WITH_TIMEOUT(m_watcher->mediaIndexes.size() >= indexes.size()
                                 || m_watcher->state() == UlvoRenderer::Stopped,
                             WaitMs * 2);
    // True for the two rows that come to an end: the list played once, and auto-advance off. The
    // repeating rows are still playing here.
    if (completed > 0 || !autoAdvance) {
        QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Stopped, WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_watcher->completed, completed, WaitMs);
        // Nothing more may follow.
        QVERIFY(settle());
    }
    // Cut to the expected length because a repeating row may already have started one item more.
    QCOMPARE(m_watcher->mediaIndexes.mid(0, indexes.size()), indexes);
    QCOMPARE(m_watcher->completed, completed);
    // Stopped has to be reported before the completion, so that a listener to the completion finds
    // the renderer at rest.
    if (completed > 0)
        QCOMPARE(m_watcher->stateAtCompletion, UlvoRenderer::Stopped);
    QVERIFY(m_watcher->errors.isEmpty());
    QVERIFY(m_renderer->stop());
}

// Playing b, the test changes the rows around it and follows its index: 1, then 0, 2, 3 and 0
// again. Each new index is compared without waiting, so it must be reported within the edit
// itself.
void TestGstPlaylist::editsKeepTheCurrentItem()
{
    fill(m_playlist.data(), m_long);
    QVERIFY(m_renderer->assignPlaylist(m_playlist.data()));
    QVERIFY(m_renderer->goToIndex(1));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
    // The uuid is taken before the edits, because the index stops naming this item with the first
    // of them.
    const QString playing = m_playlist->mediaInfo(1).uuid();

    m_playlist->removeItem(0);
    QCOMPARE(m_watcher->mediaIndexes.last(), 0);
    QCOMPARE(m_watcher->media.last().uuid(), playing);
    // Each insertion before the playing item moves it down by one, from 0 to 1 to 2; the list is
    // now a, a, b, c.
    m_playlist->insertItem(0, QString(), QUrl::fromLocalFile(m_long[0]));
    m_playlist->insertItem(0, QString(), QUrl::fromLocalFile(m_long[0]));
    QCOMPARE(m_watcher->mediaIndexes.last(), 2);
    // The playing item comes out last of four sorted ZtoA, at index 3, and first sorted AtoZ, at
    // index 0.
    m_playlist->sort(QStringLiteral("title"), UlvoPlaylist::ZtoA);
    QCOMPARE(m_watcher->mediaIndexes.last(), 3);
    m_playlist->sort(QStringLiteral("title"), UlvoPlaylist::AtoZ);
    QCOMPARE(m_watcher->mediaIndexes.last(), 0);
    QCOMPARE(m_watcher->media.last().uuid(), playing);

    QCOMPARE(m_watcher->state(), UlvoRenderer::Playing);
    QCOMPARE(m_watcher->uris().first(), urls({ m_long[1] }).first());
    // next() must go by the sorted rows: from index 0 to index 1, where c now stands.
    QVERIFY(m_renderer->next());
    QCOMPARE(m_watcher->mediaIndexes.last(), 1);
    QCOMPARE(m_watcher->media.last().uri().toLocalFile(), m_long[2]);
}

// The playing item is removed from the list, yet plays to its end; the item that followed it then
// starts without a stop between them.
void TestGstPlaylist::removedCurrentItemPlaysOnThenItsSuccessor()
{
    fill(m_playlist.data(), { m_long[0], m_long[1], m_short[2] });
    QVERIFY(m_renderer->assignPlaylist(m_playlist.data()));
    QVERIFY(m_renderer->goToIndex(0));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
    // Read before the removal, which moves this item from index 1 to index 0.
    const QString successor = m_playlist->mediaInfo(1).uuid();
    m_playlist->removeItem(0);
    // Still one media report: the removal by itself must not start another item.
    QCOMPARE(m_watcher->media.size(), 1);
    QCOMPARE(m_watcher->state(), UlvoRenderer::Playing);

    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->media.size(), 2, WaitMs);
    QCOMPARE(m_watcher->media.last().uuid(), successor);
    QCOMPARE(m_watcher->mediaIndexes.last(), 0);
    QCOMPARE(m_watcher->stateCount(UlvoRenderer::Stopped), 0);
}

// Indexes reported are rows of the playlist, not places in the play order. With c b a as that
// order, play, next, previous, next give 2, 1, 2, 1.
void TestGstPlaylist::shuffledPlaylistPlaysItsPlayOrder()
{
    fill(m_playlist.data(), m_long); // a b c, played shuffled as c b a
    m_playlist->shuffle();
    QVERIFY(m_renderer->assignPlaylist(m_playlist.data()));
    QVERIFY(m_renderer->play());
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
    QVERIFY(m_renderer->next());
    QVERIFY(m_renderer->previous());
    QVERIFY(m_renderer->next());
    // b goes while it plays: a comes after it in the order played.
    const QString successor = m_playlist->mediaInfo(0).uuid();
    // Leaves the rows a, c. The renderer has lost its current item but must remember its place in
    // the play order, so next() goes to a at row 0 and not to c.
    QVERIFY(m_playlist->removeItem(1));
    QVERIFY(m_renderer->next());
    QCOMPARE(m_watcher->mediaIndexes, (QList<int>{ 2, 1, 2, 1, 0 }));
    QCOMPARE(m_watcher->media.last().uuid(), successor);
    QVERIFY(!m_renderer->next()); // the end of the shuffled order
    // Back in row order, a at row 0 is no longer the last: next() finds c at row 1.
    m_playlist->unshuffle();
    QVERIFY(m_renderer->next());
    QCOMPARE(m_watcher->mediaIndexes.last(), 1);
    QCOMPARE(m_watcher->media.last().uri().toLocalFile(), m_long[2]);
}

void TestGstPlaylist::appendRows(QStandardItemModel* model, int count) const
{
    const QStringList songs = m_long + m_short;
    for (int row = 0; row < count; ++row) {
        // Row 6 takes the first song again, as 6 % 6 is 0. The list must not be empty, which
        // initTestCase() has made sure of.
        const QString song = songs.at(row % songs.size());
        model->appendRow({ new QStandardItem(QString::number(row + 1)),
                           new QStandardItem(QStringLiteral("song %1").arg(row)),
                           new QStandardItem(QUrl::fromLocalFile(song).toString()),
                           new QStandardItem(QStringLiteral("3")) });
    }
}

// The renderer is given a model-backed playlist as it becomes current, which
// can be before the playlist has told anyone that it filled: made from a
// query result, restored at start-up, or refilled after a Clear.
void TestGstPlaylist::firstPlayOfAFilledPlaylistPlaysItsFirstItem_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("refilled");
    QTest::newRow("made from a result") << 7 << false;
    QTest::newRow("10,000 items, as restored at start-up") << 10000 << false;
    QTest::newRow("appended to after a Clear") << 7 << true;
}

void TestGstPlaylist::firstPlayOfAFilledPlaylistPlaysItsFirstItem()
{
    QFETCH(int, rows);
    QFETCH(bool, refilled);
    // Lives on the stack, and the model below is its child, so both go when this function returns.
    UlvoGeneralSourcePlaylist playlist(UlvoPlaylist::getNewPlaylistId(), QStringLiteral("pl1"),
                                       QStringLiteral("UlvoTrackerSource"));
    auto* model = new QStandardItemModel(&playlist);
    appendRows(model, refilled ? 3 : rows);
    playlist.setUnderlyingModel(model);
    QVERIFY(m_renderer->assignPlaylist(&playlist));
    // Made after the assignment: contentsChanged has to arrive later, through the event loop, or
    // this wait fails. That is the order of events under test.
    QSignalSpy changes(&playlist, &UlvoPlaylist::contentsChanged);
    QVERIFY(changes.wait(WaitMs));
    if (refilled) {
        // Moves the renderer off the first item, so that an index kept across the clear would show
        // as 2 where 0 is expected.
        QVERIFY(m_renderer->goToIndex(2));
        QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
        QVERIFY(m_renderer->stop());
        // Clear and refill are each waited for, so the renderer sees an empty playlist before it
        // sees the new rows.
        QVERIFY(playlist.clear());
        QVERIFY(changes.wait(WaitMs));
        appendRows(model, rows);
        QVERIFY(changes.wait(WaitMs));
        // Drops what the first round recorded; from here on the list holds only what the refill
        // and the next play() cause.
        m_watcher->mediaIndexes.clear();
    }
    QCOMPARE(playlist.size(), rows);
    QCOMPARE(m_watcher->mediaIndexes, QList<int>{}); // nothing moved before Play

    QVERIFY(m_renderer->play());
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
    QCOMPARE(m_watcher->mediaIndexes, QList<int>{ 0 });
    QCOMPARE(m_watcher->media.last().uuid(), playlist.mediaInfo(0).uuid());
    QCOMPARE(m_watcher->uris().last(), urls({ m_long[0] }).first());
    QVERIFY(m_renderer->stop());
    // The local playlist is about to be destroyed, so the renderer is given another one first.
    QVERIFY(m_renderer->assignPlaylist(m_playlist.data()));
}

void TestGstPlaylist::assigningTheSamePlaylistChangesNothing()
{
    fill(m_playlist.data(), m_long);
    QVERIFY(m_renderer->assignPlaylist(m_playlist.data()));
    QVERIFY(m_renderer->goToIndex(1));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
    const int reported = m_watcher->states.size();
    // A second assignment is accepted but must leave no trace: no playlist, state or media report
    // beyond those already counted.
    QVERIFY(m_renderer->assignPlaylist(m_playlist.data()));
    QCOMPARE(m_watcher->playlists.size(), 1);
    QCOMPARE(m_watcher->states.size(), reported);
    QCOMPARE(m_watcher->media.size(), 1);
}

void TestGstPlaylist::assigningAnotherStops()
{
    fill(m_playlist.data(), m_long);
    // Holds the same files as m_playlist, so the URIs cannot tell the two apart; the uuid compared
    // at the end can.
    FakePlaylist other(FakePlaylist::Orders::Played);
    fill(&other, m_long);
    QVERIFY(m_renderer->assignPlaylist(m_playlist.data()));
    QVERIFY(m_renderer->goToIndex(2));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);

    QVERIFY(m_renderer->assignPlaylist(&other));
    // Checked without waiting: the stop is reported before assignPlaylist() returns. The play()
    // that follows starts at the new list's first item, not at the old index 2.
    QCOMPARE(m_watcher->state(), UlvoRenderer::Stopped);
    QCOMPARE(m_watcher->playlists.last(), &other);
    QVERIFY(m_renderer->play());
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
    QCOMPARE(m_watcher->media.last().uuid(), other.mediaInfo(0).uuid());
}

void TestGstPlaylist::deletedPlaylistIsLetGo()
{
    // A plain pointer, because the test deletes it while the renderer is playing from it.
    auto* doomed = new FakePlaylist(FakePlaylist::Orders::Played);
    fill(doomed, m_long);
    QVERIFY(m_renderer->assignPlaylist(doomed));
    QVERIFY(m_renderer->play());
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
    delete doomed;
    // The watcher must hear of the null playlist during the delete, before any event is processed.
    QCOMPARE(m_watcher->playlists.last(), nullptr);

    QVERIFY(!m_renderer->next());
    QVERIFY(m_renderer->stop());
    // The refusal is returned at once, while the error comes later through the event loop; hence
    // the empty list first and the wait after it.
    QVERIFY(!m_renderer->play());
    QVERIFY(m_watcher->errors.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->errors.size(), 1, WaitMs);
    QCOMPARE(m_watcher->lastErrorCode(), int(UlvoError::NoPlaylistAssigned));
    QVERIFY(m_renderer->assignPlaylist(m_playlist.data()));
}

void TestGstPlaylist::playWithNothingToPlayNamesWhy_data()
{
    // Without a playlist the code is NoPlaylistAssigned; with one that has no items it is
    // InvalidArgument.
    QTest::addColumn<bool>("assign");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("no playlist assigned")
        << false << int(UlvoError::NoPlaylistAssigned) << "No playlist assigned";
    QTest::newRow("an empty playlist")
        << true << int(UlvoError::InvalidArgument) << "Invalid argument";
}

// The error log shows a code's name, not its message: the name must say it.
void TestGstPlaylist::playWithNothingToPlayNamesWhy()
{
    QFETCH(bool, assign);
    QFETCH(int, code);
    QFETCH(QString, name);
    if (assign)
        QVERIFY(m_renderer->assignPlaylist(m_playlist.data()));

    QVERIFY(!m_renderer->play());
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->errors.size(), 1, WaitMs);
    QCOMPARE(m_watcher->lastErrorCode(), code);
    QCOMPARE(UlvoError::codeToString(code), name);
    QCOMPARE(m_watcher->state(), UlvoRenderer::Stopped);
}

// A missing file and an item without an address each report an error and are passed over; the
// third item plays and ends the list.
void TestGstPlaylist::unplayableItemIsSkipped()
{
    m_playlist->appendItem(QString(), QUrl::fromLocalFile(m_media.path("gone.ogg")));
    m_playlist->appendItem(QString(), QUrl());
    m_playlist->appendItem(QString(), QUrl::fromLocalFile(m_short[1]));
    QVERIFY(m_renderer->assignPlaylist(m_playlist.data()));
    QVERIFY(m_renderer->play());
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->completed, 1, WaitMs);
    // The failed items count as started: their indexes are reported in turn, 0 and 1, before the
    // playable 2. Playing is reached once only.
    QCOMPARE(m_watcher->mediaIndexes, (QList<int>{ 0, 1, 2 }));
    QCOMPARE(m_watcher->errors.size(), 2);
    QCOMPARE(m_watcher->errors.at(0).code(), int(UlvoError::ResourceNotFound));
    QCOMPARE(m_watcher->stateCount(UlvoRenderer::Playing), 1);
}

// "Pause At" on a stopped renderer whose current item has no URI: the item
// fails, and the playbin, which still holds the URI of what played before,
// must not be taken back up to PAUSED with it.
void TestGstPlaylist::pauseAtAnItemWithoutUriLoadsNothing()
{
    fill(m_playlist.data(), m_long);
    QVERIFY(m_renderer->assignPlaylist(m_playlist.data()));
    QVERIFY(m_renderer->play());
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
    FakePlaylist noUri(FakePlaylist::Orders::Played);
    // A title and no address, so there is nothing to hand to the playbin.
    noUri.appendItem(QStringLiteral("an album"));
    QVERIFY(m_renderer->assignPlaylist(&noUri));
    QCOMPARE(m_watcher->state(), UlvoRenderer::Stopped);

    m_renderer->pauseAt(1);
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->errors.size(), 1, WaitMs);
    QCOMPARE(m_watcher->errors.at(0).code(), int(UlvoError::ResourceNotFound));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Stopped, WaitMs);
    // The state thread carries the teardown out a moment later; it must end
    // down and stay there.
    const auto down = [this] {
        GstState current = GST_STATE_VOID_PENDING;
        GstState pending = GST_STATE_VOID_PENDING;
        // A timeout of 0 asks without waiting. NULL with nothing pending means the playbin is down
        // and on its way nowhere else.
        gst_element_get_state(m_renderer->playbin(), &current, &pending, 0);
        return current == GST_STATE_NULL && pending == GST_STATE_VOID_PENDING;
    };
    QVERIFY(waitUntilSteady(down));
}

// A GUI shows the error in a modal dialog whose event loop delivers the
// tester's Stop: the renderer must not go on to the next item after it.
void TestGstPlaylist::commandDuringErrorReportWins()
{
    m_playlist->appendItem(QString(), QUrl::fromLocalFile(m_media.path("gone.ogg")));
    m_playlist->appendItem(QString(), QUrl::fromLocalFile(m_short[1]));
    // Sender and receiver live in one thread, so the connection is direct: stop() runs inside the
    // emission of error, before the renderer gets back to choosing the next item.
    connect(m_renderer.data(), &UlvoRenderer::error, this, [this]() { m_renderer->stop(); });
    QVERIFY(m_renderer->assignPlaylist(m_playlist.data()));
    QVERIFY(m_renderer->play());
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->errors.size(), 1, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Stopped, WaitMs);
    // And it stays there: the next item does not start.
    QVERIFY(settle());
    QCOMPARE(m_watcher->state(), UlvoRenderer::Stopped);
    // Index 1 would show that the second item had been started after the stop.
    QCOMPARE(m_watcher->mediaIndexes, QList<int>{ 0 });
}

void TestGstPlaylist::everyStartedItemIsRecordedOnce()
{
    QStringList recorded;
    // The recorder refers to the local list above, so it is taken away again at the end, before
    // the list goes out of scope.
    m_renderer->setPlayRecorder([&recorded](const QUrl& uri) { recorded << uri.toLocalFile(); });
    fill(m_playlist.data(), m_short);
    QVERIFY(m_renderer->assignPlaylist(m_playlist.data()));
    QVERIFY(m_renderer->play());
    QTRY_VERIFY_WITH_TIMEOUT(recorded.size() == 1, WaitMs);
    // Going on after a pause reaches Playing a second time with the same item, which must not be
    // recorded again: three songs, three entries.
    QVERIFY(m_renderer->pause());
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Paused, WaitMs);
    QVERIFY(m_renderer->resume());
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->completed, 1, WaitMs);
    QCOMPARE(recorded, m_short);
    m_renderer->setPlayRecorder(nullptr);
}

// A double-click on another item while one plays: the renderer takes the
// playing item down and sets the next one up, which may take long (a sink's
// teardown, a GL sink's set-up). None of it runs on the GUI thread, whose
// event loop goes on turning meanwhile; the command returns at once.
void TestGstPlaylist::switchingItemsLeavesTheGuiThreadFree()
{
    QVERIFY(UlvoBlockingSink::registerElement());
    // The variable names the blocking sink only while this renderer is constructed, and is then
    // put back for the tests that follow.
    const QByteArray chosen = qgetenv("ULVO_GST_AUDIO_SINK");
    qputenv("ULVO_GST_AUDIO_SINK", UlvoBlockingSink::Name);
    UlvoGstRenderer renderer;
    qputenv("ULVO_GST_AUDIO_SINK", chosen);
    // m_watcher follows m_renderer, so this renderer needs a watcher of its own.
    UlvoRendererWatcher watcher(&renderer);
    fill(m_playlist.data(), m_long);
    QVERIFY(renderer.assignPlaylist(m_playlist.data()));
    QVERIFY(renderer.play());
    QTRY_COMPARE_WITH_TIMEOUT(watcher.state(), UlvoRenderer::Playing, WaitMs);

    // Held only once the first item plays, so that it is the teardown which blocks and not the
    // first start.
    UlvoBlockingSink::hold();
    QVERIFY(renderer.goToIndex(1));
    const bool waiting = QTest::qWaitFor([] { return UlvoBlockingSink::held() > 0; }, WaitMs);
    const std::thread::id heldOn = UlvoBlockingSink::heldOn();
    // Released before the checks: a failing check returns from the function, and the renderer
    // would then be destroyed with its sink still held.
    UlvoBlockingSink::release();
    QVERIFY2(waiting, "the sink's teardown did not start");
    QVERIFY2(heldOn != std::this_thread::get_id(), "the sink's teardown ran on the GUI thread");
    QTRY_COMPARE_WITH_TIMEOUT(watcher.mediaIndexes.last(), 1, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(watcher.state(), UlvoRenderer::Playing, WaitMs);
    QCOMPARE(watcher.lastUri(), QUrl::fromLocalFile(m_long.at(1)).toString());
    QVERIFY(watcher.errors.isEmpty());
}

// The .moc include below is needed because the class with Q_OBJECT is declared in a .cpp and not
// in a header.
ULVO_TEST_MAIN(TestGstPlaylist)
#include "tst_gst_playlist.moc"
