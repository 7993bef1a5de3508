/*
 * Runs the tracker source plug-in against a media database built in a temporary directory and
 * checks what it answers. The set-up fills the store, loads the plug-in through the registry and
 * keeps the announced source for the tests. Browse levels, item details and properties arrive
 * later through signals or slots, so the helpers send a request, run the event loop until an
 * answer or a timeout, and hand back a plain value to compare. The clean-up unloads the plug-in
 * while one browse level is still alive.
 */
#include "LogCapture.h"
#include "MediaFixtures.h"
#include "MediaPictures.h"
#include "StoreFixture.h"
#include "TestEnvironment.h"

#include "UlvoBrowseModel.h"
#include "UlvoMediaStore.h"
#include "UlvoRegistry.h"
#include "UlvoSource.h"
#include "UlvoTransaction_p.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <memory>

namespace {

// Upper limit in milliseconds for each wait; a wait ends as soon as its condition holds, so a
// large value costs time only when a test fails.
constexpr int Timeout = 30000;

// The order matters: answersTheKeysThatMakeSense() asks in this order and compares the accepted
// keys as an ordered list.
const QStringList Keys = { "signIn",       "signedIn",        "deviceType",
                           "manufacturer", "manufacturerURL", "modelDescription",
                           "modelName",    "modelNumber",     "modelURL",
                           "serialNumber", "presentationURL", "universalProductCode",
                           "iconURL",      "supportQuery" };

} // namespace

// Receives property answers the way the GUI's source controller does.
class PropertyReceiver : public QObject
{
    Q_OBJECT
public:
    // A list rather than a single value, so that ask() can notice a second answer.
    QList<QPair<QString, QVariant>> answers;

private slots:
    // Called by its signature as text, so the name and parameter types must stay in step with the
    // string in ask().
    void sourcePropertyCallback(QString& key, QVariant& value)
    {
        answers.append({ key, value });
    }
};

// Receives item details the way the GUI's source controller does.
class DetailsReceiver : public QObject
{
    Q_OBJECT
public:
    // Filled in step with details: the same index in both lists belongs to one answer.
    QStringList ids;
    QList<QVariantMap> details;

private slots:
    void browseItemDetails(QString itemId, QVariantMap answer)
    {
        ids << itemId;
        details << answer;
    }
};

// Qt Test runs the private slots in declaration order, with initTestCase() first and
// cleanupTestCase() last. A slot ending in _data supplies the rows for the slot of the same name
// without that ending.
class TestTrackerSource : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void announcedWithAReadableName();
    void answersTheKeysThatMakeSense();
    void signInFlag();
    void refusesOtherSettings();
    void browsesTheIndexTree_data();
    void browsesTheIndexTree();
    void itemDetails_data();
    void itemDetails();

private:
    // Sets accepted to whether the source took the request. A request that was taken but answered
    // wrongly gives a text starting with '<', which callers can tell from a real value.
    QVariant ask(const QString& key, bool* accepted);
    // The level under `path` (container names from the top, by their text),
    // once complete; null when a name is not found.
    std::unique_ptr<UlvoBrowseModel> levelAt(const QStringList& path);
    // On failure the map holds one key naming the problem, so the comparisons in itemDetails()
    // fail instead of the test hanging.
    QVariantMap details(const QString& itemId);
    bool addPicturedSongs(QString* error);

    UlvoRegistry* m_registry = nullptr;
    // Set once the plug-in has announced its source, and not used after the plug-in is unloaded.
    UlvoSource* m_source = nullptr;
    // The path as the registry lists it; loading and unloading both take it.
    QString m_plugin;
    // Holds the database and the generated media; the directory is deleted together with the test
    // object.
    QTemporaryDir m_dir;
};

void TestTrackerSource::initTestCase()
{
    const QString store = m_dir.filePath(QStringLiteral("media.db"));
    // Must come before addPicturedSongs() opens the default store and before the plug-in is
    // loaded, so that both work on the temporary database.
    qputenv("ULVO_STORE", store.toUtf8());
    QString error;
    QVERIFY2(StoreFixture::build(store, QDateTime::currentSecsSinceEpoch(), &error),
             qPrintable(error));
    // Without generated media the Painter songs are absent; browsesTheIndexTree() then drops their
    // rows and itemDetails() skips them.
    if (MediaFixtures::available())
        QVERIFY2(addPicturedSongs(&error), qPrintable(error));
    m_registry = UlvoRegistry::instance();
    for (const QString& plugin : m_registry->availablePlugins()) {
        // The leading slash makes the whole file name match, not just the end of a longer one.
        if (plugin.endsWith(QLatin1String("/libulvo-tracker-source.so")))
            m_plugin = plugin;
    }
    QVERIFY2(!m_plugin.isEmpty(), qPrintable(m_registry->availablePlugins().join(' ')));
    QSignalSpy added(m_registry, &UlvoRegistry::sourceAdded);
    QVERIFY(m_registry->loadPlugin(m_plugin));
    // Polled with the event loop running, because the source may be registered only after
    // loadPlugin() has returned.
    QTRY_VERIFY_WITH_TIMEOUT(m_registry->source(QStringLiteral("UlvoTrackerSource")), Timeout);
    m_source = m_registry->source(QStringLiteral("UlvoTrackerSource"));
}

// A level outlives the plug-in that made it: the program may still show it.
void TestTrackerSource::cleanupTestCase()
{
    // Fetched before the unload, while the source can still be asked.
    std::unique_ptr<UlvoBrowseModel> level = levelAt({ QStringLiteral("Artists") });
    QVERIFY(level);
    QSignalSpy removed(m_registry, &UlvoRegistry::sourceRemoved);
    QVERIFY(m_registry->unloadPlugin(m_plugin));
    QTRY_COMPARE_WITH_TIMEOUT(removed.count(), 1, Timeout);
    QCOMPARE(removed.first().first().toString(), QStringLiteral("UlvoTrackerSource"));
    QTRY_VERIFY_WITH_TIMEOUT(m_registry->loadedPlugins().isEmpty(), Timeout);
    // What the unload left to delete or deliver goes first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The call above names the DeferredDelete type because a general call like this one may leave
    // such events in the queue.
    QCoreApplication::sendPostedEvents();
    // Row 0 is the way up, so the first artist is in row 1. Reading it now shows that the level
    // still has its data without the plug-in.
    QCOMPARE(level->index(1, UlvoBrowseModel::TextColumn).data().toString(),
             QStringLiteral("ABBA"));
    QCOMPARE(level->itemId(0), QStringLiteral(".."));
    // Destroying the level after the unload is part of the test too.
    level.reset();
}

// Two songs of real files: one with a picture in its tags, one with a cover
// file beside it, on an album of their own.
bool TestTrackerSource::addPicturedSongs(QString* error)
{
    MediaFixtures media(m_dir.filePath(QStringLiteral("pictured")));
    if (!media.audio(QStringLiteral("tagged.ogg"), { "Tagged", "Painter", "Canvas", {}, 1 })
        || !media.audio(QStringLiteral("covered/plain.ogg"),
                        { "Plain", "Painter", "Canvas", {}, 2 })) {
        *error = media.lastError();
        return false;
    }
    // The picture goes in before the song is stored, because embedding changes the size and time
    // that the stamp below records.
    if (!MediaPictures::embed(media.path(QStringLiteral("tagged.ogg")), MediaPictures::png(Qt::red),
                              error)
        || !MediaPictures::writeFile(media.path(QStringLiteral("covered/cover.png")),
                                     MediaPictures::png(Qt::blue), error))
        return false;
    UlvoMediaStore store;
    if (!store.open(UlvoMediaStore::defaultPath())) {
        *error = store.lastError();
        return false;
    }
    // Both songs go in under one transaction, and the commit is reached only when each was stored.
    UlvoTransaction transaction(store.database());
    for (const char* name : { "tagged.ogg", "covered/plain.ogg" }) {
        const QString path = media.path(QLatin1String(name));
        UlvoSongRecord song;
        song.uri = path;
        // The base name drops directory and suffix: "covered/plain.ogg" gives "plain", hence the
        // title "Plain" and track 2.
        song.title = QFileInfo(path).baseName() == QLatin1String("tagged") ? "Tagged" : "Plain";
        song.artist = QStringLiteral("Painter");
        song.album = QStringLiteral("Canvas");
        song.track = song.title == QLatin1String("Tagged") ? 1 : 2;
        // For a picture in the tags the art address is the song file itself; otherwise it is the
        // cover file.
        song.artUri = song.title == QLatin1String("Tagged")
            ? path
            : media.path(QStringLiteral("covered/cover.png"));
        song.stamp = { QFileInfo(path).lastModified().toMSecsSinceEpoch(), QFileInfo(path).size() };
        if (!store.putSong(song)) {
            *error = store.lastError();
            return false;
        }
    }
    if (!transaction.commit()) {
        *error = store.lastError();
        return false;
    }
    return true;
}

// Opens one level per round, starting with the empty id for the top. For { "Artists", "ABBA" }
// round 0 finds the id of "Artists", round 1 opens it and finds "ABBA", and round 2 opens that and
// returns it.
std::unique_ptr<UlvoBrowseModel> TestTrackerSource::levelAt(const QStringList& path)
{
    QString containerId;
    for (int depth = 0;; ++depth) {
        std::unique_ptr<UlvoBrowseModel> level(m_source->browse(containerId));
        // The spies can be attached only after browse() has returned, so a level that completed
        // inside that call would go unnoticed and the wait would run out.
        QSignalSpy completed(level.get(), &UlvoBrowseModel::completed);
        QSignalSpy failed(level.get(), &UlvoBrowseModel::error);
        if (!QTest::qWaitFor([&] { return !completed.isEmpty() || !failed.isEmpty(); }, Timeout))
            return nullptr;
        // Tested after the wait, so the returned level has its rows, and before the search, so
        // path.at(depth) stays in range.
        if (depth == path.size())
            return level;
        // Without this a name that is not found would leave the old id in place, and the same
        // level would be opened again.
        containerId.clear();
        for (int row = 0; row < level->rowCount(); ++row) {
            // When several rows share a text, the last one wins.
            if (level->index(row, UlvoBrowseModel::TextColumn).data() == path.at(depth))
                containerId = level->itemId(row);
        }
        if (containerId.isEmpty())
            return nullptr;
    }
}

QVariantMap TestTrackerSource::details(const QString& itemId)
{
    DetailsReceiver receiver;
    // The leading 1 is what Qt's SLOT() macro puts before a slot's signature.
    if (!m_source->requestItemDetails(itemId, &receiver,
                                      "1browseItemDetails(QString, QVariantMap)"))
        return { { QStringLiteral("refused"), true } };
    // The event loop has not run yet, so an answer here came from inside the request.
    if (!receiver.ids.isEmpty())
        return { { QStringLiteral("answered at once"), true } };
    if (!QTest::qWaitFor([&receiver] { return !receiver.ids.isEmpty(); }, Timeout))
        return { { QStringLiteral("no answer"), true } };
    // Comparing the whole list catches a wrong id as well as a repeated answer.
    if (receiver.ids != QStringList{ itemId })
        return { { QStringLiteral("wrong id"), receiver.ids } };
    return receiver.details.first();
}

// Rows as "text" for containers and "text*" for playable items, by level.
void TestTrackerSource::browsesTheIndexTree_data()
{
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("firstItemId");

    // Even the top level starts with a ".." row.
    QTest::newRow("top") << QStringList()
                         << QStringList{ "..", "Artists", "Albums", "Playlists", "Videos" }
                         << "artists";
    QTest::newRow("artists") << QStringList{ "Artists" }
                             << QStringList{ "..", "ABBA", "Beatles", "Painter", "Unknown artist" }
                             << "artist:";
    QTest::newRow("an artist's albums")
        << QStringList{ "Artists", "ABBA" } << QStringList{ "..", "Arrival" } << "album:";
    // Not alphabetical: "Money, Money, Money" has to come before "Dancing Queen".
    QTest::newRow("an album's songs")
        << QStringList{ "Artists", "ABBA", "Arrival" }
        << QStringList{ "..", "Money, Money, Money*", "Dancing Queen*" } << "song:";
    // Two albums without a name stay two rows; they are not merged by their text.
    QTest::newRow("albums") << QStringList{ "Albums" }
                            << QStringList{ "..",     "Abbey Road",    "Arrival",
                                            "Canvas", "Unknown album", "Unknown album" }
                            << "album:";
    QTest::newRow("a playlist's entries")
        << QStringList{ "Playlists", "Road Trip" }
        << QStringList{ "..", "Come Together*", "Radio*", "Dancing Queen*" } << "song:";
    QTest::newRow("videos") << QStringList{ "Videos" }
                            << QStringList{ "..", "A.webm*", "b.webm*", "c.webm*" } << "video:";
}

void TestTrackerSource::browsesTheIndexTree()
{
    QFETCH(QStringList, path);
    QFETCH(QStringList, rows);
    QFETCH(QString, firstItemId);
    // The comma joins both removals under the one condition. On the top level path is empty, and
    // value(0) then gives an empty string where at(0) would be out of range.
    if (!MediaFixtures::available() && path.value(0) != QLatin1String("Videos"))
        rows.removeAll(QStringLiteral("Painter")), rows.removeAll(QStringLiteral("Canvas"));
    std::unique_ptr<UlvoBrowseModel> level = levelAt(path);
    QVERIFY(level);
    // Checks the model's own consistency while it exists and reports violations as test failures.
    QAbstractItemModelTester tester(level.get(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList shown;
    for (int row = 0; row < level->rowCount(); ++row) {
        shown << level->index(row, UlvoBrowseModel::TextColumn).data().toString()
                + (level->isContainer(row) ? QString() : QStringLiteral("*"));
    }
    QCOMPARE(shown, rows);
    QCOMPARE(level->itemId(0), QStringLiteral(".."));
    QVERIFY(level->isContainer(0));
    // The first real item is in row 1; a level holding only ".." falls back to row 0.
    QVERIFY2(level->itemId(level->rowCount() > 1 ? 1 : 0).startsWith(firstItemId),
             qPrintable(level->itemId(1)));
    // Row 2 is "Radio", a stream whose id is built from its address.
    if (path == QStringList{ "Playlists", "Road Trip" })
        QCOMPARE(level->itemId(2), QStringLiteral("uri:") + StoreFixture::StreamUri);
}

// A picture's bytes as the address the source gave reads them.
QByteArray pictureAt(const QString& address)
{
    // No address gives no bytes, which is what rows without a picture expect. An unreadable file
    // gives the same, so a row that does expect a picture fails.
    if (address.isEmpty())
        return QByteArray();
    QFile file(QUrl(address).toLocalFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestTrackerSource::itemDetails_data()
{
    QTest::addColumn<QStringList>("path");
    // Counted with the ".." row as 0: in "Arrival" row 2 is "Dancing Queen".
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("artist");
    QTest::addColumn<int>("picture"); // 0 none, 1 red (in tags), 2 blue (cover file)

    QTest::newRow("song") << QStringList{ "Artists", "ABBA", "Arrival" } << 2 << "Dancing Queen"
                          << "ABBA" << 0;
    QTest::newRow("picture in the tags")
        << QStringList{ "Artists", "Painter", "Canvas" } << 1 << "Tagged"
        << "Painter" << 1;
    QTest::newRow("picture beside the file")
        << QStringList{ "Artists", "Painter", "Canvas" } << 2 << "Plain"
        << "Painter" << 2;
    // Row 3 is "Canvas", after "..", "Abbey Road" and "Arrival". Its track 1 is the song with the
    // red picture in its tags.
    QTest::newRow("album: its first song's") << QStringList{ "Albums" } << 3 << "Canvas"
                                             << "Painter" << 1;
    QTest::newRow("artist") << QStringList{ "Artists" } << 3 << "Painter" << QString() << 1;
    QTest::newRow("a fixed container") << QStringList() << 1 << "Artists" << QString() << 0;
    QTest::newRow("the way up") << QStringList() << 0 << ".." << QString() << 0;
    // The level shows this row as "c.webm", while the details carry the title "Test Card".
    QTest::newRow("video") << QStringList{ "Videos" } << 3 << "Test Card" << QString() << 0;
    // Title and artist are expected to be empty; itemDetails() checks the stream's address
    // instead.
    QTest::newRow("stream in a playlist")
        << QStringList{ "Playlists", "Road Trip" } << 2 << QString() << QString() << 0;
}

void TestTrackerSource::itemDetails()
{
    QFETCH(QStringList, path);
    QFETCH(int, row);
    QFETCH(QString, title);
    QFETCH(QString, artist);
    QFETCH(int, picture);
    if (!MediaFixtures::available() && (picture > 0 || path.contains(QStringLiteral("Painter"))))
        QSKIP("no generated media");
    std::unique_ptr<UlvoBrowseModel> level = levelAt(path);
    QVERIFY(level);
    const QVariantMap answer = details(level->itemId(row));
    // A key missing from the map reads as an empty string, so the empty expectations also cover
    // absent keys.
    QCOMPARE(answer.value(QStringLiteral("title")).toString(), title);
    QCOMPARE(answer.value(QStringLiteral("artist")).toString(), artist);
    const QString thumbnail = answer.value(QStringLiteral("thumbnail")).toString();
    const QByteArray expected = picture == 1 ? MediaPictures::png(Qt::red)
        : picture == 2                       ? MediaPictures::png(Qt::blue)
                                             : QByteArray();
    // Compares contents, not addresses, so it holds for a cached picture and for a cover file
    // alike.
    QCOMPARE(pictureAt(thumbnail), expected);
    if (picture == 1) // taken out of the tags into the private cache
        QVERIFY2(QFileInfo(QUrl(thumbnail).toLocalFile()).absolutePath().endsWith("/ulvo/art"),
                 qPrintable(thumbnail));
    if (title == QLatin1String("Dancing Queen")) {
        QCOMPARE(answer.value(QStringLiteral("duration")).toInt(), 230);
        QCOMPARE(answer.value(QStringLiteral("uri")).toString(),
                 StoreFixture::songUri(QStringLiteral("Dancing Queen")));
        QCOMPARE(answer.value(QStringLiteral("playCount")).toInt(), 5);
        QVERIFY(answer.contains(QStringLiteral("lastPlayed")));
    }
    if (path == QStringList{ "Playlists", "Road Trip" })
        QCOMPARE(answer.value(QStringLiteral("uri")).toString(), QString(StoreFixture::StreamUri));
    // A request without a receiver and slot has to be refused.
    QVERIFY(!m_source->requestItemDetails(QStringLiteral("song:1"), nullptr, nullptr));
}

QVariant TestTrackerSource::ask(const QString& key, bool* accepted)
{
    PropertyReceiver receiver;
    *accepted = m_source->requestSourceProperty(key, &receiver,
                                                "1sourcePropertyCallback(QString&, QVariant&)");
    if (!*accepted)
        return QVariant();
    if (!receiver.answers.isEmpty()) // answers come later, never inside the request
        return QStringLiteral("<answered at once>");
    if (!QTest::qWaitFor([&receiver] { return !receiver.answers.isEmpty(); }, Timeout))
        return QStringLiteral("<no answer>");
    // Exactly one answer is accepted, and it must carry the key that was asked for.
    if (receiver.answers.size() != 1 || receiver.answers.first().first != key)
        return QStringLiteral("<wrong key>");
    return receiver.answers.first().second;
}

void TestTrackerSource::announcedWithAReadableName()
{
    QVERIFY(m_source);
    QCOMPARE(m_source->uuid(), QStringLiteral("UlvoTrackerSource"));
    QVERIFY(!m_source->name().isEmpty());
    QVERIFY(m_source->name() != m_source->uuid());
}

void TestTrackerSource::answersTheKeysThatMakeSense()
{
    // Created before the first request, so that connection warnings from all of them are captured
    // for the check at the end.
    LogCapture log;
    QStringList answered;
    for (const QString& key : Keys) {
        bool accepted = false;
        const QVariant value = ask(key, &accepted);
        // A refused key is not an error here; it is just missing from the list compared below.
        if (!accepted)
            continue;
        QVERIFY2(value.isValid() && !value.toString().startsWith('<'), qPrintable(key));
        answered << key;
    }
    // Of the 14 keys 8 are answered. Among those refused is "signIn", which can be set but not
    // read.
    QCOMPARE(answered,
             (QStringList{ "signedIn", "deviceType", "manufacturer", "modelDescription",
                           "modelName", "modelNumber", "presentationURL", "supportQuery" }));
    bool accepted = false;
    QCOMPARE(ask(QStringLiteral("supportQuery"), &accepted).toString(), QStringLiteral("true"));
    QVERIFY(ask(QStringLiteral("presentationURL"), &accepted).toString().endsWith("media.db"));
    QVERIFY(!m_source->requestSourceProperty(QStringLiteral("noSuchKey"), nullptr, nullptr));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestTrackerSource::signInFlag()
{
    bool accepted = false;
    QCOMPARE(ask(QStringLiteral("signedIn"), &accepted).toBool(), true);
    // The flag is written as "signIn" and read back as "signedIn".
    QVERIFY(m_source->setSourceProperty(QStringLiteral("signIn"), false));
    QCOMPARE(ask(QStringLiteral("signedIn"), &accepted).toBool(), false);
    // Also puts the shared source back to signed in for the tests that follow.
    QVERIFY(m_source->setSourceProperty(QStringLiteral("signIn"), true));
    QCOMPARE(ask(QStringLiteral("signedIn"), &accepted).toBool(), true);
}

void TestTrackerSource::refusesOtherSettings()
{
    QVERIFY(!m_source->setSourceProperty(QStringLiteral("deviceType"), QStringLiteral("x")));
    bool accepted = false;
    // The refused write must leave the old value in place.
    QCOMPARE(ask(QStringLiteral("deviceType"), &accepted).toString(), QStringLiteral("MediaIndex"));
}

// The moc output is included below because the Q_OBJECT classes are defined in this source file
// and not in a header.
ULVO_TEST_MAIN(TestTrackerSource)
#include "tst_store_tracker_source.moc"
