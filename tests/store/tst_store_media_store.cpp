/*
 * Checks the media store from outside: rows, their order and their columns for the query types,
 * file handling on open, migrations, transactions and edits of published playlists. initTestCase
 * builds one fixture database that the reading tests share, while tests that change rows work on
 * files in a temporary folder of their own. The helpers send a request through openCursor and
 * fetch into a row block and turn the cells into text, so expectations are plain string lists in
 * row order. Data slots hold the cases, and the slot of the same name runs once for each.
 */
#include "PlainUser.h"
#include "StoreFixture.h"

#include "LogCapture.h"
#include "TestEnvironment.h"

#include "UlvoMediaStore.h"
#include "UlvoPlayCounts.h"
#include "UlvoQueryCatalog.h"
#include "UlvoRowBlockList.h"
#include "UlvoRowDiff.h"
#include "UlvoSchema.h"
#include "UlvoStatement.h"
#include "UlvoStoreCursor.h"
#include "UlvoTransaction_p.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The fixture is built with this time and the requests carry it as their now, so results that
// depend on age, such as type 3, don't change with the day the tests run.
constexpr qint64 Now = 1700000000;

// Without an id the request carries 0, which the row "1 unknown id" uses to ask for an album that
// isn't there.
UlvoQueryRequest request(int type, qint64 id = 0)
{
    UlvoQueryRequest s;
    s.type = type;
    s.id = id;
    // The placeholders must be the fixture's own constants, because the expected lists compare
    // against those for albums and artists without a name.
    s.unknownAlbum = QString::fromLatin1(StoreFixture::UnknownAlbum);
    s.unknownArtist = QString::fromLatin1(StoreFixture::UnknownArtist);
    s.now = Now;
    return s;
}

// Every row of a query, as the text of one column.
QStringList column(UlvoMediaStore& store, const UlvoQueryRequest& s, int column = 1)
{
    QString error;
    std::unique_ptr<UlvoStoreCursor> cursor = store.openCursor(s, &error);
    // A failed query gives a list with one marker entry, not an empty list. Otherwise a case that
    // expects no rows would pass when the query didn't run at all.
    if (!cursor) {
        qWarning() << "query failed:" << error;
        return { QStringLiteral("<failed>") };
    }
    UlvoRowBlock block;
    // A count of 0 sets no limit, so one fetch brings the whole result.
    // cursorReadsInBlocksAndLooksAhead covers the limited form.
    if (!cursor->fetch(0, &block))
        return { QStringLiteral("<failed: %1>").arg(cursor->error()) };
    QStringList texts;
    // Cells become text whatever their kind, so a number is compared as a string, for example a
    // duration as "60".
    for (int row = 0; row < block.rowCount(); ++row)
        texts << block.value(row, column).toString();
    return texts;
}

// The term goes in as it is, without escaping or added wildcards; matching it letter by letter is
// left to the store.
UlvoQueryRequest search(int type, const QString& term)
{
    UlvoQueryRequest s = request(type);
    s.term = term;
    return s;
}

// The statement must select the id as its first column and take the name as ?1. If several rows
// fit, the first one counts.
qint64 idOf(UlvoMediaStore& store, const char* sql, const QString& name)
{
    UlvoStatement statement = store.database().prepare(sql);
    statement.bind(1, name);
    // Parameters are numbered from 1 but result columns from 0. A name that isn't found gives -1,
    // so callers can test for id > 0.
    return statement.step() == UlvoStatement::Row ? statement.int64(0) : -1;
}

// Every row of a query, every column, one line a row.
QStringList wholeRows(UlvoMediaStore& store, const UlvoQueryRequest& s)
{
    QString error;
    // A null cursor leaves its reason in error, while a failed fetch leaves it in the cursor, so
    // the failure text below has to pick between the two.
    std::unique_ptr<UlvoStoreCursor> cursor = store.openCursor(s, &error);
    UlvoRowBlock block;
    if (!cursor || !cursor->fetch(0, &block))
        return { QStringLiteral("<failed: %1>").arg(cursor ? cursor->error() : error) };
    QStringList rows;
    for (int row = 0; row < block.rowCount(); ++row) {
        QStringList values;
        // The width comes from the catalog's header list for this type. A column without a header
        // would be left out of the comparison, and headersFollowTheColumnLayout checks that
        // headers and kinds have the same length.
        for (int column = 0; column < UlvoQueryCatalog::headers(s.type).size(); ++column)
            values << block.value(row, column).toString();
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

// Every query the catalog knows, with an id for those that need one.
QVector<UlvoQueryRequest> everyQuery(UlvoMediaStore& store)
{
    QVector<UlvoQueryRequest> all;
    // These types need no id. A new type has to be added here as well, or the migration test won't
    // compare its rows.
    for (int type : { 0, 3, 4, 5, 6, 7, 8, 100, 200, 300 })
        all << request(type);
    // Ids are looked up in the store passed in. The migration test then sends the same requests to
    // a second store, which works because the rows were copied there with their ids.
    const auto add = [&](int type, const char* sql, const char* name) {
        all << request(type, idOf(store, sql, QString::fromUtf8(name)));
    };
    add(1, "SELECT id FROM albums WHERE title = ?1", "Arrival");
    add(9, "SELECT id FROM playlists WHERE name = ?1", "Road Trip");
    add(9, "SELECT id FROM playlists WHERE name = ?1", "Mine");
    add(14, "SELECT id FROM songs WHERE title = ?1", "something");
    add(101, "SELECT id FROM artists WHERE name = ?1", "Beatles");
    // The searches of what earlier schemas held too (file names come from
    // the migration).
    for (int type : { 400, 401, 402, 403 })
        all << search(type, QString()) << search(type, QStringLiteral("e"));
    return all;
}

// SQLite can't bind a table name as a parameter, so the name is joined into the SQL. It may carry
// a schema prefix, as in "fixture.songs" for an attached database.
int rowCount(UlvoDatabase& db, const QString& table)
{
    UlvoStatement count = db.prepare(("SELECT COUNT(*) FROM " + table).toUtf8().constData());
    // COUNT(*) gives a row even for an empty table, so -1 means that the statement failed and 0
    // that the table is empty.
    return count.step() == UlvoStatement::Row ? count.integer(0) : -1;
}

// The migration test copies the tables in this order, with playlists before the playlist_items
// that carry their id. It also expects at least one fixture row in each.
const QStringList Tables = {
    "artists", "albums", "songs", "videos", "playlists", "playlist_items"
};

} // namespace

// QtTest keeps test data by meta type, so the role needs this declaration before it can be a
// column in fileThatIsNoStore_data. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(UlvoMediaStore::Role)

class TestStore : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this slot once before the others, and if it fails, the tests aren't run.
    void initTestCase();
    // QtTest pairs slots by name: the one ending in _data fills a table, and the one without the
    // ending runs once for each row of it.
    void queries_data();
    void queries();
    void searches_data();
    void searches();
    void rowDiffs_data();
    void rowDiffs();
    void songRowColumns();
    void headersFollowTheColumnLayout_data();
    void headersFollowTheColumnLayout();
    void unknownTypeFails();
    void cursorReadsInBlocksAndLooksAhead();
    void freshStoreHasCurrentSchemaInWal();
    void previousSchemaMigratesWithEveryRow();
    void titleOrderedSongQueriesReadTheTitleIndexAlone();
    void newStoreIsPrivate();
    void fileThatIsNoStore_data();
    void fileThatIsNoStore();
    void unusableFolderFails_data();
    void unusableFolderFails();
    void newerSchemaIsRefused();
    void transactionRollsBackUnlessCommitted();
    void outsideValuesAreBoundNotParsed();
    void canonicalUriIsQUrlsForm_data();
    void canonicalUriIsQUrlsForm();
    void publishedPlaylistsRoundTrip();
    void playlistsFromBeforePlayModesKeepTheirItems();
    void publishedPlaylistEdits_data();
    void publishedPlaylistEdits();
    void markPlayedCountsAndFindsOnlyKnownSongs();

private:
    // Deletes its folder when the test object goes, so the fixture lasts as long as the tests that
    // read it.
    QTemporaryDir m_dir;
    // Path of the shared fixture. A test that writes to it would change the rows other tests
    // expect, so markPlayedCountsAndFindsOnlyKnownSongs builds a copy for itself.
    QString m_fixture;
};

void TestStore::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_fixture = m_dir.filePath(QStringLiteral("fixture.db"));
    QString error;
    QVERIFY2(StoreFixture::build(m_fixture, Now, &error), qPrintable(error));
}

// Each row names a query type and, where it needs an id, the SQL and name to find it by. Ids
// aren't written down here, so the fixture is free to number its rows.
void TestStore::queries_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("idSql");
    QTest::addColumn<QString>("idName");
    QTest::addColumn<QStringList>("expected");

    const QString album = QStringLiteral("SELECT id FROM albums WHERE title = ?1");
    const QString artist = QStringLiteral("SELECT id FROM artists WHERE name = ?1");
    const QString playlist = QStringLiteral("SELECT id FROM playlists WHERE name = ?1");
    const QString song = QStringLiteral("SELECT id FROM songs WHERE title = ?1");
    const QString unknownAlbum = QString::fromLatin1(StoreFixture::UnknownAlbum);
    const QString unknownArtist = QString::fromLatin1(StoreFixture::UnknownArtist);

    // Title order ignores case: by byte values "Untitled Demo" would come before "something",
    // because capitals sort first.
    QTest::newRow("0 all songs by title")
        << 0 << QString() << QString()
        << QStringList{ "Come Together", "Dancing Queen", "Money, Money, Money",
                        "something",     "Untitled Demo", "zebra" };
    // Track order is the reverse of title order for these two songs, so a query that sorted by
    // title would fail here.
    QTest::newRow("1 album by track")
        << 1 << album << "Arrival" << QStringList{ "Money, Money, Money", "Dancing Queen" };
    // With no SQL the id stays 0. An id without an album is an empty result and not a failed
    // query.
    QTest::newRow("1 unknown id") << 1 << QString() << QString() << QStringList();
    QTest::newRow("3 added in 30 days, newest first")
        << 3 << QString() << QString()
        << QStringList{ "Dancing Queen", "Come Together", "something", "zebra" };
    QTest::newRow("4 last played first")
        << 4 << QString() << QString()
        << QStringList{ "zebra", "Dancing Queen", "Come Together", "something" };
    // "something" comes before "Come Together" against title order, so the play count has to
    // decide first and the title only between equal counts.
    QTest::newRow("5 most played, ties by title")
        << 5 << QString() << QString()
        << QStringList{ "Dancing Queen", "something", "Come Together", "zebra" };
    QTest::newRow("6 favourites") << 6 << QString() << QString()
                                  << QStringList{ "Dancing Queen", "Untitled Demo" };
    // These two are exactly the songs missing from types 4 and 5: four played and two unplayed
    // songs make up the six of type 0.
    QTest::newRow("7 never played")
        << 7 << QString() << QString() << QStringList{ "Money, Money, Money", "Untitled Demo" };
    QTest::newRow("8 downloaded") << 8 << QString() << QString()
                                  << QStringList{ "Come Together", "zebra" };
    // "Radio" is in none of the song lists above, so a playlist can show an item that isn't an
    // indexed song. An item whose file is missing is dropped without disturbing the order of the
    // rest.
    QTest::newRow("9 playlist order, missing file left out")
        << 9 << playlist << "Road Trip" << QStringList{ "Come Together", "Radio", "Dancing Queen" };
    QTest::newRow("9 published playlist") << 9 << playlist << "Mine" << QStringList{ "zebra" };
    QTest::newRow("14 one song") << 14 << song << "something" << QStringList{ "something" };
    // The two albums without a name stay two rows, although they show the same text. One of them
    // returns under Beatles in the 101 case below.
    QTest::newRow("100 albums, unknown last")
        << 100 << QString() << QString()
        << QStringList{ "Abbey Road", "Arrival", unknownAlbum, unknownAlbum };
    QTest::newRow("101 albums of an artist")
        << 101 << artist << "Beatles" << QStringList{ "Abbey Road", unknownAlbum };
    QTest::newRow("200 artists, unknown last")
        << 200 << QString() << QString() << QStringList{ "ABBA", "Beatles", unknownArtist };
    QTest::newRow("300 playlists by name")
        << 300 << QString() << QString() << QStringList{ "Mine", "Road Trip" };
}

void TestStore::queries()
{
    QFETCH(int, type);
    QFETCH(QString, idSql);
    QFETCH(QString, idName);
    QFETCH(QStringList, expected);
    UlvoMediaStore store;
    QVERIFY2(store.open(m_fixture), qPrintable(store.lastError()));
    qint64 id = 0;
    // Cases without SQL keep id 0. For the others a name that isn't in the fixture stops the test
    // here, before it could pass for an empty result.
    if (!idSql.isEmpty()) {
        id = idOf(store, idSql.toUtf8().constData(), idName);
        QVERIFY(id > 0);
    }
    // Column 1 is the default and holds the display text for each of these types: the title,
    // album, artist or playlist name.
    QCOMPARE(column(store, request(type, id)), expected);
}

void TestStore::searches_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QStringList>("expected");

    const QString unknownAlbum = QString::fromLatin1(StoreFixture::UnknownAlbum);
    const QString unknownArtist = QString::fromLatin1(StoreFixture::UnknownArtist);
    const QStringList allSongs{ "Come Together", "Dancing Queen", "Money, Money, Money",
                                "something",     "Untitled Demo", "zebra" };
    // The pair "Ab" and "ab" shows that search respects case, although title order doesn't.
    QTest::newRow("400 album title") << 400 << "Ab" << QStringList{ "Abbey Road" };
    QTest::newRow("400 case-sensitive") << 400 << "ab" << QStringList();
    QTest::newRow("400 empty term: every album")
        << 400 << "" << QStringList{ "Abbey Road", "Arrival", unknownAlbum, unknownAlbum };
    QTest::newRow("401 artist name") << 401 << "BB" << QStringList{ "ABBA" };
    QTest::newRow("401 case-sensitive") << 401 << "bb" << QStringList();
    QTest::newRow("401 empty term: every artist")
        << 401 << "" << QStringList{ "ABBA", "Beatles", unknownArtist };
    // The term contains a space, which a file URL writes as %20, so the match has to be made
    // against the decoded name. The hit is shown by its title.
    QTest::newRow("402 decoded file name")
        << 402 << "y, Money.ogg" << QStringList{ "Money, Money, Money" };
    // The videos match through the "e" of their extension. Songs and videos are sorted as one
    // list, ignoring case, which puts "c.webm" before "Come Together" because a dot sorts before a
    // letter.
    QTest::newRow("402 songs and videos by file name")
        << 402 << "e" << QStringList{ "A.webm",        "b.webm",        "c.webm",
                                      "Come Together", "Dancing Queen", "Money, Money, Money",
                                      "something",     "Untitled Demo", "zebra" };
    QTest::newRow("402 not the folder") << 402 << "fixture" << QStringList();
    QTest::newRow("403 title") << 403 << "Queen" << QStringList{ "Dancing Queen" };
    QTest::newRow("403 case-sensitive") << 403 << "queen" << QStringList();
    QTest::newRow("403 empty term: every song") << 403 << "" << allSongs;
    // As a LIKE wildcard "%" would find all six songs. Taken as a letter it finds none, since no
    // title contains it.
    QTest::newRow("403 wildcards are letters") << 403 << "%" << QStringList();
    QTest::newRow("403 quote") << 403 << "'" << QStringList();
    // The term is found in the video's title, but the row shows the file name, so the result
    // doesn't contain the term.
    QTest::newRow("404 video title") << 404 << "Card" << QStringList{ "c.webm" };
    QTest::newRow("404 video file name") << 404 << "A." << QStringList{ "A.webm" };
    QTest::newRow("404 case-sensitive") << 404 << "card" << QStringList();
    // "x" is in none of the three file names, yet all three come back: this type doesn't filter by
    // the term.
    QTest::newRow("500 all videos by file name")
        << 500 << "x" << QStringList{ "A.webm", "b.webm", "c.webm" };
}

void TestStore::searches()
{
    QFETCH(int, type);
    QFETCH(QString, term);
    QFETCH(QStringList, expected);
    UlvoMediaStore store;
    QVERIFY2(store.open(m_fixture), qPrintable(store.lastError()));
    QCOMPARE(column(store, search(type, term)), expected);
}

// Runs as text: "=2 ~1 -1 +3" keeps two rows, changes one, removes one,
// inserts three. Rows as "id:url=value".
void TestStore::rowDiffs_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("runs");

    const QStringList abc{ "1:a=A", "2:b=B", "3:c=C" };
    // Neighbouring rows of the same kind are counted in one run, so three unchanged rows give "=3"
    // and not three entries.
    QTest::newRow("same rows") << abc << abc << "=3";
    QTest::newRow("both empty") << QStringList() << QStringList() << "";
    QTest::newRow("from nothing") << QStringList() << abc << "+3";
    QTest::newRow("to nothing") << abc << QStringList() << "-3";
    QTest::newRow("inserted between")
        << abc << QStringList{ "1:a=A", "4:d=D", "5:e=E", "2:b=B", "3:c=C" } << "=1 +2 =2";
    QTest::newRow("removed between") << abc << QStringList{ "1:a=A", "3:c=C" } << "=1 -1 =1";
    QTest::newRow("changed in place")
        << abc << QStringList{ "1:a=A", "2:b=X", "3:c=C" } << "=1 ~1 =1";
    // A move has no mark of its own. Row 1 is removed at the front and inserted at the end, and
    // its new value Z travels with the insert instead of counting as a change.
    QTest::newRow("moved") << abc << QStringList{ "2:b=B", "3:c=C", "1:a=Z" } << "-1 =2 +1";
    // Id and url together say which item a row is. With another url, row 2 is a different item, so
    // it is removed and inserted and not marked as changed.
    QTest::newRow("same id, other url")
        << abc << QStringList{ "1:a=A", "2:x=B", "3:c=C" } << "=1 -1 +1 =1";
    // The same item may be listed more than once. Here the first and last rows are kept and only
    // row 2 between them goes, so a repeated id must not be taken for one row.
    QTest::newRow("an item listed twice") << QStringList{ "1:a=A", "2:b=B", "1:a=A" }
                                          << QStringList{ "1:a=A", "1:a=A" } << "=1 -1 =1";
    QTest::newRow("an item listed thrice, once less")
        << QStringList{ "1:a=A", "1:a=A", "1:a=A" } << QStringList{ "1:a=A", "1:a=A" } << "=2 -1";
    // Where rows are replaced, the removal is listed before the insertion: 1 makes way for 0, 2
    // stays, and 3 makes way for 9.
    QTest::newRow("removed and inserted at once")
        << abc << QStringList{ "0:s=S", "2:b=B", "9:z=Z" } << "-1 +1 =1 -1 +1";
}

void TestStore::rowDiffs()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QString, runs);
    const auto rows = [](const QStringList& lines) {
        UlvoRowBlock block({ UlvoRowBlock::Integer, UlvoRowBlock::Text, UlvoRowBlock::Text });
        for (const QString& line : lines) {
            // For "2:b=X" the text after the first equals sign gives the value X, and the part
            // between colon and equals sign gives the url b.
            const QByteArray value = line.section(QLatin1Char('='), 1).toUtf8();
            const QByteArray url = line.section(QLatin1Char(':'), 1).section('=', 0, 0).toUtf8();
            // Cells must be appended in the order of the block's columns: id, value, url. This is
            // the layout of the real queries, with the url in column 2.
            block.appendInteger(line.section(QLatin1Char(':'), 0, 0).toLongLong());
            block.appendText(value.constData(), value.size());
            block.appendText(url.constData(), url.size());
        }
        UlvoRowBlockList list;
        list.append(block);
        return list;
    };
    const UlvoRowDiff diff = UlvoRowDiff::between(rows(before), rows(after));
    QStringList texts;
    // Indexed by the run's kind, so the order here must follow the values of that enum: kept,
    // changed, removed, inserted.
    const char marks[] = { '=', '~', '-', '+' };
    for (const UlvoRowDiff::Run& run : diff.runs())
        texts << QStringLiteral("%1%2").arg(QLatin1Char(marks[run.kind])).arg(run.count);
    QCOMPARE(texts.join(QLatin1Char(' ')), runs);
    // An empty diff means that nothing changed, not that there are no runs: "=3" counts as empty,
    // and so does the diff of two empty lists.
    QCOMPARE(diff.isEmpty(), !runs.contains(QRegularExpression(QStringLiteral("[~+-]"))));
}

void TestStore::songRowColumns()
{
    UlvoMediaStore store;
    QVERIFY(store.open(m_fixture));
    // Each column below comes from a query of its own. Their rows line up because the same request
    // gives the same order, so an index found among the titles is valid in the other lists.
    const UlvoQueryRequest all = request(0);
    const QStringList titles = column(store, all, 1);
    const QStringList artists = column(store, all, 4);
    const QStringList albums = column(store, all, 5);
    const int demo = titles.indexOf(QStringLiteral("Untitled Demo"));
    const int zebra = titles.indexOf(QStringLiteral("zebra"));
    // The demo has an artist but no album, and "zebra" has no artist, so each placeholder is shown
    // to be filled in independently of the other.
    QCOMPARE(artists.at(demo), QStringLiteral("Beatles"));
    QCOMPARE(albums.at(demo), QString::fromLatin1(StoreFixture::UnknownAlbum));
    QCOMPARE(artists.at(zebra), QString::fromLatin1(StoreFixture::UnknownArtist));
    QCOMPARE(column(store, all, 2).at(zebra), StoreFixture::songUri("zebra"));
    QCOMPARE(column(store, all, 3).at(zebra), QStringLiteral("60"));
    QCOMPARE(column(store, all, 8).at(zebra), QStringLiteral("1"));
    // Album rows: summed durations and song counts.
    const QStringList albumNames = column(store, request(100), 1);
    const int arrival = albumNames.indexOf(QStringLiteral("Arrival"));
    QCOMPARE(column(store, request(100), 3).at(arrival), QStringLiteral("415"));
    QCOMPARE(column(store, request(100), 5).at(arrival), QStringLiteral("2"));
    // In name order these are "Mine" and "Road Trip". The numbers match the rows type 9 gives for
    // them, 1 and 3, so the item whose file is missing isn't counted either.
    QCOMPARE(column(store, request(300), 4), (QStringList{ "1", "3" }));
}

// Only the id and text headers differ between the kinds of row. The url and duration checks in the
// test apply to every type listed here.
void TestStore::headersFollowTheColumnLayout_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("idHeader");
    QTest::addColumn<QString>("textHeader");
    for (int type : { 0, 1, 3, 4, 5, 6, 7, 8, 9, 14 })
        QTest::addRow("songs %d", type) << type << "songId"
                                        << "title";
    QTest::newRow("albums") << 100 << "albumId"
                            << "album";
    QTest::newRow("albums of artist") << 101 << "albumId"
                                      << "album";
    QTest::newRow("artists") << 200 << "artistId"
                             << "artist";
    QTest::newRow("playlists") << 300 << "playlistId"
                               << "name";
}

void TestStore::headersFollowTheColumnLayout()
{
    QFETCH(int, type);
    QFETCH(QString, idHeader);
    QFETCH(QString, textHeader);
    const QStringList headers = UlvoQueryCatalog::headers(type);
    QCOMPARE(headers.value(0), idHeader);
    QCOMPARE(headers.value(1), textHeader);
    // Columns 0 to 3 have the same meaning for songs, albums, artists and playlists. The numeric
    // column arguments elsewhere in these tests rely on that, so a new column has to go after
    // them.
    QCOMPARE(headers.value(2), QStringLiteral("url"));
    QCOMPARE(headers.value(3), QStringLiteral("duration"));
    QCOMPARE(UlvoQueryCatalog::kinds(type).size(), headers.size());
}

void TestStore::unknownTypeFails()
{
    UlvoMediaStore store;
    QVERIFY(store.open(m_fixture));
    QString error;
    // The catalog has no type 2, although 1 and 3 exist. The result is a null cursor and an error
    // that names the number, not a cursor without rows.
    QVERIFY(!store.openCursor(request(2), &error));
    QVERIFY(error.contains(QLatin1String("2")));
}

void TestStore::cursorReadsInBlocksAndLooksAhead()
{
    UlvoMediaStore store;
    QVERIFY(store.open(m_fixture));
    QString error;
    auto cursor = store.openCursor(request(0), &error);
    QVERIFY(cursor);
    UlvoRowBlock block;
    // The fixture has six songs, so a limit of four splits them into four and two. After the first
    // block the cursor must know that more follow.
    QVERIFY(cursor->fetch(4, &block));
    QCOMPARE(block.rowCount(), 4);
    QVERIFY(!cursor->atEnd());
    // The same block is passed in again and then holds 2 rows, not 6: fetch replaces what was in
    // it.
    QVERIFY(cursor->fetch(4, &block));
    QCOMPARE(block.rowCount(), 2);
    QVERIFY(cursor->atEnd());

    // A result exactly the size of the block is known complete at once.
    cursor = store.openCursor(request(6), &error);
    // The two favourites fill this block exactly. To report the end now, the cursor has to look
    // one row further; otherwise the caller would need another fetch that brings nothing.
    QVERIFY(cursor->fetch(2, &block));
    QCOMPARE(block.rowCount(), 2);
    QVERIFY(cursor->atEnd());
}

void TestStore::freshStoreHasCurrentSchemaInWal()
{
    QTemporaryDir dir;
    UlvoMediaStore store;
    // Neither "sub" nor "folder" exists yet, so open has to create the whole chain of folders
    // before the file.
    QVERIFY(store.open(dir.filePath(QStringLiteral("sub/folder/media.db"))));
    QCOMPARE(store.database().userVersion(), UlvoSchema::currentVersion());
    UlvoStatement mode = store.database().prepare("PRAGMA journal_mode");
    QCOMPARE(mode.step(), UlvoStatement::Row);
    QCOMPARE(mode.text(0), QStringLiteral("wal"));
    QCOMPARE(store.mediaCount(), qint64(0));
}

// A store as the previous version left it, opened by this one: every row
// stays, and every query gives the rows, values and order a store made at
// this version gives.
void TestStore::previousSchemaMigratesWithEveryRow()
{
    QTemporaryDir dir;
    const QString previous = dir.filePath(QStringLiteral("previous.db"));
    {
        // The block closes this connection before the store opens the same file.
        UlvoDatabase db;
        QCOMPARE(db.open(previous), UlvoDatabase::Opened);
        // Stops one version short of the current one. The test follows along when a version is
        // added and then covers the newest migration step.
        QVERIFY(UlvoSchema::migrate(db, UlvoSchema::currentVersion() - 1));
        QCOMPARE(db.userVersion(), UlvoSchema::currentVersion() - 1);
        // The fixture's rows, in the columns the previous schema has.
        UlvoStatement attach = db.prepare("ATTACH DATABASE ?1 AS fixture");
        // ATTACH takes its file name as an expression, so the path can be bound and needs no
        // quoting.
        attach.bind(1, m_fixture);
        QVERIFY2(attach.run(), qPrintable(attach.error()));
        for (const QString& table : Tables) {
            // Column 1 of table_info is the column's name. The list is read from main, so it holds
            // what the previous schema has, not what the fixture has.
            UlvoStatement info = db.prepare(("PRAGMA main.table_info(" + table + ")").toUtf8());
            QStringList columns;
            while (info.step() == UlvoStatement::Row)
                columns << info.text(1);
            QVERIFY(!columns.isEmpty());
            // Naming the columns on both sides leaves out those the fixture has in addition, and
            // makes their order in the two tables irrelevant.
            const QString list = columns.join(QLatin1String(", "));
            const QString copy = QStringLiteral("INSERT INTO main.%1(%2) SELECT %2 FROM fixture.%1")
                                     .arg(table, list);
            QVERIFY2(db.exec(copy.toUtf8().constData()), qPrintable(db.lastError()));
            // An empty table would pass the comparison of counts without showing that any row
            // survives the migration.
            QVERIFY(rowCount(db, table) > 0);
            QCOMPARE(rowCount(db, table), rowCount(db, "fixture." + table));
        }
        QVERIFY(db.exec("DETACH DATABASE fixture"));
    }
    UlvoMediaStore migrated;
    QVERIFY2(migrated.open(previous), qPrintable(migrated.lastError()));
    QCOMPARE(migrated.database().userVersion(), UlvoSchema::currentVersion());
    UlvoMediaStore current;
    QVERIFY(current.open(m_fixture));
    for (const QString& table : Tables)
        QCOMPARE(rowCount(migrated.database(), table), rowCount(current.database(), table));
    // Ids come from the current store and are used on both. That holds only while the migration
    // keeps the ids of the rows it carries over.
    const QVector<UlvoQueryRequest> queries = everyQuery(current);
    for (const UlvoQueryRequest& query : queries) {
        const QStringList expected = wholeRows(current, query);
        // Two empty results would be equal and prove nothing, so each query has to find something
        // in the fixture.
        QVERIFY2(!expected.isEmpty(), qPrintable(QString::number(query.type)));
        QCOMPARE(wholeRows(migrated, query), expected);
    }
}

// The title-ordered song results walk the title index front to back and
// look nothing up in the table: their time grows with the rows, nothing more.
void TestStore::titleOrderedSongQueriesReadTheTitleIndexAlone()
{
    UlvoMediaStore store;
    QVERIFY(store.open(m_fixture));
    for (int type : { 0, 6, 7, 8 }) {
        // EXPLAIN QUERY PLAN gives the plan without running the query, so its parameters can stay
        // unbound. The readable step is in column 3.
        const QByteArray sql = QByteArray("EXPLAIN QUERY PLAN ") + UlvoQueryCatalog::sql(type);
        UlvoStatement plan = store.database().prepare(sql.constData());
        QStringList steps;
        while (plan.step() == UlvoStatement::Row)
            steps << plan.text(3);
        // Exactly one step is allowed, as a sort or a table lookup would show in the plan. The
        // text includes the alias s and the index name, and a covering index must hold every
        // column these queries read, so a column added to them has to go into songs_title too.
        QCOMPARE(steps, QStringList{ "SCAN s USING COVERING INDEX songs_title" });
    }
}

// The index names the user's files and playlists: a new store, its journals
// and the folders made for it are the user's alone, whatever the umask.
void TestStore::newStoreIsPrivate()
{
    QTemporaryDir dir;
    // With this umask, folders and files made with the usual modes would come out as 0755 and
    // 0644. The strict modes below therefore have to be set by the store itself.
    const mode_t umaskBefore = ::umask(022);
    // QVERIFY returns from the function when it fails, so the guard is what gives the process its
    // umask back in that case too.
    const auto restore = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
    const QString path = dir.filePath(QStringLiteral("made/for it/media.db"));
    UlvoMediaStore store;
    QVERIFY2(store.open(path), qPrintable(store.lastError()));
    UlvoStoredPlaylist playlist;
    playlist.publishedId = playlist.name = QStringLiteral("p");
    // Writing something makes SQLite create the -wal and -shm files. The store must stay open
    // until they are checked, because closing the last connection normally removes them.
    QVERIFY(store.savePublishedPlaylist(playlist));
    const auto mode = [](const QString& file) {
        // The mask drops the file type and keeps the permission bits. A file that can't be
        // examined gives 01, which equals none of the expected modes, so a missing file fails the
        // check.
        struct stat info;
        return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_mode & 07777 : 01;
    };
    QCOMPARE(mode(dir.filePath(QStringLiteral("made"))), mode_t(0700));
    QCOMPARE(mode(dir.filePath(QStringLiteral("made/for it"))), mode_t(0700));
    for (const QString& file : { path, path + "-wal", path + "-shm" }) {
        QVERIFY2(mode(file) == 0600,
                 qPrintable(QStringLiteral("%1: %2").arg(file).arg(mode(file), 0, 8)));
    }
}

// Of the four combinations only garbage opened by a writer is moved aside. A damaged database may
// still hold rows worth saving, so even a writer leaves it in place.
void TestStore::fileThatIsNoStore_data()
{
    QTest::addColumn<bool>("damagedDatabase");
    QTest::addColumn<UlvoMediaStore::Role>("role");
    QTest::addColumn<bool>("movedAside");
    QTest::newRow("garbage, opened by a reader") << false << UlvoMediaStore::Reader << false;
    QTest::newRow("garbage, opened by a writer") << false << UlvoMediaStore::Writer << true;
    QTest::newRow("damaged database, reader") << true << UlvoMediaStore::Reader << false;
    QTest::newRow("damaged database, writer") << true << UlvoMediaStore::Writer << false;
}

// Only a writer, about to make a new index, moves a file aside, and only one
// that SQLite finds is no database; whatever else it can't open stays as it
// is, named in the error.
void TestStore::fileThatIsNoStore()
{
    QFETCH(bool, damagedDatabase);
    QFETCH(UlvoMediaStore::Role, role);
    QFETCH(bool, movedAside);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("media.db"));
    QByteArray content(4096, 'x');
    if (damagedDatabase) {
        // Both branches end with the file at path holding exactly these bytes, which are compared
        // again after the store has tried to open it.
        content = StoreFixture::damagedDatabase(path);
        QVERIFY(!content.isEmpty());
    } else {
        // The file object goes out of scope with this branch, which flushes and closes it before
        // the store opens the path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Has to exist before open is called, because the warning about the moved file is given during
    // that call.
    LogCapture log;
    UlvoMediaStore store;
    const bool opened = store.open(path, role);
    const QStringList aside = QDir(dir.path()).entryList({ "media.db.invalid-*" });
    // One flag stands for both results: the store opens just when the file was moved out of the
    // way, since a new index can then be made in its place.
    QCOMPARE(opened, movedAside);
    QCOMPARE(aside.size(), movedAside ? 1 : 0);
    // Wherever the file ended up, its bytes must be unchanged. Opening may neither repair it nor
    // truncate it.
    QFile kept(movedAside ? dir.filePath(aside.value(0)) : path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), content);
    if (!movedAside) {
        QVERIFY2(store.lastError().contains(path), qPrintable(store.lastError()));
        // SQLite words the two cases differently, and its own wording has to reach the caller
        // along with the path.
        const QString says = damagedDatabase ? "malformed" : "not a database";
        QVERIFY2(store.lastError().contains(says), qPrintable(store.lastError()));
        return;
    }
    // From here on the case is the one that was moved aside: a new, empty index has taken the old
    // path.
    QCOMPARE(store.mediaCount(), qint64(0));
    const QString asidePath = dir.filePath(aside.first());
    const QStringList warnings = log.texts(QtWarningMsg);
    // A single warning must name both the old and the new path, so that whoever reads the log can
    // find the file again.
    QVERIFY2(std::any_of(warnings.cbegin(), warnings.cend(),
                         [&](const QString& line) {
                             return line.contains(path) && line.contains(asidePath);
                         }),
             qPrintable(warnings.join('\n')));
}

void TestStore::unusableFolderFails_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("data folder is a file") << false;
    QTest::newRow("read-only data folder") << true;
}

void TestStore::unusableFolderFails()
{
    QFETCH(bool, readOnly);
    QTemporaryDir dir;
    QString path;
    if (readOnly) {
        // File modes don't hold back root, so the read-only case means something only for an
        // ordinary account. When delegate returns true, nothing more is done here.
        if (PlainUser::delegate())
            return;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ro")));
        // The owner can still list and enter the folder but can't create "ulvo" inside it.
        QFile::setPermissions(dir.filePath(QStringLiteral("ro")),
                              QFile::ReadOwner | QFile::ExeOwner);
        path = dir.filePath(QStringLiteral("ro/ulvo/media.db"));
    } else {
        // A plain file takes the name the folder would need, so "data/ulvo" can't be created
        // whatever the permissions are.
        QFile blocker(dir.filePath(QStringLiteral("data")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        path = dir.filePath(QStringLiteral("data/ulvo/media.db"));
    }
    UlvoMediaStore store;
    QVERIFY(!store.open(path));
    QVERIFY(!store.isOpen());
    QVERIFY(!store.lastError().isEmpty());
    // Gives the owner write access back before the temporary folder is deleted at the end of the
    // test.
    if (readOnly)
        QFile::setPermissions(dir.filePath(QStringLiteral("ro")),
                              QFile::WriteOwner | QFile::ReadOwner | QFile::ExeOwner);
}

void TestStore::newerSchemaIsRefused()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("media.db"));
    {
        UlvoMediaStore store;
        QVERIFY(store.open(path));
        // Raises the version in a store that is otherwise in order, so the number alone is the
        // reason for the refusal. The block then closes the store before it is opened again.
        QVERIFY(store.database().exec("PRAGMA user_version = 999"));
    }
    UlvoMediaStore store;
    QVERIFY(!store.open(path));
    QVERIFY2(store.lastError().contains(QLatin1String("999")), qPrintable(store.lastError()));
}

void TestStore::transactionRollsBackUnlessCommitted()
{
    QTemporaryDir dir;
    UlvoMediaStore store;
    QVERIFY(store.open(dir.filePath(QStringLiteral("media.db"))));
    UlvoSongRecord song;
    song.uri = QStringLiteral("/music/a.ogg");
    song.title = QStringLiteral("a");
    {
        // Leaving the block without a commit rolls back. putSong itself succeeds, so the count of
        // 0 afterwards comes from the transaction and not from a failed insert.
        UlvoTransaction transaction(store.database());
        QVERIFY(transaction.isActive());
        QVERIFY(store.putSong(song));
    }
    QCOMPARE(store.mediaCount(), qint64(0));
    {
        UlvoTransaction transaction(store.database());
        QVERIFY(store.putSong(song));
        QVERIFY(transaction.commit());
    }
    QCOMPARE(store.mediaCount(), qint64(1));
}

void TestStore::outsideValuesAreBoundNotParsed()
{
    QTemporaryDir dir;
    UlvoMediaStore store;
    QVERIFY(store.open(dir.filePath(QStringLiteral("media.db"))));
    // Would end a quoted string, drop the table and comment out the rest if it were pasted into
    // SQL, and ends in both LIKE wildcards. It serves as file name, title and artist.
    const QString nasty = QStringLiteral("x'); DROP TABLE songs; --\"%_");
    UlvoSongRecord song;
    song.uri = QStringLiteral("/music/") + nasty + QStringLiteral(".ogg");
    song.title = nasty;
    song.artist = nasty;
    {
        UlvoTransaction transaction(store.database());
        QVERIFY(store.putSong(song));
        QVERIFY(transaction.commit());
    }
    QCOMPARE(column(store, request(0), 1), QStringList{ nasty });
    QCOMPARE(column(store, request(200), 1), QStringList{ nasty });
    // Finds the song by the same odd path it was stored under, so the lookup has to bind the value
    // as well.
    QVERIFY(store.markPlayed(song.uri));
    // A search term is a value, taken letter by letter.
    for (const QString& term : { nasty, QStringLiteral("%_"), QStringLiteral("'); DROP") })
        QCOMPARE(column(store, search(403, term), 1), QStringList{ nasty });
    // The title begins with x and a quote, so "x%" would match as a LIKE pattern. Letter by letter
    // it appears nowhere in the title.
    QCOMPARE(column(store, search(403, QStringLiteral("x%")), 1), QStringList());
    QCOMPARE(column(store, request(0), 1), QStringList{ nasty });
}

// The index keys everything by this form: a path and the URL made from it
// must meet, now and in stores written before the form was computed directly.
void TestStore::canonicalUriIsQUrlsForm_data()
{
    QTest::addColumn<QString>("location");
    QString ascii = QStringLiteral("/all/");
    // Starts at 1 to leave out the null character. The prefix makes the string a path, so "%", "#"
    // and "?" in it are ordinary characters of a name and have no meaning as URL syntax.
    for (int c = 1; c < 128; ++c)
        ascii.append(QChar(c));
    QTest::newRow("plain path") << "/music/Band/01 song.ogg";
    QTest::newRow("every ASCII character") << ascii;
    QTest::newRow("quotes, percent, hash, question mark") << "/m/it's \"q\" 100% #1?.mp3";
    QTest::newRow("non-ASCII letters and an emoji")
        << "/m/\u00c5sa \u00fcn\u00ef/\u4e2d\U0001F3B5.flac";
    QTest::newRow("dot segments") << "/m/./a/../b.ogg";
    QTest::newRow("lone surrogate") << QStringLiteral("/m/") + QChar(0xD800) + "x.ogg";
    QTest::newRow("UNC-like path") << "//host/share/a.ogg";
    QTest::newRow("file URL, encoded") << "file:///m/a%20b/%C3%A9.ogg";
    QTest::newRow("file URL, raw space and bad escape") << "file:///m/a b%zz.ogg";
    // %41 is a plain A that needs no escape. A local URL is decoded to a path and encoded afresh,
    // so different spellings of one name meet in one form.
    QTest::newRow("file URL, needless escape") << "file:///m/%41%2Fb.ogg";
    QTest::newRow("file URL, bad UTF-8 escape") << "file:///m/%FF.ogg";
    QTest::newRow("file URL, lower-case escapes") << "file:///m/%c3%a9.ogg";
    QTest::newRow("file URL, overlong UTF-8 escape") << "file:///m/%C0%AF.ogg";
    QTest::newRow("file URL, escaped surrogate") << "file:///m/%ED%A0%80.ogg";
    // E4 opens a three-byte character, but only two of its bytes are there.
    QTest::newRow("file URL, cut UTF-8 escape") << "file:///m/%E4%B8.ogg";
    QTest::newRow("file URL, escape cut short") << "file:///m/a%4";
    QTest::newRow("file URL with a query") << "file:///m/a.ogg?x=1";
    QTest::newRow("file URL with a host") << "file://host/m/a.ogg";
    // Not a local file, so it has to come back untouched, even with the raw space.
    QTest::newRow("stream") << "http://radio.invalid/live stream?x=1";
}

void TestStore::canonicalUriIsQUrlsForm()
{
    QFETCH(QString, location);
    // QUrl itself works out what is expected. A leading slash means a path, which is encoded; a
    // file URL is turned into a path and encoded again; anything else stays as given.
    QString expected = location;
    if (location.startsWith(QLatin1Char('/')))
        expected = QUrl::fromLocalFile(location).toString(QUrl::FullyEncoded);
    else if (QUrl(location).isLocalFile())
        expected = QUrl::fromLocalFile(QUrl(location).toLocalFile()).toString(QUrl::FullyEncoded);
    QCOMPARE(UlvoMediaStore::canonicalUri(location), expected);
    // The index hands its own URIs back: they must come out as they went in
    // (but for QUrl's escape of a lone surrogate, which QUrl itself decodes
    // to replacement characters).
    if (!expected.contains(QLatin1String("%ED%A0%80")))
        QCOMPARE(UlvoMediaStore::canonicalUri(expected), expected);
}

void TestStore::publishedPlaylistsRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("media.db"));
    UlvoStoredPlaylist first;
    first.publishedId = QStringLiteral("p-1");
    first.name = QStringLiteral("First");
    first.sourceUuid = QStringLiteral("UlvoTrackerSource");
    // An item is written as uri, title, duration and uuid. The second one is a stream with
    // duration 0, and it is the one that remains after the edit below.
    first.items = { { "/music/a.ogg", "A", 10, "u-a" }, { "http://127.0.0.1/s", "S", 0, "u-s" } };
    first.shuffled = true;
    first.repeat = 2;
    UlvoStoredPlaylist second;
    second.publishedId = QStringLiteral("p-2");
    second.name = QStringLiteral("Second");
    {
        UlvoMediaStore store;
        QVERIFY(store.open(path));
        QVERIFY(store.savePublishedPlaylist(first));
        QVERIFY(store.savePublishedPlaylist(second));
        // Saving again under the same publishedId replaces the name and the items. It must not add
        // a third playlist or leave the removed item behind.
        first.name = QStringLiteral("First renamed");
        first.items.removeFirst();
        QVERIFY(store.savePublishedPlaylist(first));
    }
    // A second store on the same path has to read everything from the file, so nothing can come
    // from the memory of the first.
    UlvoMediaStore store;
    QVERIFY(store.open(path));
    bool ok = false;
    QVector<UlvoStoredPlaylist> stored = store.publishedPlaylists(&ok);
    QVERIFY(ok);
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.at(0).publishedId, QStringLiteral("p-1"));
    QCOMPARE(stored.at(0).name, QStringLiteral("First renamed"));
    QCOMPARE(stored.at(0).sourceUuid, QStringLiteral("UlvoTrackerSource"));
    QCOMPARE(stored.at(0).items.size(), 1);
    QCOMPARE(stored.at(0).items.at(0).uri, QStringLiteral("http://127.0.0.1/s"));
    QCOMPARE(stored.at(0).items.at(0).uuid, QStringLiteral("u-s"));
    QVERIFY(stored.at(0).shuffled);
    QCOMPARE(stored.at(0).repeat, 2);
    QCOMPARE(stored.at(1).items.size(), 0);
    QVERIFY(!stored.at(1).shuffled);
    // The second playlist never had its play mode set, so these are the defaults of a new one:
    // unshuffled, with repeat 1.
    QCOMPARE(stored.at(1).repeat, 1);
    QVERIFY(store.removePublishedPlaylist(QStringLiteral("p-1")));
    stored = store.publishedPlaylists();
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.at(0).publishedId, QStringLiteral("p-2"));
}

// Gives the titles in stored order. An unknown id and a playlist without items both give an empty
// list.
QStringList storedTitles(UlvoMediaStore& store, const QString& publishedId)
{
    QStringList titles;
    for (const UlvoStoredPlaylist& playlist : store.publishedPlaylists()) {
        if (playlist.publishedId != publishedId)
            continue;
        for (const UlvoStoredPlaylist::Item& item : playlist.items)
            titles << item.title;
    }
    return titles;
}

// Each case starts from the items a to e. It takes out removed items beginning at index from and
// puts the added ones in the same place.
void TestStore::publishedPlaylistEdits_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("expected"); // empty: refused, nothing changed
    const QStringList none;
    QTest::newRow("remove in the middle") << 2 << 1 << none << QStringList{ "a", "b", "d", "e" };
    QTest::newRow("insert first") << 0 << 0 << QStringList{ "x", "y" }
                                  << QStringList{ "x", "y", "a", "b", "c", "d", "e" };
    // The index may equal the number of items, here 5, which puts the new one after the last.
    QTest::newRow("append") << 5 << 0 << QStringList{ "x" }
                            << QStringList{ "a", "b", "c", "d", "e", "x" };
    // Items 1 to 3, which are b, c and d, go and x takes their place, leaving a, x, e.
    QTest::newRow("replace a stretch")
        << 1 << 3 << QStringList{ "x" } << QStringList{ "a", "x", "e" };
    QTest::newRow("replace all") << 0 << 5 << QStringList{ "e", "d", "c", "b", "a" }
                                 << QStringList{ "e", "d", "c", "b", "a" };
    // No item changes, but the edit still counts as done, because the new play mode has to be
    // stored.
    QTest::newRow("only how it plays") << 0 << 0 << none << QStringList{ "a", "b", "c", "d", "e" };
    // Index 4 plus 2 removed makes 6, one more than there are items. The edit is refused as a
    // whole, and e isn't removed either.
    QTest::newRow("past the end") << 4 << 2 << none << none;
}

// What the writer of published playlists sends for one edit of a playlist
// the store already holds.
void TestStore::publishedPlaylistEdits()
{
    QFETCH(int, from);
    QFETCH(int, removed);
    QFETCH(QStringList, added);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    UlvoMediaStore store;
    QVERIFY(store.open(dir.filePath(QStringLiteral("media.db"))));
    UlvoStoredPlaylist playlist;
    playlist.publishedId = QStringLiteral("p-1");
    playlist.name = QStringLiteral("Edited");
    for (const char* title : { "a", "b", "c", "d", "e" })
        playlist.items.append({ QStringLiteral("/music/%1.ogg").arg(title), title, 1, title });
    QVERIFY(store.savePublishedPlaylist(playlist));
    // The stored playlist has the defaults, so these values arrive only with the edit. A refused
    // edit must not store them.
    playlist.shuffled = true;
    playlist.repeat = 0;
    // Called with the index within the added items, counted from 0, and not with the position in
    // the playlist.
    auto item = [&added](int at) {
        return UlvoStoredPlaylist::Item{ QStringLiteral("/music/%1.ogg").arg(added.at(at)),
                                         added.at(at), 2, added.at(at) };
    };
    const bool changed = store.changePublishedPlaylist(playlist, from, removed, added.size(), item);
    QCOMPARE(changed, !expected.isEmpty());
    const QStringList titles = storedTitles(store, playlist.publishedId);
    const QStringList unchanged = { "a", "b", "c", "d", "e" };
    QCOMPARE(titles, expected.isEmpty() ? unchanged : expected);
    // The play mode and the items change together or not at all: after a refused edit the playlist
    // is still unshuffled.
    QCOMPARE(store.publishedPlaylists().value(0).shuffled, changed);
    // Positions stay 0 to n - 1, so the next edit finds its place.
    UlvoStatement positions = store.database().prepare(
        "SELECT COUNT(*), COALESCE(MAX(position), -1), MIN(position) FROM playlist_items");
    QCOMPARE(positions.step(), UlvoStatement::Row);
    // The highest position plus one must equal the count, and the lowest must be 0. After "replace
    // a stretch" that is 3 rows with positions 0 to 2. A gap or a shift would break one of the two
    // checks.
    QCOMPARE(positions.int64(1) + 1, positions.int64(0));
    QCOMPARE(positions.int64(2), qint64(0));
    playlist.publishedId = QStringLiteral("unknown");
    // The edit itself asks for nothing, so the unknown id is the only reason to refuse it. An edit
    // doesn't create a playlist.
    QVERIFY(!store.changePublishedPlaylist(playlist, 0, 0, 0, item));
}

// A store from before playlists kept how they play: the migration adds the
// columns, and what was stored comes back as it was, in its own order and
// unshuffled with repeat off.
void TestStore::playlistsFromBeforePlayModesKeepTheirItems()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("media.db"));
    // Schema version 1 is the last without the play modes; its rows as it
    // stored them.
    constexpr int BeforePlayModes = 1;
    {
        UlvoDatabase db;
        QCOMPARE(db.open(path), UlvoDatabase::Opened);
        QVERIFY(UlvoSchema::migrate(db, BeforePlayModes));
        // Version 1 has no columns for the play mode, so none are given, and the values checked at
        // the end come from the migration. B is stored before A, so sorting by title would show.
        QVERIFY2(db.exec("INSERT INTO playlists(id, name, published_id, source_uuid, created)"
                         " VALUES(1, 'Old', 'p-old', 'UlvoTrackerSource', 1);"
                         "INSERT INTO playlist_items(playlist_id, position, uri, title, duration,"
                         " item_uuid) VALUES(1, 0, 'file:///music/b.ogg', 'B', 1, 'u-b'),"
                         " (1, 1, 'file:///music/a.ogg', 'A', 2, 'u-a')"),
                 qPrintable(db.lastError()));
    }
    UlvoMediaStore store;
    QVERIFY2(store.open(path), qPrintable(store.lastError()));
    QCOMPARE(store.database().userVersion(), UlvoSchema::currentVersion());
    bool ok = false;
    const QVector<UlvoStoredPlaylist> stored = store.publishedPlaylists(&ok);
    QVERIFY(ok);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored.at(0).items.size(), 2);
    QCOMPARE(stored.at(0).items.at(0).title, QStringLiteral("B"));
    QVERIFY(!stored.at(0).shuffled);
    QCOMPARE(stored.at(0).repeat, 1);
}

void TestStore::markPlayedCountsAndFindsOnlyKnownSongs()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("media.db"));
    QString error;
    // This test changes play counts, so it builds a fixture of its own instead of touching the
    // shared one.
    QVERIFY2(StoreFixture::build(path, Now, &error), qPrintable(error));
    UlvoMediaStore store;
    QVERIFY(store.open(path));
    QVERIFY(!store.markPlayed(QStringLiteral("file:///nowhere.ogg")));
    // The same file named by path and by URL is one song.
    const QString uri = StoreFixture::songUri(QStringLiteral("Money, Money, Money"));
    QVERIFY(store.markPlayed(uri, Now));
    // A plain path this time. It is one second later than the play before, and the song must
    // afterwards lead the list of last played.
    QVERIFY(store.markPlayed(QUrl(uri).toLocalFile(), Now + 1));
    QCOMPARE(column(store, request(4)).first(), QStringLiteral("Money, Money, Money"));
    QVERIFY(!column(store, request(7)).contains(QStringLiteral("Money, Money, Money")));
    const QStringList most = column(store, request(5));
    // The song had no plays before, and the two calls above must both count for it. They bring it
    // directly behind "Come Together" in the order by play count.
    QCOMPARE(most.indexOf(QStringLiteral("Money, Money, Money")),
             most.indexOf(QStringLiteral("Come Together")) + 1);

    // The same through the process's play-count writer, which never blocks.
    qputenv("ULVO_STORE", path.toUtf8());
    UlvoPlayCounts::markPlayed(StoreFixture::songUri(QStringLiteral("Untitled Demo")));
    // An unknown file between the calls must not keep the play before it from being counted.
    UlvoPlayCounts::markPlayed(QStringLiteral("file:///not/indexed.ogg"));
    // The writer works in the background, so without waiting here the query below could run before
    // the play has been stored.
    UlvoPlayCounts::flush();
    QVERIFY(!column(store, request(7)).contains(QStringLiteral("Untitled Demo")));
}

// The moc file is included after this because the Q_OBJECT class is declared in a source file and
// not in a header.
ULVO_TEST_MAIN(TestStore)
#include "tst_store_media_store.moc"
