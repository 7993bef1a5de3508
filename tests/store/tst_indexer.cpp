/*
 * Checks the indexer from files on disk to query results: each test makes media in a temporary
 * folder, runs the indexer over it, then compares the run's report and the rows read back from the
 * store. index() performs one run and rows() reads one column of one query through a newly opened
 * store. The first two tests share the library that initTestCase() makes, and the second needs the
 * store as the first left it, so their order matters. The later tests work in temporary folders of
 * their own.
 */
#include "MediaFixtures.h"
#include "TestEnvironment.h"

#include "UlvoIndexer.h"
#include "UlvoMediaStore.h"
#include "UlvoQueryCatalog.h"
#include "UlvoStatement.h"
#include "UlvoStoreCursor.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

namespace {

// In milliseconds, for waits on child processes and on what they store.
constexpr int Timeout = 120000;

// Each call uses a new indexer, so only the store file carries anything from one run to the next.
// The cancel flag is passed as a pointer and has to live until the run returns.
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
    // Errors come back as a list holding the message, so a failed read shows its reason in the
    // caller's comparison instead of passing for an empty result.
    UlvoMediaStore store;
    if (!store.open(storePath))
        return { store.lastError() };
    UlvoQueryRequest request;
    request.type = type;
    request.id = id;
    request.unknownAlbum = QStringLiteral("?album");
    request.unknownArtist = QStringLiteral("?artist");
    QString error;
    auto cursor = store.openCursor(request, &error);
    UlvoRowBlock block;
    // One fetch only: the result holds the rows of the first block, which has to be enough for the
    // small libraries used here.
    if (!cursor || !cursor->fetch(0, &block))
        return { error };
    QStringList texts;
    for (int row = 0; row < block.rowCount(); ++row)
        texts << block.value(row, column).toString();
    return texts;
}

// Entries count from 1. The first arg() fills all three %1 and the second fills in the path, so
// the first path p gives "File1=p" and "Title1=Entry 1".
QString plsFor(const QStringList& paths)
{
    QString text = QStringLiteral("[playlist]\nNumberOfEntries=%1\n").arg(paths.size());
    for (int i = 0; i < paths.size(); ++i)
        text += QStringLiteral("File%1=%2\nTitle%1=Entry %1\n").arg(i + 1).arg(paths.at(i));
    return text + QStringLiteral("Version=2\n");
}

} // namespace

class TestIndexer : public QObject
{
    Q_OBJECT
private slots:
    // A skip in here skips the whole class, which is wanted when the media files cannot be made.
    void initTestCase();
    void indexesTagsDurationsVideosAndPlaylists();
    void reindexesOnlyChangesAndDropsVanishedFiles();
    void mp3Durations_data();
    void mp3Durations();
    void badInput_data();
    void badInput();
    void folderVanishingDuringIndexing();
    void interruptedRunKeepsWhatItCommitted();
    void eachFileIsFoundOnce();
    void nothingToDoIsReported();
    void commandLineTool();

private:
    MediaFixtures::Tags tags(const QString& title, const QString& artist = QString(),
                             const QString& album = QString(), int track = 0) const;

    QTemporaryDir m_dir;
    // The library and the store shared by the first two tests.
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
    if (!MediaFixtures::available(&why))
        QSKIP(qPrintable(why));
    m_library = m_dir.filePath(QStringLiteral("library"));
    m_store = m_dir.filePath(QStringLiteral("media.db"));
    MediaFixtures media(m_library);
    // The last argument is the length in seconds. The second song leaves it out and comes out as 1
    // second in the duration check of the first test.
    QVERIFY2(media.audio("Album One/01 first.ogg", tags("First Song", "Band", "Album One", 1), 2),
             qPrintable(media.lastError()));
    QVERIFY2(media.audio("Album One/02 second.flac", tags("Second", "Band", "Album One", 2)),
             qPrintable(media.lastError()));
    QVERIFY2(media.audio("Other/loose.mp3", tags("Loose", "Solo", "Other Album"), 2),
             qPrintable(media.lastError()));
    QVERIFY2(media.video("video clip.webm"), qPrintable(media.lastError()));
    // One entry exists, relative to the playlist's folder, and one does not; the missing one
    // accounts for the single note expected in the report.
    QVERIFY(media.bytes("list.m3u", "#EXTM3U\nAlbum One/01 first.ogg\nmissing.ogg\n"));
    QVERIFY(media.bytes("radio.pls", plsFor({ media.path("Other/loose.mp3") }).toUtf8()));
}

void TestIndexer::indexesTagsDurationsVideosAndPlaylists()
{
    const UlvoIndexReport report = index(m_store, { m_library });
    QVERIFY2(report.unreadable.isEmpty(), qPrintable(report.unreadable.join('\n')));
    // Three songs, one video and two playlists make six. A playlist entry that leads nowhere is a
    // note, and does not make the playlist unreadable.
    QCOMPARE(report.found, 6);
    QCOMPARE(report.added, 6);
    QCOMPARE(report.songs, 3);
    QCOMPARE(report.videos, 1);
    QCOMPARE(report.playlists, 2);
    QVERIFY(report.anythingDone());
    QCOMPARE(report.notes.size(), 1);
    QVERIFY2(report.notes.first().contains(QLatin1String("missing.ogg")),
             qPrintable(report.notes.first()));

    // As the expected rows show, query 0 lists songs by title, 100 albums, 200 artists and 300
    // playlists. For songs, column 1 is the title, 3 the duration in seconds and 4 the artist.
    QCOMPARE(rows(m_store, 0), (QStringList{ "First Song", "Loose", "Second" }));
    QCOMPARE(rows(m_store, 0, 3), (QStringList{ "2", "2", "1" }));
    QCOMPARE(rows(m_store, 0, 4), (QStringList{ "Band", "Solo", "Band" }));
    QCOMPARE(rows(m_store, 100), (QStringList{ "Album One", "Other Album" }));
    QCOMPARE(rows(m_store, 200), (QStringList{ "Band", "Solo" }));
    QCOMPARE(rows(m_store, 300), (QStringList{ "list", "radio" }));
    // Column 0 holds the ids, in the same order as the names above: "list" first, then "radio".
    // Query 9 with such an id gives the entries of that playlist, and the missing file is not
    // among them.
    const QStringList playlistIds = rows(m_store, 300, 0);
    QCOMPARE(rows(m_store, 9, 1, playlistIds.at(0).toLongLong()), QStringList{ "First Song" });
    QCOMPARE(rows(m_store, 9, 1, playlistIds.at(1).toLongLong()), QStringList{ "Loose" });
    UlvoMediaStore store;
    QVERIFY(store.open(m_store));
    // Songs and videos count as media, playlists do not: 3 + 1.
    QCOMPARE(store.mediaCount(), qint64(4));
}

void TestIndexer::reindexesOnlyChangesAndDropsVanishedFiles()
{
    UlvoIndexReport report = index(m_store, { m_library });
    QCOMPARE(report.unchanged, 6);
    QCOMPARE(report.read(), 0);
    QCOMPARE(report.removed, 0);
    // Finding everything up to date counts as success, even though no file was read.
    QVERIFY(report.anythingDone());

    MediaFixtures media(m_library);
    // The same path with another title and two seconds of sound instead of one, so it must count
    // as updated and not as added.
    QVERIFY(media.audio("Album One/02 second.flac", tags("Second Take", "Band", "Album One", 2),
                        2));
    QVERIFY(QFile::remove(media.path("Other/loose.mp3")));
    report = index(m_store, { m_library });
    QCOMPARE(report.updated, 1);
    QCOMPARE(report.removed, 1);
    // Of the six files one was updated and one removed. The four left are the first song, the
    // video and both playlists, including the one whose only entry has just been deleted.
    QCOMPARE(report.unchanged, 4);
    QCOMPARE(rows(m_store, 0), (QStringList{ "First Song", "Second Take" }));
    QCOMPARE(rows(m_store, 200), QStringList{ "Band" }); // the orphaned artist went too
    QCOMPARE(rows(m_store, 100), QStringList{ "Album One" });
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
    // Long enough that a length guessed from the first frame would miss by whole seconds; the
    // stored duration must match exactly.
    constexpr int Seconds = 10;
    QTemporaryDir dir;
    MediaFixtures media(dir.filePath(QStringLiteral("in")));
    const MediaFixtures::Tags t = tags(QStringLiteral("Long"));
    // All three kinds carry the same name, tags and length, so a difference in the result can come
    // only from how the file states its frames.
    const bool made = kind == 0 ? media.audio("long.mp3", t, Seconds)
        : kind == 1             ? media.vbrMp3WithoutFrameCount("long.mp3", t, Seconds)
                                : media.vbrMp3WithFrameCount("long.mp3", t, Seconds);
    QVERIFY2(made, qPrintable(media.lastError()));
    const QString store = dir.filePath(QStringLiteral("media.db"));
    const UlvoIndexReport report = index(store, { media.path(QString()) });
    QVERIFY2(report.unreadable.isEmpty(), qPrintable(report.unreadable.join('\n')));
    QCOMPARE(rows(store, 0, 3), QStringList{ QString::number(Seconds) });
}

void TestIndexer::badInput_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind"); // 0 unreadable, 1 song, 2 video, 3 playlist
    // Compared only for kind 1; the other rows leave it empty.
    QTest::addColumn<QString>("title");
    const QString longText(10000, QLatin1Char('x'));
    QTest::newRow("zero-byte file") << "empty.mp3" << 0 << QString();
    QTest::newRow("ogg cut inside its headers") << "cut.ogg" << 0 << QString();
    QTest::newRow("mp3 cut in half") << "half.mp3" << 1 << "Half";
    QTest::newRow("ogg named .mp3") << "really ogg.mp3" << 1 << "Wrong Extension";
    QTest::newRow("text named .ogg") << "text.ogg" << 0 << QString();
    QTest::newRow("video named .ogg") << "moving.ogg" << 2 << QString();
    QTest::newRow("10,000-character tags") << "long.ogg" << 1 << longText;
    // TagLib drops a frame it cannot decode: the file's name stands in.
    QTest::newRow("non-UTF-8 title bytes") << "bytes.mp3" << 1 << "bytes";
    QTest::newRow("spaces, quotes, non-ASCII") << "it's \"quoted\" Åsa ünï.ogg" << 1 << "Odd";
    QTest::newRow("playlist naming missing files") << "gone.pls" << 3 << QString();
    // The parser would look for "File1" for hours: refused unparsed instead.
    QTest::newRow("PLS with only a File0 entry") << "zero.pls" << 0 << QString();
}

// Makes one odd file under the row's name, indexes its folder, and checks that the file lands in
// the expected kind or is reported as unreadable. A row whose name has no branch below becomes an
// ordinary audio file with the row's title.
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
        const bool ogg = name.endsWith(QLatin1String(".ogg"));
        const QString whole = ogg ? QStringLiteral("whole.ogg.tmp") : QStringLiteral("w.mp3.tmp");
        made = media.audio(ogg ? "whole.ogg" : "whole.mp3", tags("Half"), 4)
            && QFile::rename(media.path(ogg ? "whole.ogg" : "whole.mp3"), media.path(whole));
        // The ogg keeps only its first 3000 bytes and is expected to be unreadable. The mp3 keeps
        // half its size and must still be a song with its title and a duration above zero.
        const int bytes = ogg ? 3000 : int(QFileInfo(media.path(whole)).size() / 2);
        // The whole file is deleted again, because exactly one file may be found below.
        made = made && media.truncated(whole, name, bytes) && QFile::remove(media.path(whole));
    } else if (name == QLatin1String("really ogg.mp3")) {
        // Made under its true extension and renamed afterwards, so the content stays Ogg whatever
        // the name says.
        made = media.audio("real.ogg", tags("Wrong Extension"))
            && QFile::rename(media.path("real.ogg"), media.path(name));
    } else if (name == QLatin1String("text.ogg")) {
        made = media.bytes(name, "just some text\n");
    } else if (name == QLatin1String("moving.ogg")) {
        made = media.video("clip.webm") && QFile::rename(media.path("clip.webm"), media.path(name));
    } else if (name == QLatin1String("long.ogg")) {
        // Title, artist and album all get the 10,000 characters; the title must come back uncut.
        made = media.audio(name, tags(title, title, title));
    } else if (name == QLatin1String("bytes.mp3")) {
        made = media.mp3WithRawTitle(name, QByteArray("caf\xe9 \xff\xfe\x80 bad", 13));
    } else if (name == QLatin1String("gone.pls")) {
        made = media.bytes(name, plsFor({ "/nowhere/a.ogg", "relative missing.ogg" }).toUtf8());
    } else if (name == QLatin1String("zero.pls")) {
        made = media.bytes(name, "[playlist]\nNumberOfEntries=1\nFile0=/a.ogg\n");
    } else {
        made = media.audio(name, tags(title));
    }
    QVERIFY2(made, qPrintable(media.lastError()));

    const QString store = dir.filePath(QStringLiteral("media.db"));
    const UlvoIndexReport report = index(store, { folder });
    // A file counts as found even when it cannot be read, so this holds for every row. Nor may a
    // bad file cause a write error.
    QCOMPARE(report.found, 1);
    QVERIFY(report.writeError.isEmpty());
    if (kind == 0) {
        QCOMPARE(report.unreadable.size(), 1);
        // Each message starts with the file's full path, so a user can tell which file is meant.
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
        // Column 2 is the address. It must be the canonical form and also lead back to the same
        // path, which matters for the name with spaces, quotes and non-ASCII letters.
        QCOMPARE(rows(store, 0, 2).first(), UlvoMediaStore::canonicalUri(media.path(name)));
        QCOMPARE(QUrl(rows(store, 0, 2).first()).toLocalFile(), media.path(name));
        QVERIFY(rows(store, 0, 3).first().toInt() > 0);
    }
    if (kind == 3) {
        // Both entries are missing, one given by absolute and one by relative path, and each gets
        // its note. The playlist itself is still stored.
        QCOMPARE(report.notes.size(), 2);
        QCOMPARE(rows(store, 300, 4), QStringList{ "0" }); // nothing in it can play
    }
}

void TestIndexer::folderVanishingDuringIndexing()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    MediaFixtures media(root);
    for (const char* name : { "a/1.ogg", "a/2.ogg", "b/1.ogg", "b/2.ogg", "b/3.ogg" })
        QVERIFY2(media.audio(QString::fromLatin1(name), tags(QString::fromLatin1(name))),
                 qPrintable(media.lastError()));
    const QString store = dir.filePath(QStringLiteral("media.db"));
    bool removed = false;
    // The first progress call deletes folder "b" while the run is under way; the flag keeps later
    // calls from trying again. With one reader thread, files are not read in parallel.
    const UlvoIndexReport report = index(store, { root }, 1, [&](int, int) {
        if (!removed)
            removed = QDir(media.path("b")).removeRecursively();
    });
    QVERIFY(removed);
    // All five files still count as found. Those that went before they could be read are not
    // reported as unreadable, since a vanished file is no damaged one.
    QCOMPARE(report.found, 5);
    QVERIFY(report.writeError.isEmpty());
    QVERIFY(report.anythingDone());
    QVERIFY2(report.unreadable.isEmpty(), qPrintable(report.unreadable.join('\n')));
    // Whatever was read before the folder went is dropped by the next run.
    const UlvoIndexReport next = index(store, { root });
    // Only the two files in "a" are left, and no row from "b" may survive this run.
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
    for (int i = 1; i < Files; ++i) {
        // Two digits, padded with zero: "01.ogg" to "29.ogg". Together with "00.ogg" that makes 30
        // files, all titled "Song", so the checks below go by number alone.
        const QString name = QStringLiteral("%1.ogg").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(QFile::copy(media.path("00.ogg"), media.path(name)));
    }
    const QString store = dir.filePath(QStringLiteral("media.db"));
    QProcess probe;
    // The probe's messages go straight to the test's own output.
    probe.setProcessChannelMode(QProcess::ForwardedChannels);
    probe.start(QStringLiteral(ULVO_INDEX_PROBE), { store, root });
    QVERIFY(probe.waitForStarted(Timeout));
    // Opens the store anew for each look. The existence check comes first because open() would
    // create the file, and that is left to the probe. A store that cannot be opened yet counts as
    // 0.
    const auto stored = [&] {
        UlvoMediaStore reader;
        return QFileInfo::exists(store) && reader.open(store) ? reader.mediaCount() : 0;
    };
    // Three stored files prove that the run has committed something. The probe pauses 40ms after
    // each file, so the remaining 27 take over a second, which leaves time to kill it.
    QTRY_VERIFY_WITH_TIMEOUT(stored() >= 3, Timeout);
    probe.kill();
    QVERIFY(probe.waitForFinished(Timeout));
    // A normal exit here would mean that the probe had finished before the kill, and nothing would
    // have been interrupted.
    QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
    qint64 kept = 0;
    {
        UlvoMediaStore after;
        QVERIFY2(after.open(store), qPrintable(after.lastError()));
        UlvoStatement check = after.database().prepare("PRAGMA integrity_check");
        QCOMPARE(check.step(), UlvoStatement::Row);
        QCOMPARE(check.text(0), QStringLiteral("ok"));
        kept = after.mediaCount();
    }
    // At least the three seen before the kill must still be there, and fewer than all 30, or the
    // next run would have nothing left to add.
    QVERIFY2(kept >= 3 && kept < Files, qPrintable(QString::number(kept)));
    QCOMPARE(rows(store, 0).size(), int(kept));

    const UlvoIndexReport rest = index(store, { root });
    // The two add up to 30: with 5 kept, the next run finds 5 unchanged and adds 25.
    QCOMPARE(rest.unchanged, int(kept));
    QCOMPARE(rest.added, Files - int(kept));

    QVERIFY(QFile::remove(media.path("00.ogg")));
    // The flag is set before the run begins, so the walk cannot finish. The row of the file just
    // deleted must stay, as an incomplete walk cannot tell a vanished file from one not reached.
    std::atomic_bool cancel(true);
    const UlvoIndexReport cancelled = index(store, { root }, 0, {}, &cancel);
    QVERIFY(cancelled.writeError.isEmpty());
    QCOMPARE(cancelled.removed, 0);
    QCOMPARE(rows(store, 0).size(), Files);
    // A full run does see that the file is gone, and drops its one row.
    QCOMPARE(index(store, { root }).removed, 1);
}

// Folders named twice or inside one another, and links: a linked root is
// walked, a link to a file is a file of its own, a link to a folder is not
// followed (here it would loop).
void TestIndexer::eachFileIsFoundOnce()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root"));
    MediaFixtures media(root);
    QVERIFY2(media.audio("sub/a.ogg", tags("A")), qPrintable(media.lastError()));
    QVERIFY(QFile::link(media.path("sub/a.ogg"), media.path("sub/alias.ogg")));
    // This link points back to the folder above it, so following it would never end.
    QVERIFY(QFile::link(root, media.path("sub/loop")));
    const QString linkedRoot = dir.filePath(QStringLiteral("linked"));
    QVERIFY(QFile::link(root, linkedRoot));
    const QString store = dir.filePath(QStringLiteral("media.db"));
    // The same tree given as itself, as its subfolder and with a trailing slash. Two files are
    // expected: a.ogg and the link to it.
    UlvoIndexReport report = index(store, { root, root + "/sub", root + "/" });
    QCOMPARE(report.found, 2);
    QCOMPARE(report.added, 2);
    // Starting from the subfolder must lead to the same addresses as before; otherwise the files
    // would be added again and the old rows dropped.
    report = index(store, { root + "/sub" });
    QCOMPARE(report.unchanged, 2);
    QCOMPARE(report.removed, 0);
    // A separate store, so that both files are new to it. Both rows are titled "A" because the
    // link leads to the same content.
    report = index(dir.filePath(QStringLiteral("other.db")), { linkedRoot });
    QCOMPARE(report.found, 2);
    QCOMPARE(rows(dir.filePath(QStringLiteral("other.db")), 0), (QStringList{ "A", "A" }));
}

void TestIndexer::nothingToDoIsReported()
{
    QTemporaryDir dir;
    UlvoIndexReport report = index(dir.filePath(QStringLiteral("media.db")),
                                   { dir.filePath(QStringLiteral("no such folder")) });
    // The store opens, but with its only folder missing the run has nothing to show. This is told
    // apart from the empty folder below, which does exist and counts as done.
    QVERIFY(report.storeOpened);
    QCOMPARE(report.missingFolders.size(), 1);
    QVERIFY(!report.anythingDone());

    QDir(dir.path()).mkdir(QStringLiteral("empty"));
    report = index(dir.filePath(QStringLiteral("media.db")),
                   { dir.filePath(QStringLiteral("empty")) });
    QVERIFY(report.anythingDone()); // walked, and nothing needed doing

    // An ordinary file now stands where the store's folder would have to be, so the store cannot
    // be created. The run must give the reason and report nothing done.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    report = index(dir.filePath(QStringLiteral("file/media.db")), { dir.path() });
    QVERIFY(!report.storeOpened);
    QVERIFY(!report.storeError.isEmpty());
    QVERIFY(!report.anythingDone());
}

void TestIndexer::commandLineTool()
{
    QTemporaryDir dir;
    MediaFixtures media(dir.filePath(QStringLiteral("in")));
    QVERIFY(media.audio("good.ogg", tags("Good")));
    QVERIFY(media.bytes("broken.ogg", "not audio"));
    const QString store = dir.filePath(QStringLiteral("media.db"));
    // Runs the tool to its end and returns its exit code. Both texts are replaced on each call, so
    // the checks after a call see only that run's output.
    auto run = [&](const QStringList& args, QString* out, QString* err) {
        QProcess process;
        process.start(QStringLiteral(ULVO_INDEX_TOOL), args);
        if (!process.waitForFinished(Timeout))
            process.kill();
        process.waitForFinished();
        *out = QString::fromLocal8Bit(process.readAllStandardOutput());
        *err = QString::fromLocal8Bit(process.readAllStandardError());
        return process.exitCode();
    };
    QString out;
    QString err;
    // An unreadable file does not make the tool fail as long as something was indexed: the exit
    // code is 0 with one file added and one unreadable.
    QCOMPARE(run({ "--store", store, dir.filePath("in") }, &out, &err), 0);
    QVERIFY2(out.contains(QLatin1String("1 added")), qPrintable(out));
    QVERIFY2(out.contains(QLatin1String("1 unreadable")), qPrintable(out));
    QVERIFY(!out.contains(QLatin1Char('\r'))); // no progress line off a terminal
    // The summary goes to standard output, while the path of the bad file goes to standard error.
    QVERIFY2(err.contains(media.path("broken.ogg")), qPrintable(err));
    QCOMPARE(run({ "--store", store, "--count" }, &out, &err), 0);
    // Only the good file is in the store, and the number is all that is printed.
    QCOMPARE(out.trimmed(), QStringLiteral("1"));
    // A folder that does not exist gives exit code 1, and its name appears in the error output.
    QCOMPARE(run({ "--store", store, dir.filePath("nothing here") }, &out, &err), 1);
    QVERIFY(err.contains(QLatin1String("nothing here")));
}

ULVO_TEST_MAIN(TestIndexer)
#include "tst_indexer.moc"
