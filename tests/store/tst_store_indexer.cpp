/*
 * Tests of the media indexer, through the UlvoIndexer class and through the command line tool run
 * as a separate process. Most tests build a small library of generated files in a temporary
 * folder, index it into a store file beside it, then compare the run's report with what queries
 * read back from that store. The free helpers carry that path: index() makes a run, rows() and
 * songColumn() reopen the store and read it, runTool() starts the tool and collects its output.
 * The first two tests share one library and one store kept in members, and the second needs what
 * the first stored, so their order matters. The others make their own folders and can run alone.
 */
#include "GLibCriticalLog.h"
#include "LogCapture.h"
#include "MediaFixtures.h"
#include "MediaPictures.h"
#include "PlainUser.h"
#include "SpecialFiles.h"
#include "StoreFixture.h"
#include "TestEnvironment.h"

#include "UlvoIndexWatcher.h"
#include "UlvoIndexer.h"
#include "UlvoMediaReader_p.h"
#include "UlvoMediaStore.h"
#include "UlvoQueryCatalog.h"
#include "UlvoSchema.h"
#include "UlvoStatement.h"
#include "UlvoStoreCursor.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace {

// What a store holds after a run was cut short; false (and no count) when it
// does not open or its integrity check fails.
bool intactMediaCount(const QString& store, qint64* count)
{
    // The count is written only after both checks have passed, so a caller that starts it at 0
    // still has 0 to print when this returns false.
    UlvoMediaStore after;
    if (!after.open(store))
        return false;
    UlvoStatement check = after.database().prepare("PRAGMA integrity_check");
    if (check.step() != UlvoStatement::Row || check.text(0) != QLatin1String("ok"))
        return false;
    *count = after.mediaCount();
    return true;
}

// In milliseconds, so two minutes. It bounds waits on child processes and on signals, and is
// reached only when something hangs.
constexpr int Timeout = 120000;

// Makes one complete run with a fresh indexer, so nothing but the store file carries over from one
// call to the next. The cancel flag is passed as a pointer and has to outlive the call; null means
// the run can't be cancelled from here.
UlvoIndexReport index(const QString& store, const QStringList& folders, int threads = 0,
                      UlvoIndexer::Progress progress = UlvoIndexer::Progress(),
                      const std::atomic_bool* cancel = nullptr)
{
    UlvoIndexer indexer;
    indexer.setStorePath(store);
    indexer.setFolders(folders);
    indexer.setThreadCount(threads);
    indexer.setProgress(std::move(progress));
    indexer.setCancelFlag(cancel);
    return indexer.run();
}

// One query's rows, as the text of one column.
QStringList rows(const QString& storePath, int type, int column = 1, qint64 id = 0)
{
    UlvoMediaStore store;
    // Failures come back as a one-entry list holding the error text. The callers compare the list
    // with expected rows, so the reason shows up in the failed comparison.
    if (!store.open(storePath))
        return { store.lastError() };
    // As the tests use them, type 0 lists songs, 100 albums, 200 artists, 300 playlists, and 9 the
    // entries of the playlist given by id. Column 0 is the row's id and column 1 its name or
    // title; for songs, 2 is the URI, 3 the length in seconds and 4 the artist.
    UlvoQueryRequest request;
    request.type = type;
    request.id = id;
    request.unknownAlbum = QStringLiteral("?album");
    request.unknownArtist = QStringLiteral("?artist");
    QString error;
    auto cursor = store.openCursor(request, &error);
    // A single fetch is made, so the result holds just the rows of that one block. The largest
    // list compared here has 30 rows.
    UlvoRowBlock block;
    if (!cursor || !cursor->fetch(0, &block))
        return { error };
    QStringList texts;
    for (int row = 0; row < block.rowCount(); ++row)
        texts << block.value(row, column).toString();
    return texts;
}

// A song's columns as the index holds them, by its file's path.
QString songColumn(const QString& storePath, const char* column, const QString& path)
{
    UlvoMediaStore store;
    if (!store.open(storePath))
        return store.lastError();
    // A column name can't be a bound parameter in SQL, so it is joined into the text; callers pass
    // literals. The path is bound, after being turned into the URI form the songs table is keyed
    // by.
    const QByteArray sql = QByteArray("SELECT ") + column + " FROM songs WHERE uri = ?1";
    UlvoStatement statement = store.database().prepare(sql.constData());
    statement.bind(1, UlvoMediaStore::canonicalUri(path));
    // The marker keeps a song that has no row apart from a song whose column is empty, which is a
    // valid answer for art_uri.
    return statement.step() == UlvoStatement::Row ? statement.text(0) : QStringLiteral("<no song>");
}

// Runs ulvo-index; its exit code.
int runTool(const QStringList& args, QString* out, QString* err)
{
    QProcess process;
    process.start(QStringLiteral(ULVO_INDEX_TOOL), args);
    // A tool that hangs is killed after the timeout. The second wait then lets the killed process
    // end, so that its output and exit code can be read; after a normal end it returns at once.
    if (!process.waitForFinished(Timeout))
        process.kill();
    process.waitForFinished();
    *out = QString::fromLocal8Bit(process.readAllStandardOutput());
    *err = QString::fromLocal8Bit(process.readAllStandardError());
    return process.exitCode();
}

// What lies at the store's path before the tool runs: nothing, 8192 letters "g" (which lack the
// header an SQLite file starts with), a database with damage in it, or a sound store whose
// permissions are all taken away.
enum StoreFile { NoStore, NotADatabase, DamagedDatabase, UnreadableFile };

// Puts the chosen kind of file at the path and returns an empty string, or the reason it could
// not. The bytes receive the file's content, for the test to compare with later; they are left
// alone for NoStore, where there is nothing to compare.
QString placeStore(StoreFile kind, const QString& path, QByteArray* bytes)
{
    if (kind == NoStore)
        return QString();
    if (kind == DamagedDatabase) {
        *bytes = StoreFixture::damagedDatabase(path);
        return bytes->isEmpty() ? QStringLiteral("no damaged database made") : QString();
    }
    if (kind == UnreadableFile) {
        QString error;
        if (!StoreFixture::build(path, QDateTime::currentSecsSinceEpoch(), &error))
            return error;
        // The content has to be read before the permissions go, since an ordinary user can't open
        // the file afterwards.
        QFile file(path);
        *bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        file.close();
        return QFile::setPermissions(path, QFile::Permissions()) ? QString()
                                                                 : QStringLiteral("chmod");
    }
    *bytes = QByteArray(8192, 'g');
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(*bytes) == bytes->size()
        ? QString()
        : file.errorString();
}

// Writes a PLS playlist numbered from 1: one path gives NumberOfEntries=1, File1= with the path,
// and Title1=Entry 1. The path is filled in by the last arg() call, so a percent sign within it is
// not taken for a placeholder.
QString plsFor(const QStringList& paths)
{
    QString text = QStringLiteral("[playlist]\nNumberOfEntries=%1\n").arg(paths.size());
    for (int i = 0; i < paths.size(); ++i)
        text += QStringLiteral("File%1=%2\nTitle%1=Entry %1\n").arg(i + 1).arg(paths.at(i));
    return text + QStringLiteral("Version=2\n");
}

} // namespace

// Lets StoreFile be used as a test data column and fetched back. The macro has to stand at global
// scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(StoreFile)

class TestIndexer : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs these slots in the order they are declared, and calls a slot ending in _data to
    // fill the table of the test it is named after. The incremental test must stay after the first
    // indexing test, whose store it starts from.
    void initTestCase();
    void indexesTagsDurationsVideosAndPlaylists();
    void reindexesOnlyChangesAndDropsVanishedFiles();
    void mp3Durations_data();
    void mp3Durations();
    void badInput_data();
    void badInput();
    void folderVanishingDuringIndexing();
    void interruptedRunKeepsWhatItCommitted();
    void ctrlCStopsTheToolAndKeepsWhatItStored();
    void eachFileIsFoundOnce();
    void nothingToDoIsReported();
    void unreadableFoldersAndNamesAreNamedAndKept();
    void commandLineTool();
    void commandLineAnswers_data();
    void commandLineAnswers();
    void storeTheToolCannotRead_data();
    void storeTheToolCannotRead();
    void playlistFilesAsPeopleWriteThem_data();
    void playlistFilesAsPeopleWriteThem();
    void specialPlaylistFilesAreRefused_data();
    void specialPlaylistFilesAreRefused();
    void picturesInTagsAndFolders_data();
    void picturesInTagsAndFolders();
    void storesFromBeforePicturesAreReadAgain();
    void watcherNamesWhatAnIndexingRunChanged();

private:
    MediaFixtures::Tags tags(const QString& title, const QString& artist = QString(),
                             const QString& album = QString(), int track = 0) const;

    // Deleted with its content when the test object goes, which takes the shared library and store
    // with it.
    QTemporaryDir m_dir;
    // Set by initTestCase() and used by the first two tests only. The second of them changes and
    // deletes files in the library, so a new test should not count on its content.
    QString m_library;
    QString m_store;
};

MediaFixtures::Tags TestIndexer::tags(const QString& title, const QString& artist,
                                      const QString& album, int track) const
{
    MediaFixtures::Tags t;
    t.title = title;
    t.artist = artist;
    t.album = album;
    t.track = track;
    return t;
}

void TestIndexer::initTestCase()
{
    QString why;
    // A skip in initTestCase() skips the whole test class, so a machine that can't generate media
    // reports a skip and not a row of failures.
    if (!MediaFixtures::available(&why))
        QSKIP(qPrintable(why));
    m_library = m_dir.filePath(QStringLiteral("library"));
    m_store = m_dir.filePath(QStringLiteral("media.db"));
    MediaFixtures media(m_library);
    // The library comes to six files: three songs, one video and two playlists. The last argument
    // is the length in seconds, one second when left out, and the tests check those lengths.
    QVERIFY2(media.audio("Album One/01 first.ogg", tags("First Song", "Band", "Album One", 1), 2),
             qPrintable(media.lastError()));
    QVERIFY2(media.audio("Album One/02 second.flac", tags("Second", "Band", "Album One", 2)),
             qPrintable(media.lastError()));
    QVERIFY2(media.audio("Other/loose.mp3", tags("Loose", "Solo", "Other Album"), 2),
             qPrintable(media.lastError()));
    QVERIFY2(media.video("video clip.webm"), qPrintable(media.lastError()));
    // One entry is relative to the playlist's folder and exists, the other doesn't. The second is
    // there to produce the single note the first test expects.
    QVERIFY(media.bytes("list.m3u", "#EXTM3U\nAlbum One/01 first.ogg\nmissing.ogg\n"));
    // This playlist names its song by absolute path, where the M3U above uses a relative one, so
    // both ways of finding an entry are covered.
    QVERIFY(media.bytes("radio.pls", plsFor({ media.path("Other/loose.mp3") }).toUtf8()));
}

void TestIndexer::indexesTagsDurationsVideosAndPlaylists()
{
    const UlvoIndexReport report = index(m_store, { m_library });
    // A playlist entry whose file is missing does not make the playlist unreadable. It turns up in
    // the notes instead, checked below.
    QVERIFY2(report.unreadable.isEmpty(), qPrintable(report.unreadable.join('\n')));
    QCOMPARE(report.found, 6);
    QCOMPARE(report.added, 6);
    QCOMPARE(report.songs, 3);
    QCOMPARE(report.videos, 1);
    QCOMPARE(report.playlists, 2);
    QVERIFY(report.anythingDone());
    QCOMPARE(report.notes.size(), 1);
    QVERIFY2(report.notes.first().contains(QLatin1String("missing.ogg")),
             qPrintable(report.notes.first()));

    // Songs come back by title, and the next two comparisons rely on the same order: First Song is
    // 2 seconds by Band, Loose 2 seconds by Solo, Second 1 second by Band.
    QCOMPARE(rows(m_store, 0), (QStringList{ "First Song", "Loose", "Second" }));
    QCOMPARE(rows(m_store, 0, 3), (QStringList{ "2", "2", "1" }));
    QCOMPARE(rows(m_store, 0, 4), (QStringList{ "Band", "Solo", "Band" }));
    QCOMPARE(rows(m_store, 100), (QStringList{ "Album One", "Other Album" }));
    QCOMPARE(rows(m_store, 200), (QStringList{ "Band", "Solo" }));
    QCOMPARE(rows(m_store, 300), (QStringList{ "list", "radio" }));
    // Column 0 gives the ids that type 9 takes. The comparison above has already proved there are
    // two rows, so at(0) and at(1) are within range.
    const QStringList playlistIds = rows(m_store, 300, 0);
    QCOMPARE(rows(m_store, 9, 1, playlistIds.at(0).toLongLong()), QStringList{ "First Song" });
    QCOMPARE(rows(m_store, 9, 1, playlistIds.at(1).toLongLong()), QStringList{ "Loose" });
    UlvoMediaStore store;
    QVERIFY(store.open(m_store));
    // Three songs and one video; playlists are not part of this count.
    QCOMPARE(store.mediaCount(), qint64(4));
}

void TestIndexer::reindexesOnlyChangesAndDropsVanishedFiles()
{
    // Starts from the store the previous test filled, with no file touched in between, so all six
    // files are recognised and none is read again.
    UlvoIndexReport report = index(m_store, { m_library });
    QCOMPARE(report.unchanged, 6);
    QCOMPARE(report.read(), 0);
    QCOMPARE(report.removed, 0);
    // A run that finds everything up to date still counts as having done its work.
    QVERIFY(report.anythingDone());

    MediaFixtures media(m_library);
    // The same file is written anew with another title and two seconds in place of one. With the
    // two removals below, the six files split into one updated, two removed and three unchanged:
    // the first song, the video and list.m3u.
    QVERIFY(
        media.audio("Album One/02 second.flac", tags("Second Take", "Band", "Album One", 2), 2));
    QVERIFY(QFile::remove(media.path("Other/loose.mp3")));
    QVERIFY(QFile::remove(media.path("radio.pls")));
    report = index(m_store, { m_library });
    QCOMPARE(report.updated, 1);
    QCOMPARE(report.removed, 2);
    QCOMPARE(report.unchanged, 3);
    QCOMPARE(rows(m_store, 0), (QStringList{ "First Song", "Second Take" }));
    QCOMPARE(rows(m_store, 200), QStringList{ "Band" }); // the orphaned artist went too
    QCOMPARE(rows(m_store, 100), QStringList{ "Album One" });
    QCOMPARE(rows(m_store, 300), QStringList{ "list" });
    // The vanished playlist's items went with it.
    UlvoMediaStore store;
    QVERIFY(store.open(m_store));
    UlvoStatement orphans = store.database().prepare(
        "SELECT COUNT(*) FROM playlist_items WHERE playlist_id NOT IN (SELECT id FROM playlists)");
    // COUNT(*) gives one row even when nothing matches, so anything but a row here means the query
    // itself failed.
    QCOMPARE(orphans.step(), UlvoStatement::Row);
    QCOMPARE(orphans.integer(0), 0);
}

// The first two files do not say how many frames they hold. The
// variable-rate ones start with a frame at several times the rate of the
// rest, so a length guessed from the first frame is seconds short, and a
// decoder's guess depends on how far it had parsed when asked.
void TestIndexer::mp3Durations_data()
{
    QTest::addColumn<int>("kind"); // 0 constant, 1 variable, 2 variable with a Xing header
    QTest::newRow("constant bit rate") << 0;
    QTest::newRow("variable bit rate, no frame count") << 1;
    QTest::newRow("variable bit rate, Xing frame count") << 2;
}

void TestIndexer::mp3Durations()
{
    QFETCH(int, kind);
    constexpr int Seconds = 10;
    QTemporaryDir dir;
    MediaFixtures media(dir.filePath(QStringLiteral("in")));
    const MediaFixtures::Tags t = tags(QStringLiteral("Long"));
    // The three files differ in how the audio is coded and in whether a frame count is stored;
    // tags and intended length are the same.
    const bool made = kind == 0 ? media.audio("long.mp3", t, Seconds)
        : kind == 1             ? media.vbrMp3WithoutFrameCount("long.mp3", t, Seconds)
                                : media.vbrMp3WithFrameCount("long.mp3", t, Seconds);
    QVERIFY2(made, qPrintable(media.lastError()));
    const QString store = dir.filePath(QStringLiteral("media.db"));
    // An empty name stands for the fixture's own folder, here and in the tests below.
    const UlvoIndexReport report = index(store, { media.path(QString()) });
    QVERIFY2(report.unreadable.isEmpty(), qPrintable(report.unreadable.join('\n')));
    // The stored length must be exactly 10 for each of the three kinds. An estimate from the first
    // frame would pass for the constant rate and fail for the variable one.
    QCOMPARE(rows(store, 0, 3), QStringList{ QString::number(Seconds) });
}

void TestIndexer::badInput_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind"); // 0 unreadable, 1 song, 2 video, 3 playlist
    QTest::addColumn<QString>("title");
    const QString longText(10000, QLatin1Char('x'));
    QTest::newRow("zero-byte file") << "empty.mp3" << 0 << QString();
    QTest::newRow("ogg cut inside its headers") << "cut.ogg" << 0 << QString();
    // Half an MP3 is still a song: the frames before the cut can be played, and the title lies
    // ahead of the cut.
    QTest::newRow("mp3 cut in half") << "half.mp3" << 1 << "Half";
    QTest::newRow("ogg named .mp3") << "really ogg.mp3" << 1 << "Wrong Extension";
    QTest::newRow("text named .ogg") << "text.ogg" << 0 << QString();
    // Kind 2 despite the audio extension: what the file holds decides whether it counts as a
    // video.
    QTest::newRow("video named .ogg") << "moving.ogg" << 2 << QString();
    QTest::newRow("10,000-character tags") << "long.ogg" << 1 << longText;
    // TagLib drops a frame it cannot decode: the file's name stands in.
    QTest::newRow("non-UTF-8 title bytes") << "bytes.mp3" << 1 << "bytes";
    // The title has nothing to do with the name here; this row is about the path surviving its way
    // into a URI and back.
    QTest::newRow("spaces, quotes, non-ASCII") << "it's \"quoted\" Åsa ünï.ogg" << 1 << "Odd";
    QTest::newRow("playlist naming missing files") << "gone.pls" << 3 << QString();
    QTest::newRow("PLS numbered from File0") << "zero.pls" << 3 << QString();
}

void TestIndexer::badInput()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QFETCH(QString, title);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("in"));
    MediaFixtures media(folder);
    bool made = false;
    if (name == QLatin1String("empty.mp3")) {
        made = media.bytes(name, QByteArray());
    } else if (name == QLatin1String("cut.ogg") || name == QLatin1String("half.mp3")) {
        // Both cut files start as whole ones of 4 seconds, made under a proper extension because
        // the name is all that tells audio() which format to write. The whole file is set aside
        // under a .tmp name while the shortened copy takes the name under test.
        const bool ogg = name.endsWith(QLatin1String(".ogg"));
        const QString whole = ogg ? QStringLiteral("whole.ogg.tmp") : QStringLiteral("w.mp3.tmp");
        made = media.audio(ogg ? "whole.ogg" : "whole.mp3", tags("Half"), 4)
            && QFile::rename(media.path(ogg ? "whole.ogg" : "whole.mp3"), media.path(whole));
        // The Ogg is cut at 3000 bytes, early enough to fall within its headers, while the MP3
        // keeps half its bytes. The whole file is removed afterwards, since the run must find
        // exactly one file.
        const int bytes = ogg ? 3000 : int(QFileInfo(media.path(whole)).size() / 2);
        made = made && media.truncated(whole, name, bytes) && QFile::remove(media.path(whole));
    } else if (name == QLatin1String("really ogg.mp3")) {
        // Made as a real Ogg file and only then renamed, so the extension and the content
        // disagree.
        made = media.audio("real.ogg", tags("Wrong Extension"))
            && QFile::rename(media.path("real.ogg"), media.path(name));
    } else if (name == QLatin1String("text.ogg")) {
        made = media.bytes(name, "just some text\n");
    } else if (name == QLatin1String("moving.ogg")) {
        made = media.video("clip.webm") && QFile::rename(media.path("clip.webm"), media.path(name));
    } else if (name == QLatin1String("long.ogg")) {
        made = media.audio(name, tags(title, title, title));
    } else if (name == QLatin1String("bytes.mp3")) {
        // Byte 0xE9 followed by a space is no valid UTF-8 sequence, and 0xFF can't occur in UTF-8
        // at all. The length is given explicitly: the literal's 12 bytes and its closing zero make
        // 13.
        made = media.mp3WithRawTitle(name, QByteArray("caf\xe9 \xff\xfe\x80 bad", 13));
    } else if (name == QLatin1String("gone.pls")) {
        // One absolute and one relative entry, neither of which exists, which gives the two notes
        // expected below.
        made = media.bytes(name, plsFor({ "/nowhere/a.ogg", "relative missing.ogg" }).toUtf8());
    } else if (name == QLatin1String("zero.pls")) {
        // Both entries are missing files, so two notes prove that the one numbered 0 was read as
        // well as the one numbered 1.
        made = media.bytes(name, "[playlist]\nFile0=/nowhere/a.ogg\nFile1=/nowhere/b.ogg\n");
    } else {
        made = media.audio(name, tags(title));
    }
    QVERIFY2(made, qPrintable(media.lastError()));

    const QString store = dir.filePath(QStringLiteral("media.db"));
    const UlvoIndexReport report = index(store, { folder });
    // A file counts as found before it is read, so this holds for the unreadable kinds too.
    QCOMPARE(report.found, 1);
    QVERIFY(report.writeError.isEmpty());
    // An unreadable file is reported by path and leaves no row to look at, so the checks on stored
    // content are passed over.
    if (kind == 0) {
        QCOMPARE(report.unreadable.size(), 1);
        QVERIFY2(report.unreadable.first().startsWith(media.path(name)),
                 qPrintable(report.unreadable.first()));
        QVERIFY(!report.anythingDone()); // the one file that needed reading failed
        return;
    }
    QVERIFY2(report.unreadable.isEmpty(), qPrintable(report.unreadable.join('\n')));
    QCOMPARE(report.songs, kind == 1 ? 1 : 0);
    QCOMPARE(report.videos, kind == 2 ? 1 : 0);
    QCOMPARE(report.playlists, kind == 3 ? 1 : 0);
    if (kind == 1) {
        const QStringList titles = rows(store, 0);
        QCOMPARE(titles.size(), 1);
        QCOMPARE(titles.first(), title);
        // The stored URI has to be the canonical one, and decoding it has to give the original
        // path back. Spaces, quotes and non-ASCII letters would show up here if they were encoded
        // wrongly in either direction.
        QCOMPARE(rows(store, 0, 2).first(), UlvoMediaStore::canonicalUri(media.path(name)));
        QCOMPARE(QUrl(rows(store, 0, 2).first()).toLocalFile(), media.path(name));
        QVERIFY(rows(store, 0, 3).first().toInt() > 0);
    }
    if (kind == 3) {
        QCOMPARE(report.notes.size(), 2);
        QCOMPARE(rows(store, 300, 4), QStringList{ "0" }); // nothing in it can play
    }
}

void TestIndexer::folderVanishingDuringIndexing()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    MediaFixtures media(root);
    // Each song's title is its own relative path, so the titles left in the store at the end tell
    // which files survived.
    for (const char* name : { "a/1.ogg", "a/2.ogg", "b/1.ogg", "b/2.ogg", "b/3.ogg" })
        QVERIFY2(media.audio(QString::fromLatin1(name), tags(QString::fromLatin1(name))),
                 qPrintable(media.lastError()));
    const QString store = dir.filePath(QStringLiteral("media.db"));
    bool removed = false;
    // The folder is deleted from within the run, on its first progress call, with a single reading
    // thread. Should the removal fail, the flag stays false and the next call tries again; the
    // check after the run makes sure it did happen.
    const UlvoIndexReport report = index(store, { root }, 1, [&](int, int) {
        if (!removed)
            removed = QDir(media.path("b")).removeRecursively();
    });
    QVERIFY(removed);
    // All five files were found although three of them went away during the run. Files that vanish
    // this way are not listed as unreadable either, and the run still counts as done.
    QCOMPARE(report.found, 5);
    QVERIFY(report.writeError.isEmpty());
    QVERIFY(report.anythingDone());
    QVERIFY2(report.unreadable.isEmpty(), qPrintable(report.unreadable.join('\n')));
    // Whatever was read before the folder went is dropped by the next run.
    const UlvoIndexReport next = index(store, { root });
    QCOMPARE(next.found, 2);
    QCOMPARE(rows(store, 0), (QStringList{ "a/1.ogg", "a/2.ogg" }));
}

// A run killed midway (SIGKILL, between or inside its transactions) leaves
// a sound store with what it had committed, and the next run reads only the
// rest; a run cancelled before its walk has seen every file drops nothing
// it did not see.
void TestIndexer::interruptedRunKeepsWhatItCommitted()
{
    constexpr int Files = 30;
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    MediaFixtures media(root);
    QVERIFY2(media.audio("00.ogg", tags("Song")), qPrintable(media.lastError()));
    // The other 29 files are copies of the first under the names 01.ogg to 29.ogg, which is
    // quicker than generating each one.
    for (int i = 1; i < Files; ++i) {
        const QString name = QStringLiteral("%1.ogg").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(QFile::copy(media.path("00.ogg"), media.path(name)));
    }
    const QString store = dir.filePath(QStringLiteral("media.db"));
    QProcess probe;
    // The probe's output goes straight to the test's own, so its messages can be seen when
    // something fails.
    probe.setProcessChannelMode(QProcess::ForwardedChannels);
    probe.start(QStringLiteral(ULVO_INDEX_PROBE), { store, root });
    QVERIFY(probe.waitForStarted(Timeout));
    // Looks into the store from this process while the probe is writing it. A store that doesn't
    // exist yet, or can't be opened at that moment, counts as 0 and is simply asked again by the
    // polling below.
    const auto stored = [&] {
        UlvoMediaStore reader;
        return QFileInfo::exists(store) && reader.open(store) ? reader.mediaCount() : 0;
    };
    QTRY_VERIFY_WITH_TIMEOUT(stored() >= 3, Timeout);
    // On Unix this sends SIGKILL, which a process can't catch, so the probe has no chance to
    // finish or roll back by its own code.
    probe.kill();
    QVERIFY(probe.waitForFinished(Timeout));
    // Ending by a signal is what QProcess calls a crash. A probe that had finished its run before
    // the kill would fail here.
    QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
    qint64 kept = 0;
    QVERIFY2(intactMediaCount(store, &kept), qPrintable(QString::number(kept)));
    // At least the three songs seen while polling must still be there, perhaps more, since the
    // probe went on until the kill. Fewer than 30 shows the run really was cut short.
    QVERIFY2(kept >= 3 && kept < Files, qPrintable(QString::number(kept)));
    QCOMPARE(rows(store, 0).size(), int(kept));

    const UlvoIndexReport rest = index(store, { root });
    // What was committed is recognised and the rest is new: with 12 songs kept, this run would
    // report 12 unchanged and 18 added.
    QCOMPARE(rest.unchanged, int(kept));
    QCOMPARE(rest.added, Files - int(kept));

    QVERIFY(QFile::remove(media.path("00.ogg")));
    // The flag is already set when the run starts, so the walk is stopped before it can establish
    // that 00.ogg is gone. The song therefore stays among the 30 rows, and the next full run is
    // the one that removes it.
    std::atomic_bool cancel(true);
    const UlvoIndexReport cancelled = index(store, { root }, 0, {}, &cancel);
    QVERIFY(cancelled.writeError.isEmpty());
    QCOMPARE(cancelled.removed, 0);
    QCOMPARE(rows(store, 0).size(), Files);
    QCOMPARE(index(store, { root }).removed, 1);
}

// Folders named twice or inside one another, and links: a linked root is
// walked, a link to a file is a file of its own, a link to a folder is not
// followed (here it would loop).
namespace {

// The state letter /proc gives a process: R running, S sleeping, T stopped,
// Z ended but not yet collected.
char processState(pid_t pid)
{
    // Gives '?' when the state can't be read, for instance because the process no longer exists;
    // callers must not take that for stopped or ended.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray line = stat.readAll();
    // The process name stands in parentheses and may hold spaces or parentheses itself, so the
    // last one is searched for. In "1234 (ulvo-index) S 1" it is at index 16, and the state letter
    // S two places on, at 18.
    const int end = line.lastIndexOf(')');
    return end > 0 && end + 2 < line.size() ? line.at(end + 2) : '?';
}

} // namespace

// Ctrl-C on ulvo-index: the run stops, stores what it read, says so and
// ends with status 130; a later run finishes the job. The tool is stopped
// (SIGSTOP) once it has made the store, before the interrupt, so the
// interrupt lands in the middle of the run; a run that ended before it could
// be stopped is tried again on a larger library.
void TestIndexer::ctrlCStopsTheToolAndKeepsWhatItStored()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    MediaFixtures media(root);
    QVERIFY2(media.audio("song.ogg", tags("Song")), qPrintable(media.lastError()));
    // link() takes the path as raw bytes, so the encoded form is prepared once for the thousands
    // of links below.
    const QByteArray original = QFile::encodeName(media.path("song.ogg"));
    const QString store = dir.filePath(QStringLiteral("media.db"));
    int files = 1;
    QProcess tool;
    bool interruptedMidway = false;
    // Up to five attempts, with 4000, 8000, 16000, 32000 and 64000 files. The loop ends with the
    // first run that was caught midway.
    for (int wanted = 4000; !interruptedMidway && wanted <= 64000; wanted *= 2) {
        // Hard links give thousands of separate names without copying any audio. The counter
        // starts at 1 for song.ogg and carries over between attempts, so only the missing names
        // are added and it equals the number of files in the folder afterwards.
        for (; files < wanted; ++files) {
            const QString name = QStringLiteral("%1.ogg").arg(files);
            QVERIFY(::link(original.constData(), QFile::encodeName(media.path(name))) == 0);
        }
        // A store left by an earlier attempt would end the wait below before the new run had
        // begun, so it goes, together with the write-ahead log and shared memory files SQLite may
        // keep next to it.
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(store + QLatin1String(suffix));
        tool.start(QStringLiteral(ULVO_INDEX_TOOL), { "--store", store, "--threads", "1", root });
        QVERIFY(tool.waitForStarted(Timeout));
        const pid_t pid = pid_t(tool.processId());
        // The appearance of the store file is the sign that the run is under way. The poll is
        // short, 200 microseconds, so that the stop follows soon after; the loop also ends if the
        // tool has ended.
        while (!QFileInfo::exists(store) && processState(pid) != 'Z')
            ::usleep(200);
        ::kill(pid, SIGSTOP);
        // A signal takes effect some time after kill() returns, so the state is asked for until it
        // reads T or Z, up to 1000 times a millisecond apart, which is about a second.
        char state = processState(pid);
        for (int i = 0; i < 1000 && state != 'T' && state != 'Z'; ++i) {
            ::usleep(1000);
            state = processState(pid);
        }
        interruptedMidway = state == 'T';
        // The interrupt is sent while the tool is stopped and stays pending until it is continued.
        // In the other order the tool could run on, and perhaps finish, before the interrupt
        // arrived.
        if (interruptedMidway) {
            ::kill(pid, SIGINT);
            ::kill(pid, SIGCONT);
        }
        // Needed whether or not the run was caught: the same QProcess object is started again by
        // the next attempt.
        QVERIFY(tool.waitForFinished(Timeout));
    }
    QVERIFY2(interruptedMidway, "every run ended before it could be interrupted");
    const QString err = QString::fromLocal8Bit(tool.readAllStandardError());
    // The tool has to catch the interrupt and exit by itself; dying of the signal would be a crash
    // exit. Status 130 is the shell convention of 128 plus the signal's number, 2 for SIGINT.
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 130);
    QVERIFY2(err.contains(QLatin1String("interrupted: what was stored so far is kept")),
             qPrintable(err));
    qint64 kept = 0;
    QVERIFY2(intactMediaCount(store, &kept), qPrintable(QString::number(kept)));
    QVERIFY2(kept < files, qPrintable(QStringLiteral("%1 of %2").arg(kept).arg(files)));
    // The later run must pick up exactly where the interrupted one ended: with 4000 files and 250
    // kept, it reports 250 unchanged and 3750 added.
    const UlvoIndexReport rest = index(store, { root });
    QVERIFY(!rest.cancelled);
    QCOMPARE(rest.unchanged, int(kept));
    QCOMPARE(rest.added, files - int(kept));
}

void TestIndexer::eachFileIsFoundOnce()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    MediaFixtures media(root);
    QVERIFY2(media.audio("sub/a.ogg", tags("A")), qPrintable(media.lastError()));
    QVERIFY(QFile::link(media.path("sub/a.ogg"), media.path("sub/alias.ogg")));
    QVERIFY(QFile::link(root, media.path("sub/loop")));
    const QString linkedRoot = dir.filePath(QStringLiteral("linked"));
    QVERIFY(QFile::link(root, linkedRoot));
    const QString store = dir.filePath(QStringLiteral("media.db"));
    // The three folders overlap: the root, a folder within it, and the root again with a trailing
    // slash. Still only two files are found, a.ogg and its link alias.ogg, and the link back to
    // the root adds nothing.
    UlvoIndexReport report = index(store, { root, root + "/sub", root + "/" });
    QCOMPARE(report.found, 2);
    QCOMPARE(report.added, 2);
    // Both files lie in this folder, so naming it alone gives them the same identity as before:
    // nothing is new and nothing is dropped.
    report = index(store, { root + "/sub" });
    QCOMPARE(report.unchanged, 2);
    QCOMPARE(report.removed, 0);
    // A store of its own, since the same files reached through the linked root have other paths.
    // Two rows titled A show that the link and its target are stored as separate songs.
    report = index(dir.filePath(QStringLiteral("other.db")), { linkedRoot });
    QCOMPARE(report.found, 2);
    QCOMPARE(rows(dir.filePath(QStringLiteral("other.db")), 0), (QStringList{ "A", "A" }));
}

void TestIndexer::nothingToDoIsReported()
{
    QTemporaryDir dir;
    UlvoIndexReport report = index(dir.filePath(QStringLiteral("media.db")),
                                   { dir.filePath(QStringLiteral("no such folder")) });
    // The store is opened even though the one folder to index doesn't exist, so the run fails for
    // lack of a folder and not because of the store.
    QVERIFY(report.storeOpened);
    QCOMPARE(report.missingFolders.size(), 1);
    QVERIFY(!report.anythingDone());

    QDir(dir.path()).mkdir(QStringLiteral("empty"));
    report = index(dir.filePath(QStringLiteral("media.db")),
                   { dir.filePath(QStringLiteral("empty")) });
    QVERIFY(report.anythingDone()); // walked, and nothing needed doing

    // A regular file stands where the store's path needs a folder, so the store can't be created
    // there, whoever runs the test.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    report = index(dir.filePath(QStringLiteral("file/media.db")), { dir.path() });
    QVERIFY(!report.storeOpened);
    QVERIFY(!report.storeError.isEmpty());
    QVERIFY(!report.anythingDone());
}

// A folder that can't be read (mode 000) and names that are not UTF-8 (a
// song, a folder holding one) are named among the unreadable files, and what
// the index holds from the folder stays, its play count and favourite too.
// Run as an ordinary user: root reads any folder.
void TestIndexer::unreadableFoldersAndNamesAreNamedAndKept()
{
    if (PlainUser::delegate())
        return;
    QTemporaryDir dir;
    MediaFixtures media(dir.filePath(QStringLiteral("in")));
    QVERIFY2(media.audio("open.ogg", tags("Open")), qPrintable(media.lastError()));
    QVERIFY2(media.audio("locked/kept.ogg", tags("Kept")), qPrintable(media.lastError()));
    const QString store = dir.filePath(QStringLiteral("media.db"));
    QCOMPARE(index(store, { media.path(QString()) }).added, 2);
    {
        // The scope closes this connection before the store is indexed again. The play count and
        // the favourite exist in the store alone, so a row dropped and added anew would lose them.
        UlvoMediaStore writer;
        QVERIFY(writer.open(store));
        const QString kept = UlvoMediaStore::canonicalUri(media.path("locked/kept.ogg"));
        QVERIFY(writer.markPlayed(kept));
        QVERIFY(writer.setFavourite(kept, true));
    }
    // The names below are not valid UTF-8 and are put together as raw bytes for link() and
    // mkdir(), since going through QString would change them.
    const QByteArray in = QFile::encodeName(media.path(QString()));
    const QByteArray song = in + "/open.ogg";
    QCOMPARE(::link(song.constData(), (in + "/caf\xe9.ogg").constData()), 0);
    QCOMPARE(::mkdir((in + "/d\xe9j\xe0").constData(), 0700), 0);
    QCOMPARE(::link(song.constData(), (in + "/d\xe9j\xe0/inside.ogg").constData()), 0);
    const QString locked = media.path(QStringLiteral("locked"));
    QVERIFY(QFile::setPermissions(locked, QFile::Permissions()));
    // Gives the permissions back however the test ends, a failed check included. The guard is
    // declared after the temporary folder and so runs before that folder's removal, which could
    // not empty a locked folder.
    const auto readable = qScopeGuard([&] {
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });

    const UlvoIndexReport report = index(store, { media.path(QString()) });
    // The song in the locked folder can't be seen by this run, yet it is not removed. Only
    // open.ogg counts as unchanged, and both songs are still listed.
    QCOMPARE(report.removed, 0);
    QCOMPARE(report.unchanged, 1);
    QCOMPARE(rows(store, 0), (QStringList{ "Kept", "Open" }));
    // Types 6 and 5 are the lists that playing a song and making it a favourite put it on, so the
    // song is expected on both.
    QCOMPARE(rows(store, 6), QStringList{ "Kept" });
    QCOMPARE(rows(store, 5), QStringList{ "Kept" });
    const QString named = report.unreadable.join(QLatin1Char('\n'));
    // The locked folder, the song with the bad name and the folder with the bad name. The song
    // inside that last folder gets no entry of its own.
    QCOMPARE(report.unreadable.size(), 3);
    QVERIFY2(named.contains(locked + QStringLiteral(": the folder can't be read (Permission")),
             qPrintable(named));
    // A byte that can't be shown as text appears as a backslash, an x and two hex digits in the
    // report, so the file can still be identified.
    QVERIFY2(named.contains(media.path(QStringLiteral("caf\\xe9.ogg: the file name is not "
                                                      "valid UTF-8"))),
             qPrintable(named));
    QVERIFY2(named.contains(media.path(QStringLiteral("d\\xe9j\\xe0: the folder name is not "
                                                      "valid UTF-8"))),
             qPrintable(named));
}

void TestIndexer::commandLineTool()
{
    QTemporaryDir dir;
    MediaFixtures media(dir.filePath(QStringLiteral("in")));
    QVERIFY(media.audio("good.ogg", tags("Good")));
    QVERIFY(media.bytes("broken.ogg", "not audio"));
    const QString store = dir.filePath(QStringLiteral("media.db"));
    const auto run = runTool;
    QString out;
    QString err;
    // One file of the two can't be read, and the status is still 0, because the other one was
    // stored. The unreadable one is counted on standard output and named on standard error.
    QCOMPARE(run({ "--store", store, dir.filePath("in") }, &out, &err), 0);
    QVERIFY2(out.contains(QLatin1String("1 added")), qPrintable(out));
    QVERIFY2(out.contains(QLatin1String("1 unreadable")), qPrintable(out));
    QVERIFY(!out.contains(QLatin1Char('\r'))); // no progress line off a terminal
    QVERIFY2(err.contains(media.path("broken.ogg")), qPrintable(err));
    QCOMPARE(run({ "--store", store, "--count" }, &out, &err), 0);
    QCOMPARE(out.trimmed(), QStringLiteral("1"));
    // With no folder that exists there was nothing the run could do, which gives status 1 and the
    // folder's name on standard error.
    QCOMPARE(run({ "--store", store, dir.filePath("nothing here") }, &out, &err), 1);
    QVERIFY(err.contains(QLatin1String("nothing here")));
}

void TestIndexer::commandLineAnswers_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    // The end of the message for most mistakes, so the rows below check that the user is pointed
    // to the help.
    const QString tryHelp = QStringLiteral("Try 'ulvo-index --help'");
    QTest::newRow("--help") << QStringList{ "--help" } << 0 << "ulvo-index [options] [DIR...]"
                            << QString();
    QTest::newRow("-h names the exit status")
        << QStringList{ "-h" } << 0 << "Exit status: 0 when anything could be done" << QString();
    QTest::newRow("--version") << QStringList{ "--version" } << 0 << "ulvo-index " ULVO_VERSION "\n"
                               << QString();
    QTest::newRow("unknown option") << QStringList{ "--help-all" } << 2 << QString()
                                    << "ulvo-index: Unknown option 'help-all'.\n" + tryHelp;
    QTest::newRow("option without its value")
        << QStringList{ "--store" } << 2 << QString() << "Missing value after '--store'";
    QTest::newRow("threads not a number")
        << QStringList{ "--threads", "many", "/" } << 2 << QString() << "not 'many'\n" + tryHelp;
    QTest::newRow("no threads") << QStringList{ "--threads", "0", "/" } << 2 << QString()
                                << "--threads wants a number of 1 or more, not '0'";
}

// Help and version on standard output with status 0; a command line it does
// not understand is named on standard error with status 2, and nothing runs.
void TestIndexer::commandLineAnswers()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QTemporaryDir dir;
    QString printed;
    QString complained;
    // A store path is put in front of each command line, so the check at the end knows where a
    // store would have appeared. For the row with a bare --store, the second one is the option
    // that lacks its value.
    QCOMPARE(
        runTool(QStringList{ "--store", dir.filePath("media.db") } + args, &printed, &complained),
        status);
    // The expected texts are fragments, and an empty one matches anything. For failing command
    // lines the next check therefore asks that standard output holds nothing at all.
    QVERIFY2(printed.contains(out), qPrintable(printed));
    QVERIFY2(complained.contains(err), qPrintable(complained));
    if (status != 0)
        QVERIFY(printed.isEmpty());
    // This goes for help and version as well as for mistakes: the tool must answer before it gets
    // as far as making a store.
    QVERIFY(!QFile::exists(dir.filePath("media.db")));
}

void TestIndexer::storeTheToolCannotRead_data()
{
    QTest::addColumn<StoreFile>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no store yet") << NoStore << QString();
    QTest::newRow("not a database") << NotADatabase << "not a database";
    QTest::newRow("damaged database") << DamagedDatabase << "malformed";
    QTest::newRow("file without read permission") << UnreadableFile << "Permission denied";
}

// Counting only reads: a store it can't read is named with the reason, the
// exit status is 1, and the file stays where it is, as it is. Indexing then
// moves aside only what SQLite finds is no database; anything else it can't
// open stays too. A missing store counts nothing and is not made.
void TestIndexer::storeTheToolCannotRead()
{
    QFETCH(StoreFile, kind);
    QFETCH(QString, reason);
    // Permissions don't hold root back, so this one row needs an ordinary user; the other rows run
    // as whoever started the test.
    if (kind == UnreadableFile && PlainUser::delegate())
        return;
    QTemporaryDir dir;
    MediaFixtures media(dir.filePath(QStringLiteral("in")));
    QVERIFY2(media.audio("good.ogg", tags("Good")), qPrintable(media.lastError()));
    const QString store = dir.filePath(QStringLiteral("media.db"));
    QByteArray bytes;
    const QString placed = placeStore(kind, store, &bytes);
    QVERIFY2(placed.isEmpty(), qPrintable(placed));
    // The full list of files, so that a side file or a renamed copy left next to the store would
    // be noticed as well as a missing store.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    // Checks that the folder lists the same files and that the store holds the same bytes. A store
    // without permissions is opened up for the comparison and locked again afterwards, because the
    // next tool run has to meet it in the same state.
    const auto asItWas = [&] {
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
        if (kind == NoStore)
            return;
        if (kind == UnreadableFile)
            QVERIFY(QFile::setPermissions(store, QFile::ReadOwner | QFile::WriteOwner));
        QFile file(store);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        if (kind == UnreadableFile)
            QVERIFY(QFile::setPermissions(store, QFile::Permissions()));
    };

    QString out;
    QString err;
    const int counted = runTool({ "--store", store, "--count" }, &out, &err);
    asItWas();
    // A failed check inside the lambda leaves only the lambda, so the test has to ask whether it
    // failed and stop by itself.
    if (QTest::currentTestFailed())
        return;
    // A missing store is no error for counting: it prints 0 with status 0, and the check above has
    // shown that no file was made.
    if (kind == NoStore) {
        QCOMPARE(counted, 0);
        QCOMPARE(out.trimmed(), QStringLiteral("0"));
    } else {
        QCOMPARE(counted, 1);
        QVERIFY2(err.contains(store) && err.contains(reason), qPrintable(err));
    }

    const int indexed = runTool({ "--store", store, media.path(QString()) }, &out, &err);
    // Both cases end with a new store holding the one song: one path had no file, and the other
    // had its file moved out of the way.
    if (kind == NoStore || kind == NotADatabase) {
        QCOMPARE(indexed, 0);
        QVERIFY2(out.contains(QLatin1String("1 added")), qPrintable(out + err));
    } else {
        QCOMPARE(indexed, 1);
        QVERIFY2(err.contains(store) && err.contains(reason), qPrintable(err));
        // Nothing follows but the return, so a failure recorded here needs no separate check.
        asItWas();
        return;
    }
    if (kind == NotADatabase) {
        // The file that was no database keeps its bytes under a new name, and the tool says on
        // standard error where it went, so its owner can get it back.
        const QStringList aside = QDir(dir.path()).entryList({ "media.db.invalid-*" });
        QCOMPARE(aside.size(), 1);
        QVERIFY2(err.contains(dir.filePath(aside.first())), qPrintable(err));
        QFile moved(dir.filePath(aside.first()));
        QVERIFY(moved.open(QIODevice::ReadOnly));
        QCOMPARE(moved.readAll(), bytes);
    }
}

void TestIndexer::playlistFilesAsPeopleWriteThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("items"); // paths under the folder, or URIs
    QTest::addColumn<QStringList>("missing");

    // The UTF-8 form of U+FEFF, which some editors write at the start of a file. Taken as text it
    // would hide the first line, be it the section header or #EXTM3U.
    const QByteArray bom = "\xEF\xBB\xBF";
    QTest::newRow("pls: byte-order mark, lower-case keys, relative path")
        << "bom.pls" << bom + "[playlist]\r\nnumberofentries=1\r\nfile1=Album/song.ogg\r\n"
        << QStringList{ "Album/song.ogg" } << QStringList();
    QTest::newRow("m3u: byte-order mark before the header")
        << "bom.m3u" << bom + "#EXTM3U\r\nAlbum/song.ogg\r\n"
        << QStringList{ "Album/song.ogg" } << QStringList();
    // The drive path becomes a file URI with forward slashes, and the note names the path part of
    // that URI, hence the slash before C:. The relative path with a backslash has to lead to the
    // real song.
    QTest::newRow("m3u: Windows paths")
        << "windows.m3u"
        << QByteArray("#EXTM3U\r\nC:\\Windows\\Path\\song.mp3\r\n"
                      "Album\\song.ogg\r\n")
        << QStringList{ "file:///C:/Windows/Path/song.mp3", "Album/song.ogg" }
        << QStringList{ "/C:/Windows/Path/song.mp3" };
}

// Read as the renderer reads them; the entry a Windows path names is kept
// and noted as missing, as any other missing entry is.
void TestIndexer::playlistFilesAsPeopleWriteThem()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, items);
    QFETCH(QStringList, missing);
    GLibCriticalLog glib;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("in"));
    MediaFixtures media(folder);
    QVERIFY2(media.audio("Album/song.ogg", tags(QStringLiteral("Song"))),
             qPrintable(media.lastError()));
    QVERIFY(media.bytes(name, content));

    const QString path = media.path(name);
    UlvoMediaReader reader;
    // The file is given to the reader directly first, because its result shows the URIs and notes
    // one by one. The complete run further down then shows that the indexer accepts the same file.
    const UlvoMediaReadResult result = reader.read(path, { 1, content.size() });
    QCOMPARE(result.kind, UlvoMediaReadResult::Playlist);
    QStringList uris;
    for (const UlvoStoredPlaylist::Item& item : result.playlist.items)
        uris << item.uri;
    QStringList expected;
    // An expected item with a colon is a URI already and is compared as it stands; the others are
    // paths under the fixture's folder. A relative path with a colon in a new row would be taken
    // for a URI.
    for (const QString& item : items)
        expected << (item.contains(':') ? item : UlvoMediaStore::canonicalUri(media.path(item)));
    QCOMPARE(uris, expected);
    QStringList notes;
    for (const QString& file : missing)
        notes << QStringLiteral("names a missing file: ") + file;
    QCOMPARE(result.notes, notes);

    const UlvoIndexReport report = index(dir.filePath(QStringLiteral("media.db")), { folder });
    QVERIFY2(report.unreadable.isEmpty(), qPrintable(report.unreadable.join('\n')));
    QCOMPARE(report.playlists, 1);
    // The log object exists from the start of the test, so this covers the direct read and the
    // indexing run alike.
    ULVO_VERIFY_NO_GLIB_CRITICALS(glib);
}

void TestIndexer::specialPlaylistFilesAreRefused_data()
{
    SpecialFiles::addRows();
}

// The walk passes over what is not a regular file, but one can take a
// playlist's place before it is read; a huge one the walk finds.
void TestIndexer::specialPlaylistFilesAreRefused()
{
    QFETCH(int, kind);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("in"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/list.m3u");
    QString error;
    QVERIFY2(SpecialFiles::make(SpecialFiles::Kind(kind), path, &error), qPrintable(error));
    const QString why = SpecialFiles::refusalText(SpecialFiles::Kind(kind));
    LogCapture log;
    // The peak is reset after the special file has been made, so what is measured below is the
    // reading and, for the huge file, the indexing.
    QVERIFY(PeakMemory::reset());
    const qint64 before = PeakMemory::currentMegabytes();

    UlvoMediaReader reader;
    const UlvoMediaReadResult result = reader.read(path, UlvoFileStamp());
    QCOMPARE(result.kind, UlvoMediaReadResult::Unreadable);
    QVERIFY2(result.error.contains(why), qPrintable(result.error));
    // The refusal has to be logged exactly once for the single read above, before any indexing run
    // adds its own messages.
    QCOMPARE(log.count(QStringLiteral("not reading ") + path), 1);
    // The other kinds are not regular files and the walk passes over them, so only the huge one
    // can be found and reported by a run.
    if (kind == SpecialFiles::Sparse10GB) {
        const UlvoIndexReport report = index(dir.filePath(QStringLiteral("media.db")), { folder });
        QCOMPARE(report.found, 1);
        QCOMPARE(report.unreadable.size(), 1);
        QVERIFY2(report.unreadable.first().startsWith(path + QStringLiteral(": "))
                     && report.unreadable.first().contains(why),
                 qPrintable(report.unreadable.first()));
    }
    const qint64 grown = PeakMemory::peakMegabytes() - before;
    // Reading a 10 GB file into memory before refusing it would go far past this limit of 64 MB.
    QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MB more").arg(grown)));
}

// Where a song's picture is: "tags" for the file itself, a file name for a
// picture in its folder, nothing for none.
void TestIndexer::picturesInTagsAndFolders_data()
{
    QTest::addColumn<QString>("song");
    QTest::addColumn<bool>("embedded");
    QTest::addColumn<QStringList>("folderPictures");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Ogg with a picture") << "a.ogg" << true << QStringList() << "tags";
    QTest::newRow("FLAC with a picture") << "a.flac" << true << QStringList() << "tags";
    QTest::newRow("MP3 with a picture") << "a.mp3" << true << QStringList() << "tags";
    // A picture in the tags wins even when the folder holds a file that would be chosen for a song
    // without one.
    QTest::newRow("tags before the folder")
        << "a.ogg" << true << QStringList{ "cover.jpg" } << "tags";
    QTest::newRow("cover file, any case")
        << "a.ogg" << false << QStringList{ "zz.png", "Cover.JPG" } << "Cover.JPG";
    QTest::newRow("folder before front")
        << "a.mp3" << false << QStringList{ "front.png", "folder.jpeg" } << "folder.jpeg";
    QTest::newRow("the only picture")
        << "a.ogg" << false << QStringList{ "scan 1.png" } << "scan 1.png";
    QTest::newRow("two pictures, neither a cover")
        << "a.ogg" << false << QStringList{ "x.png", "y.png" } << "";
    QTest::newRow("nothing") << "a.flac" << false << QStringList{ "notes.txt" } << "";
    // A name ending in a slash is a folder.
    QTest::newRow("hidden and folder pictures left out")
        << "a.ogg" << false << QStringList{ ".cover.jpg", "cover.png/", "back.png" } << "back.png";
}

void TestIndexer::picturesInTagsAndFolders()
{
    QFETCH(QString, song);
    QFETCH(bool, embedded);
    QFETCH(QStringList, folderPictures);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    // The fixture's root is the temporary folder itself, and only its album folder is indexed, so
    // the store written next to album is not part of the walk.
    MediaFixtures media(dir.path());
    QVERIFY2(media.audio(QStringLiteral("album/") + song, tags("Pictured")),
             qPrintable(media.lastError()));
    const QString path = media.path(QStringLiteral("album/") + song);
    QString error;
    if (embedded)
        QVERIFY2(MediaPictures::embed(path, MediaPictures::png(Qt::red), &error),
                 qPrintable(error));
    for (const QString& picture : folderPictures) {
        // QFile can't create a name that ends in a slash, so such an entry becomes a folder whose
        // name looks like a cover picture.
        if (picture.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(media.path(QStringLiteral("album/") + picture)));
            continue;
        }
        // The same picture data goes into each file whatever its name, notes.txt included, so it
        // is the name that keeps that one from being chosen.
        QVERIFY2(MediaPictures::writeFile(media.path(QStringLiteral("album/") + picture),
                                          MediaPictures::png(Qt::blue), &error),
                 qPrintable(error));
    }
    const QString store = dir.filePath(QStringLiteral("media.db"));
    QCOMPARE(index(store, { dir.filePath(QStringLiteral("album")) }).songs, 1);

    // The stored value is a URI: the song's own when the picture is in its tags, the picture
    // file's when it lies in the folder, and empty when there is none.
    QString art;
    if (expected == QLatin1String("tags"))
        art = UlvoMediaStore::canonicalUri(path);
    else if (!expected.isEmpty())
        art = UlvoMediaStore::canonicalUri(media.path(QStringLiteral("album/") + expected));
    QCOMPARE(songColumn(store, "art_uri", path), art);
    QCOMPARE(songColumn(store, "title", path), QStringLiteral("Pictured"));
}

// A store indexed before the index kept pictures: its files are all read
// again by the next run, which finds them; what only the index knew (play
// counts) stays.
void TestIndexer::storesFromBeforePicturesAreReadAgain()
{
    QTemporaryDir dir;
    MediaFixtures media(dir.path());
    QVERIFY2(media.audio(QStringLiteral("album/01 one.ogg"), tags("One", "Band", "Album")),
             qPrintable(media.lastError()));
    const QString song = media.path(QStringLiteral("album/01 one.ogg"));
    QString error;
    QVERIFY2(MediaPictures::embed(song, MediaPictures::png(Qt::green), &error), qPrintable(error));
    const QString current = dir.filePath(QStringLiteral("current.db"));
    QCOMPARE(index(current, { dir.filePath(QStringLiteral("album")) }).songs, 1);
    {
        // The scope closes the store before it is attached to another database below. The play
        // leaves a count of 1, which no file holds and a new read could not bring back.
        UlvoMediaStore store;
        QVERIFY(store.open(current));
        QVERIFY(store.markPlayed(song));
    }
    // The same rows in the schema before pictures, as its indexer left them.
    const int before = UlvoSchema::currentVersion() - 1;
    const QString previous = dir.filePath(QStringLiteral("previous.db"));
    {
        UlvoDatabase db;
        QCOMPARE(db.open(previous), UlvoDatabase::Opened);
        QVERIFY(UlvoSchema::migrate(db, before));
        // The old-schema database is "main" and the freshly indexed one is attached as "current",
        // so a single statement can copy rows from one to the other.
        UlvoStatement attach = db.prepare("ATTACH DATABASE ?1 AS current");
        attach.bind(1, current);
        QVERIFY2(attach.run(), qPrintable(attach.error()));
        for (const char* table : { "artists", "albums", "songs" }) {
            // The column names are read from the older table, in field 1 of each row, and used on
            // both sides of the copy. Columns that only the newer schema has are thereby left out,
            // and the order of columns in the two tables doesn't matter.
            UlvoStatement info = db.prepare(QByteArray("PRAGMA main.table_info(") + table + ")");
            QStringList columns;
            while (info.step() == UlvoStatement::Row)
                columns << info.text(1);
            const QString copy = QStringLiteral("INSERT INTO main.%1(%2) SELECT %2 FROM current.%1")
                                     .arg(QLatin1String(table), columns.join(QLatin1String(", ")));
            QVERIFY2(db.exec(copy.toUtf8().constData()), qPrintable(db.lastError()));
        }
    }
    const UlvoIndexReport report = index(previous, { dir.filePath(QStringLiteral("album")) });
    // The song file has not changed since it was indexed, so an update here can only come from the
    // store's age. The last check, with the file unchanged again, shows that the second reading
    // happens once.
    QCOMPARE(report.updated, 1);
    QCOMPARE(songColumn(previous, "art_uri", song), UlvoMediaStore::canonicalUri(song));
    QCOMPARE(songColumn(previous, "file_name", song), QStringLiteral("01 one.ogg"));
    QCOMPARE(songColumn(previous, "play_count", song), QStringLiteral("1"));
    QCOMPARE(index(previous, { dir.filePath(QStringLiteral("album")) }).unchanged, 1);
}

// ulvo-index in a process of its own adds, changes and removes files of the
// store a watcher in this one watches.
void TestIndexer::watcherNamesWhatAnIndexingRunChanged()
{
    QTemporaryDir dir;
    MediaFixtures media(dir.path());
    QVERIFY(media.audio(QStringLiteral("music/a.ogg"), tags("A")));
    QVERIFY(media.audio(QStringLiteral("music/b.ogg"), tags("B")));
    const QString store = dir.filePath(QStringLiteral("media.db"));
    const QString music = dir.filePath(QStringLiteral("music"));
    QCOMPARE(index(store, { music }).songs, 2);
    // Builds the name the watcher uses for a song from its row id, looked up by path at the moment
    // of the call.
    const auto songId = [&](const char* file) {
        return QStringLiteral("urn:ulvo:song:")
            + songColumn(store, "id", media.path(QStringLiteral("music/") + file));
    };
    // Looked up before the tool runs, because the row of b.ogg will be gone afterwards. The id of
    // c.ogg can be asked for only once the run has added it.
    const QString a = songId("a.ogg");
    const QString b = songId("b.ogg");

    UlvoIndexWatcher watcher(store, 20);
    // The spies are connected before the watcher starts, so no signal can slip by unrecorded.
    QSignalSpy watching(&watcher, &UlvoIndexWatcher::watching);
    QSignalSpy added(&watcher, &UlvoIndexWatcher::subjectsAdded);
    QSignalSpy removed(&watcher, &UlvoIndexWatcher::subjectsRemoved);
    QSignalSpy changed(&watcher, &UlvoIndexWatcher::subjectsChanged);
    watcher.start();
    // The files must not change until the watcher reports that it is watching; changes stored
    // earlier could become part of its starting point and go unreported.
    QVERIFY(watching.wait(Timeout));

    QVERIFY(media.audio(QStringLiteral("music/c.ogg"), tags("C")));
    QVERIFY(media.audio(QStringLiteral("music/a.ogg"), tags("A again"), 2));
    QVERIFY(QFile::remove(media.path(QStringLiteral("music/b.ogg"))));
    QString out;
    QString err;
    QCOMPARE(runTool({ QStringLiteral("--store"), store, music }, &out, &err), 0);

    // The three signals need not come together, so the test waits until each has arrived once.
    // Only the first emission of each is compared, and it has to name exactly the one song
    // concerned.
    QTRY_VERIFY_WITH_TIMEOUT(!added.isEmpty() && !removed.isEmpty() && !changed.isEmpty(), Timeout);
    QCOMPARE(added.first().first().toStringList(), QStringList{ songId("c.ogg") });
    QCOMPARE(removed.first().first().toStringList(), QStringList{ b });
    QCOMPARE(changed.first().first().toStringList(), QStringList{ a });
}

// The class uses Q_OBJECT inside a source file, so the code moc generates for it is included
// below, after the class has been defined.
ULVO_TEST_MAIN(TestIndexer)
#include "tst_store_indexer.moc"
