/*
 * Tests a playlist that copies the rows of an underlying item model and from then on keeps its own
 * items, order, uuids and play order. Fixture joins a playlist to an empty standard model and a
 * spy on contentsChanged; tests append rows to the model and read the result back through the
 * playlist. The first test takes its rows from a store instead, which initTestCase builds and
 * names in ULVO_STORE. Change signals are expected from the event loop, so tests let a turn pass
 * with nextTurn() and clear the spies before they count. The last test checks the merging of edits
 * alone, without a playlist.
 */
#include "StoreFixture.h"

#include "LogCapture.h"
#include "TestEnvironment.h"

#include "UlvoContentsChange_p.h"
#include "UlvoGeneralSourcePlaylist.h"
#include "UlvoPlaylistItem.h"
#include "UlvoTrackerModel.h"
#include "UlvoTrackerModelFactory.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDateTime>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int Timeout = 30000;

// A row as the GUI's append makes it: display texts only, column by column.
QList<QStandardItem*> row(const QString& id, const QString& title, const QString& url,
                          const QString& duration)
{
    // The columns are id, title, URL and duration, and the tests count on the title being in
    // column 1. The items belong to nobody until appendRow takes them over, so a row goes into one
    // model, once.
    return { new QStandardItem(id), new QStandardItem(title), new QStandardItem(url),
             new QStandardItem(duration) };
}

QStringList titles(const UlvoPlaylist& playlist)
{
    QStringList texts;
    for (int i = 0; i < playlist.size(); ++i)
        texts << playlist.mediaInfo(i).title();
    return texts;
}

// The play order: index of the item at each play position.
QList<int> playOrder(const UlvoPlaylist& playlist)
{
    QList<int> order;
    for (int position = 0; position < playlist.size(); ++position) {
        order << playlist.indexAtPlayPosition(position);
        // playPosition() has to be the inverse of indexAtPlayPosition(). One mismatch gives an
        // empty list, which no caller's comparison with a filled order can accept.
        if (playlist.playPosition(order.last()) != position)
            return {};
    }
    return order;
}

// The play order of a playlist that is not shuffled: identity(3) is 0, 1, 2.
QList<int> identity(int count)
{
    QList<int> order;
    for (int i = 0; i < count; ++i)
        order << i;
    return order;
}

// A playlist over its own empty standard model, as the GUI makes one.
struct Fixture
{
    // The model tester re-reads the model on every change: large edits go
    // without it.
    explicit Fixture(bool tested = true)
        : playlist(UlvoPlaylist::getNewPlaylistId(), QStringLiteral("pl1"),
                   QStringLiteral("UlvoTrackerSource"))
        , model(new QStandardItemModel(&playlist))
        , changes(&playlist, &UlvoPlaylist::contentsChanged)
    {
        // The tester is attached before the underlying model is set, so it also watches the
        // signals which that step causes.
        if (tested) {
            tester = std::make_unique<QAbstractItemModelTester>(
                playlist.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        }
        playlist.setUnderlyingModel(model);
    }

    // The id is "0" for each row, so nothing in the tests may tell items apart by it. The URL is a
    // plain path, which the playlist has to turn into a file URL.
    void add(const QString& title, int duration)
    {
        const QString url = QStringLiteral("/music/%1.ogg").arg(title);
        model->appendRow(row("0", title, url, QString::number(duration)));
    }

    // Declared first, so it is built before the members that use it and destroyed after the spy
    // and the tester that watch it.
    UlvoGeneralSourcePlaylist playlist;
    // A child of the playlist, which deletes it; the struct does not.
    QStandardItemModel* model;
    QSignalSpy changes;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

// Lets the posted events of this turn run.
void nextTurn()
{
    bool done = false;
    // A timer of zero fires once control is back in the event loop, so events posted before this
    // call get their turn. On a timeout the macro leaves only this function; the calling test goes
    // on, already marked as failed.
    QTimer::singleShot(0, [&done] { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, Timeout);
}

} // namespace

class TestPlaylists : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void mirrorsAFillingQueryAndOutlivesIt();
    void appendedDisplayTextRowsPlay();
    void ownModelShowsOwnOrderWithTitlesInColumnOne();
    void sort_data();
    void sort();
    void titleSortIsCaseInsensitiveCompare();
    void sortRefusesUnknownKeysAndOrders_data();
    void sortRefusesUnknownKeysAndOrders();
    void shufflePlaysAnotherOrderAndKeepsTheOwnOne();
    void repeatModes();
    void removeAndClearActOnThePlaylistOnly();
    void outOfRangeChangesNothingAndWarns_data();
    void outOfRangeChangesNothingAndWarns();
    void uuidsAreStablePerItem();
    void underlyingRemovalsAndResetsAreMirrored();
    void contentsChangedIsCoalescedPerTurn();
    void contentsChangeMerge_data();
    void contentsChangeMerge();

private:
    // Deleted with the test object, so the store file stays there for as long as the tests run.
    QTemporaryDir m_dir;
};

void TestPlaylists::initTestCase()
{
    const QString store = m_dir.filePath(QStringLiteral("fixture.db"));
    QString error;
    QVERIFY2(StoreFixture::build(store, QDateTime::currentSecsSinceEpoch(), &error),
             qPrintable(error));
    // Set for the whole process, because the factory takes no path of its own.
    qputenv("ULVO_STORE", store.toUtf8());
}

void TestPlaylists::mirrorsAFillingQueryAndOutlivesIt()
{
    UlvoTrackerModelFactory factory(StoreFixture::UnknownAlbum, StoreFixture::UnknownArtist, 2);
    QPointer<UlvoTrackerModel> model = factory.getModel(UlvoTrackerModel::AllSongs, 2, 0);
    UlvoGeneralSourcePlaylist playlist(QStringLiteral("id"), QStringLiteral("pl"),
                                       QStringLiteral("UlvoTrackerSource"));
    QAbstractItemModelTester tester(playlist.model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    playlist.setUnderlyingModel(model);
    // No row has arrived yet: the query answers from the event loop, and the playlist has to
    // follow the insertions that come later.
    QCOMPARE(playlist.size(), 0);
    // The first block was asked for with 2 rows; fetchRemaining() below brings the other 4 of the
    // 6 songs.
    QTRY_COMPARE_WITH_TIMEOUT(playlist.size(), 2, Timeout);
    QSignalSpy completed(model.data(), &UlvoTrackerModel::completed);
    model->fetchRemaining();
    QTRY_COMPARE_WITH_TIMEOUT(completed.count(), 1, Timeout);
    QCOMPARE(playlist.size(), 6);

    delete model; // as the query engine does when a result is replaced
    // The items are the playlist's own copies. Deleting the model clears the pointer to it but
    // takes nothing out of the playlist, and title, URI and duration can still be read and sorted.
    QCOMPARE(playlist.underlyingModel(), nullptr);
    QCOMPARE(playlist.size(), 6);
    const UlvoMediaInfo info = playlist.mediaInfo(1);
    QCOMPARE(info.title(), QStringLiteral("Dancing Queen"));
    QCOMPARE(info.uri().toString(QUrl::FullyEncoded), StoreFixture::songUri("Dancing Queen"));
    QCOMPARE(info.duration(), 230);
    QVERIFY(playlist.sort(QStringLiteral("duration"), UlvoPlaylist::ShortToLong));
    QCOMPARE(playlist.mediaInfo(0).title(), QStringLiteral("zebra"));
}

void TestPlaylists::appendedDisplayTextRowsPlay()
{
    Fixture f;
    // The duration comes as the text "259" and has to be read back as a number; the plain path
    // further down has to become a file URL with its space intact.
    f.model->appendRow(row("7", "Come Together", StoreFixture::songUri("Come Together"), "259"));
    f.model->appendRow(row("0", "Radio", StoreFixture::StreamUri, "0"));
    f.model->appendRow(row("0", "Local", "/music/with space.ogg", "12"));
    QCOMPARE(f.playlist.size(), 3);
    QCOMPARE(f.playlist.mediaInfo(0).uri().toString(QUrl::FullyEncoded),
             StoreFixture::songUri("Come Together"));
    QCOMPARE(f.playlist.mediaInfo(0).duration(), 259);
    QCOMPARE(f.playlist.mediaInfo(1).uri(), QUrl(QString::fromLatin1(StoreFixture::StreamUri)));
    QCOMPARE(f.playlist.mediaInfo(2).uri(), QUrl::fromLocalFile("/music/with space.ogg"));
    QVERIFY(f.playlist.mediaInfo(2).isValid());
}

void TestPlaylists::ownModelShowsOwnOrderWithTitlesInColumnOne()
{
    Fixture f;
    f.add("b", 2);
    f.add("a", 1);
    QVERIFY(f.playlist.sort(QStringLiteral("title"), UlvoPlaylist::AtoZ));
    const QAbstractItemModel* view = f.playlist.model();
    QCOMPARE(view->rowCount(), 2);
    QCOMPARE(view->data(view->index(0, 1)).toString(), QStringLiteral("a"));
    QCOMPARE(view->data(view->index(1, 1)).toString(), QStringLiteral("b"));
    // Column 0 of the playlist's own model holds the item's uuid, whereas in the underlying model
    // it holds the id text.
    QCOMPARE(view->data(view->index(0, 0)).toString(), f.playlist.mediaInfo(0).uuid());
    // The underlying model keeps its own order.
    QCOMPARE(f.model->item(0, 1)->text(), QStringLiteral("b"));
}

void TestPlaylists::sort_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("order");
    QTest::addColumn<QStringList>("expected");
    // Items: b 30, A 10, c 10, a 20. Ties keep their order both ways.
    QTest::newRow("title A-Z") << "title" << 0 << QStringList{ "A", "a", "b", "c" };
    // A and a compare as equal, and A was added first. Simply reversing the A-Z result would put a
    // before A, so the falling sort has to be stable in its own right.
    QTest::newRow("title Z-A") << "title" << 1 << QStringList{ "c", "b", "A", "a" };
    QTest::newRow("duration short-long") << "duration" << 4 << QStringList{ "A", "c", "a", "b" };
    // A and c both last 10, and A was added before c, so they keep that order here as well.
    QTest::newRow("duration long-short") << "duration" << 5 << QStringList{ "b", "a", "A", "c" };
}

void TestPlaylists::sort()
{
    QFETCH(QString, key);
    QFETCH(int, order);
    QFETCH(QStringList, expected);
    Fixture f;
    f.add("b", 30);
    f.add("A", 10);
    f.add("c", 10);
    f.add("a", 20);
    // A shuffle taken back must leave the own order alone, or the ties below would come out in
    // some other order than that of adding.
    QVERIFY(f.playlist.shuffle());
    QVERIFY(f.playlist.unshuffle());
    QVERIFY(f.playlist.sort(key, order));
    QCOMPARE(titles(f.playlist), expected);
    QVERIFY(!f.playlist.isShuffled());
}

// Titles that fold in unusual ways: the sort orders them exactly as a
// case-insensitive QString::compare does, ties in their order.
void TestPlaylists::titleSortIsCaseInsensitiveCompare()
{
    // Case pairs stand beside an empty title, accented and Greek letters, digits, and four-byte
    // UTF-8 characters that take two units each in a QString. Several entries compare as equal to
    // others, so the stability of the sort is tested too.
    const QStringList tricky = {
        "b",
        "",
        "Ab",
        "a",
        "ab",
        "A",
        "Straße",
        "STRASSE",
        "straße",
        "Σίσυφος",
        "σίσυφος",
        "ΣΊΣΥΦΟΣ",
        QString::fromUtf8("\xf0\x90\x90\x80x"),
        QString::fromUtf8("\xf0\x90\x90\xa8x"),
        QString::fromUtf8("\xf0\x90\x90\x81"),
        "\u0130stanbul",
        "istanbul",
        "\u01c5",
        "\u01c6",
        "Zebra",
        "zebra",
        "9",
        "10",
        "\u00e9clair",
        "\u00c9CLAIR",
        "eclair",
    };
    for (int order : { int(UlvoPlaylist::AtoZ), int(UlvoPlaylist::ZtoA) }) {
        Fixture f;
        for (const QString& title : tricky)
            f.add(title, 1);
        QStringList expected = tricky;
        // The expected order comes from the plain comparison itself. For Z to A the test is
        // compared > 0, not a reversed list, so that equal titles stay in the order of adding.
        std::stable_sort(expected.begin(), expected.end(),
                         [order](const QString& a, const QString& b) {
                             const int compared = QString::compare(a, b, Qt::CaseInsensitive);
                             return order == UlvoPlaylist::AtoZ ? compared < 0 : compared > 0;
                         });
        QVERIFY(f.playlist.sort(QStringLiteral("title"), order));
        QCOMPARE(titles(f.playlist), expected);
    }
}

void TestPlaylists::sortRefusesUnknownKeysAndOrders_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("order");
    QTest::newRow("unknown key") << "artist" << 0;
    // 0 and 1 are the title orders and 4 and 5 the duration orders; 2 and 3 lie between them. Both
    // are paired with a valid key, so only the order can be the cause of the refusal.
    QTest::newRow("unused order 2") << "title" << 2;
    QTest::newRow("unused order 3") << "duration" << 3;
}

void TestPlaylists::sortRefusesUnknownKeysAndOrders()
{
    QFETCH(QString, key);
    QFETCH(int, order);
    LogCapture log;
    Fixture f;
    f.add("b", 1);
    f.add("a", 2);
    QVERIFY(!f.playlist.sort(key, order));
    // b, a is the order of adding and not that of the titles, so falling back to an A-Z sort would
    // show here.
    QCOMPARE(titles(f.playlist), (QStringList{ "b", "a" }));
    QVERIFY(!log.texts(QtWarningMsg).isEmpty());
}

void TestPlaylists::shufflePlaysAnotherOrderAndKeepsTheOwnOne()
{
    Fixture f;
    QStringList original;
    for (int i = 0; i < 30; ++i) {
        // A leading zero gives t00 to t29, so title order equals the order of adding and the Z to
        // A sort at the end puts t30 first.
        original << QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0'));
        f.add(original.last(), i);
    }
    // Lets the change signal for the thirty additions go out now, so that the count of 0 further
    // down speaks of the shuffle alone.
    nextTurn();
    f.changes.clear();
    QSignalSpy modes(&f.playlist, &UlvoPlaylist::playModeChanged);
    // Nothing is shuffled yet, so there is nothing to undo and the answer is false.
    QVERIFY(!f.playlist.unshuffle());
    QCOMPARE(playOrder(f.playlist), identity(30));
    QVERIFY(f.playlist.shuffle());
    QVERIFY(f.playlist.isShuffled());
    QCOMPARE(titles(f.playlist), original);
    QList<int> shuffled = playOrder(f.playlist);
    QVERIFY(shuffled != identity(30)); // 30! orders: equal only by a broken shuffle
    // Sorted, the play order has to be 0 to 29 again: no index missing and none twice.
    std::sort(shuffled.begin(), shuffled.end());
    QCOMPARE(shuffled, identity(30));
    QTRY_COMPARE_WITH_TIMEOUT(modes.count(), 1, Timeout);
    QCOMPARE(f.changes.count(), 0); // the items did not change

    // Edits while shuffled: the new item gets a place in the play order too.
    f.add("t30", 30);
    QVERIFY(f.playlist.removeItem(original.indexOf(QStringLiteral("t05"))));
    original.removeAll(QStringLiteral("t05"));
    original << QStringLiteral("t30");
    QCOMPARE(titles(f.playlist), original);
    // The addition made 31 items and the removal left 30. Indexes above 5 moved down by one, and
    // the play order has to follow, or sorting it would show a gap or an index past the end.
    shuffled = playOrder(f.playlist);
    std::sort(shuffled.begin(), shuffled.end());
    QCOMPARE(shuffled, identity(30));

    QVERIFY(f.playlist.unshuffle());
    QVERIFY(!f.playlist.isShuffled());
    QCOMPARE(titles(f.playlist), original);
    QCOMPARE(playOrder(f.playlist), identity(30));
    // One signal came for the shuffle and one for the unshuffle.
    QTRY_COMPARE_WITH_TIMEOUT(modes.count(), 2, Timeout);

    // A sort plays the sorted order: it ends the shuffle.
    QVERIFY(f.playlist.shuffle());
    QVERIFY(f.playlist.sort(QStringLiteral("title"), UlvoPlaylist::ZtoA));
    QVERIFY(!f.playlist.isShuffled());
    QCOMPARE(f.playlist.mediaInfo(0).title(), QStringLiteral("t30"));
    QCOMPARE(playOrder(f.playlist), identity(30));
}

void TestPlaylists::repeatModes()
{
    LogCapture log;
    Fixture f;
    QSignalSpy modes(&f.playlist, &UlvoPlaylist::playModeChanged);
    QCOMPARE(f.playlist.repeat(), int(UlvoPlaylist::RepeatOff));
    // Each mode has to differ from the one before, since each step waits for a signal. 1 comes
    // last because the checks after the loop start from it.
    for (int mode : { 0, 2, 1 }) {
        QVERIFY(f.playlist.setRepeat(mode));
        QCOMPARE(f.playlist.repeat(), mode);
        QTRY_VERIFY_WITH_TIMEOUT(!modes.isEmpty(), Timeout);
        modes.clear();
    }
    QVERIFY(f.playlist.setRepeat(1)); // no change, nothing to tell
    QVERIFY(!f.playlist.setRepeat(3));
    QCOMPARE(f.playlist.repeat(), 1);
    QVERIFY(!log.texts(QtWarningMsg).isEmpty());
    // Signals arrive from the event loop, so without this turn the count of 0 would prove nothing.
    nextTurn();
    QCOMPARE(modes.count(), 0);
}

void TestPlaylists::removeAndClearActOnThePlaylistOnly()
{
    Fixture f;
    for (const char* t : { "a", "b", "c", "d", "e" })
        f.add(QString::fromLatin1(t), 1);
    QVERIFY(f.playlist.removeItem(1));
    QCOMPARE(titles(f.playlist), (QStringList{ "a", "c", "d", "e" }));
    // Both ends belong to the range: of a, c, d, e, removing 1 to 2 takes c and d.
    QVERIFY(f.playlist.removeItems(1, 2));
    QCOMPARE(titles(f.playlist), (QStringList{ "a", "e" }));
    QVERIFY(f.playlist.clear());
    QCOMPARE(f.playlist.size(), 0);
    QCOMPARE(f.model->rowCount(), 5);
    // The new row is row 5 of the model but item 0 of the emptied playlist, so model rows cannot
    // serve as playlist positions.
    f.add("f", 1); // the model goes on feeding the playlist
    QCOMPARE(titles(f.playlist), QStringList{ "f" });
}

void TestPlaylists::outOfRangeChangesNothingAndWarns_data()
{
    // 0 stands for removeItem, 1 for removeItems and any other value for mediaInfo. Only
    // removeItems uses the second position. With three items the valid positions are 0 to 2.
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("warns");
    QTest::newRow("remove -1") << 0 << -1 << 0 << true;
    QTest::newRow("remove past end") << 0 << 3 << 0 << true;
    QTest::newRow("range past end") << 1 << 1 << 3 << true;
    QTest::newRow("range reversed") << 1 << 2 << 1 << true;
    QTest::newRow("range negative") << 1 << -1 << 1 << true;
    // -1 is "no item" (a URI playing, nothing selected): a normal answer.
    QTest::newRow("media info of no item") << 2 << -1 << 0 << false;
    QTest::newRow("media info -2") << 2 << -2 << 0 << true;
    QTest::newRow("media info past end") << 2 << 3 << 0 << true;
}

void TestPlaylists::outOfRangeChangesNothingAndWarns()
{
    QFETCH(int, operation);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, warns);
    Fixture f;
    for (const char* t : { "a", "b", "c" })
        f.add(QString::fromLatin1(t), 1);
    nextTurn();
    f.changes.clear();
    LogCapture log;
    if (operation == 0) {
        QVERIFY(!f.playlist.removeItem(from));
    } else if (operation == 1) {
        QVERIFY(!f.playlist.removeItems(from, to));
    } else {
        QVERIFY(!f.playlist.mediaInfo(from).isValid());
        QCOMPARE(f.playlist.mediaInfo(from).uuid(), QString());
    }
    // A wrongly announced change would arrive only in a later turn, so one has to pass before the
    // signals are counted.
    nextTurn();
    QCOMPARE(titles(f.playlist), (QStringList{ "a", "b", "c" }));
    QCOMPARE(f.changes.count(), 0);
    QCOMPARE(!log.texts(QtWarningMsg).isEmpty(), warns);
}

void TestPlaylists::uuidsAreStablePerItem()
{
    Fixture f;
    f.add("b", 2);
    f.add("a", 1);
    const QString a = f.playlist.mediaInfo(1).uuid();
    const QString b = f.playlist.mediaInfo(0).uuid();
    QVERIFY(!a.isEmpty() && a != b);
    // Asking twice has to give the same uuid; it may not be made anew for each call.
    QCOMPARE(f.playlist.mediaInfo(1).uuid(), a);
    QVERIFY(f.playlist.sort(QStringLiteral("title"), UlvoPlaylist::AtoZ));
    QCOMPARE(f.playlist.mediaInfo(0).uuid(), a);
    QCOMPARE(f.playlist.mediaInfo(1).uuid(), b);
    // The sort moved b from 0 to 1, and the lookup by uuid has to find the new position.
    QCOMPARE(f.playlist.indexOfItem(b), 1);

    // A row that carries its item's uuid (a stored playlist rebuilt) keeps
    // it as it was written, whatever its form.
    QList<QStandardItem*> stored = row("0", "c", "/music/c.ogg", "3");
    // Set before the row is appended, so the uuid is there when the playlist takes the row in.
    stored.first()->setData(QStringLiteral("stored-item-7"), UlvoPlaylistItemUuidRole);
    f.model->appendRow(stored);
    QCOMPARE(f.playlist.mediaInfo(2).uuid(), QStringLiteral("stored-item-7"));
    QCOMPARE(f.playlist.indexOfItem(QStringLiteral("stored-item-7")), 2);
    // Editing the row's text must not give its item a new uuid.
    f.model->item(2, 1)->setText(QStringLiteral("C"));
    QCOMPARE(f.playlist.mediaInfo(2).uuid(), QStringLiteral("stored-item-7"));
    QCOMPARE(f.playlist.indexOfItem(QStringLiteral("no such item")), -1);
}

void TestPlaylists::underlyingRemovalsAndResetsAreMirrored()
{
    Fixture f;
    for (const char* t : { "a", "b", "c", "d" })
        f.add(QString::fromLatin1(t), 1);
    // removeRows takes a first row and a count, unlike removeItems above: this removes rows 1 and
    // 2, b and c.
    f.model->removeRows(1, 2);
    QCOMPARE(titles(f.playlist), (QStringList{ "a", "d" }));
    // d has moved up to row 1, so the change has to reach the playlist's item 1 and no longer its
    // old position 3.
    f.model->item(1, 1)->setText(QStringLiteral("D"));
    QCOMPARE(titles(f.playlist), (QStringList{ "a", "D" }));
    // clear() resets the model rather than removing rows, and drops its columns too. The playlist
    // has to empty itself and still take the next row.
    f.model->clear();
    QCOMPARE(f.playlist.size(), 0);
    f.add("e", 1);
    QCOMPARE(titles(f.playlist), QStringList{ "e" });
}

void TestPlaylists::contentsChangedIsCoalescedPerTurn()
{
    Fixture f(false);
    nextTurn();
    f.changes.clear();
    for (int i = 0; i < 10000; ++i)
        f.add(QStringLiteral("s%1").arg(i), i);
    QCOMPARE(f.changes.count(), 0); // never inside the edit
    QTRY_COMPARE_WITH_TIMEOUT(f.changes.count(), 1, Timeout);
    // The arguments are the position, the number removed and the number added: ten thousand
    // appends become one change at 0.
    QCOMPARE(f.changes.first(), (QList<QVariant>{ 0u, 0u, 10000u }));
    nextTurn();
    QCOMPARE(f.changes.count(), 1);

    f.changes.clear();
    QVERIFY(f.playlist.removeItem(5));
    QVERIFY(f.playlist.removeItems(100, 199));
    QTRY_COMPARE_WITH_TIMEOUT(f.changes.count(), 1, Timeout);
    // After item 5 is gone, positions 100 to 199 are the old 101 to 200. One range over both edits
    // runs from old 5 to old 200, which is 196 items. The 95 survivors inside it, now at 5 to 99,
    // count as added again.
    QCOMPARE(f.changes.first(), (QList<QVariant>{ 5u, 196u, 95u }));
}

void TestPlaylists::contentsChangeMerge_data()
{
    QTest::addColumn<QList<int>>("edits"); // from, removed, added triples
    QTest::addColumn<QList<int>>("merged");
    QTest::newRow("two appends") << QList<int>{ 10, 0, 5, 15, 0, 5 } << QList<int>{ 10, 0, 10 };
    // The span reaches from old item 2 to old item 5, so 4 items are removed. In their place stand
    // the 3 inserted ones and the old 2, 3 and 4, which makes 6 added.
    QTest::newRow("remove then insert before")
        << QList<int>{ 5, 1, 0, 2, 0, 3 } << QList<int>{ 2, 4, 6 };
    // Both removed items are among the 4 just inserted, so 2 insertions remain and no old item is
    // touched.
    QTest::newRow("insert then remove inside")
        << QList<int>{ 3, 0, 4, 4, 2, 0 } << QList<int>{ 3, 0, 2 };
    // Of the 8 items removed, 3 had only just been inserted and cancel out; 5 old ones remain as
    // removed.
    QTest::newRow("clear after insert") << QList<int>{ 0, 0, 3, 0, 8, 0 } << QList<int>{ 0, 5, 0 };
}

void TestPlaylists::contentsChangeMerge()
{
    QFETCH(QList<int>, edits);
    QFETCH(QList<int>, merged);
    UlvoContentsChange change;
    // Each edit's position counts in the list as the edits before it left it. The merged position
    // and removed count refer to the list before the first edit, the added count to the list after
    // the last.
    for (int i = 0; i + 2 < edits.size(); i += 3)
        change.add(edits.at(i), edits.at(i + 1), edits.at(i + 2));
    QCOMPARE((QList<int>{ change.from(), change.removed(), change.added() }), merged);
}

ULVO_TEST_MAIN(TestPlaylists)
#include "tst_store_playlists.moc"
