// A full disk under the media index: SQLITE_FULL in the middle of an index
// run and of a playlist edit. The failure is reported with SQLite's text, the
// transaction rolls back, and what was stored before stays as it was.

#include "ConnectionFault.h"
#include "PlaylistMaker.h"
#include "StoreSnapshot.h"

#include "LogCapture.h"
#include "TestEnvironment.h"

#include "UlvoGeneralSourcePlaylist.h"
#include "UlvoIndexer.h"
#include "UlvoMediaStore.h"
#include "UlvoPlaylistStore_p.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const char* const FullText = "database or disk is full";
constexpr int PlaylistFiles = 8;
constexpr int EntriesPerFile = 120;

// Playlist files are what the indexer stores without a media reader: each
// one a row and all its entries, so one file needs several new pages.
void writePlaylistFiles(const QString& folder)
{
    QDir().mkpath(folder);
    for (int f = 0; f < PlaylistFiles; ++f) {
        QFile file(QStringLiteral("%1/list%2.m3u").arg(folder).arg(f));
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int e = 0; e < EntriesPerFile; ++e)
            file.write(QStringLiteral("http://127.0.0.1:1/list%1/a-long-entry-name-%2.ogg\n")
                           .arg(f)
                           .arg(e)
                           .toUtf8());
    }
}

QString containing(const QStringList& lines, const QString& text)
{
    for (const QString& line : lines) {
        if (line.contains(text))
            return line;
    }
    return QString();
}

} // namespace

class TestStoreFaultsFull : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void indexRunRollsBackItsBatch_data();
    void indexRunRollsBackItsBatch();
    void playlistEditKeepsTheStoredPlaylist();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_store;
};

void TestStoreFaultsFull::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = m_dir->filePath(QStringLiteral("media.db"));
    qputenv("ULVO_STORE", m_store.toLocal8Bit());
}

void TestStoreFaultsFull::indexRunRollsBackItsBatch_data()
{
    QTest::addColumn<int>("batchSize");
    QTest::addColumn<int>("freePages");
    // One batch for the whole run: nothing of it lands.
    QTest::newRow("one batch") << 1000 << 0;
    // A batch per file with some free pages: the first files fit, the one
    // that finds the disk full is taken back whole, the run stops there.
    QTest::newRow("batch per file") << 1 << 12;
}

void TestStoreFaultsFull::indexRunRollsBackItsBatch()
{
    QFETCH(int, batchSize);
    QFETCH(int, freePages);
    const QString music = m_dir->filePath(QStringLiteral("music"));
    writePlaylistFiles(music);
    {
        UlvoMediaStore store;
        QVERIFY2(store.open(m_store), qPrintable(store.lastError()));
        UlvoStoredPlaylist kept;
        kept.publishedId = QStringLiteral("kept-id");
        kept.name = QStringLiteral("Kept");
        kept.items = { { PlaylistMaker::uriOf("a"), "a", 60, "u-a" } };
        QVERIFY(store.savePublishedPlaylist(kept));
        // Pages a deleted playlist leaves are reused before the file grows.
        UlvoStoredPlaylist filler;
        filler.publishedId = QStringLiteral("filler");
        filler.name = QStringLiteral("Filler");
        for (int i = 0; i < freePages * 40; ++i)
            filler.items.append(
                { QStringLiteral("http://127.0.0.1:1/filler/%1").arg(i), {}, 0, {} });
        QVERIFY(store.savePublishedPlaylist(filler));
        QVERIFY(store.removePublishedPlaylist(filler.publishedId));
    }
    const QStringList publishedBefore = StoreSnapshot::published(m_store);
    QCOMPARE(publishedBefore.size(), 1);

    UlvoIndexReport report;
    {
        ConnectionFault full(ConnectionFault::Full);
        UlvoIndexer indexer;
        indexer.setStorePath(m_store);
        indexer.setFolders({ music });
        indexer.setThreadCount(2);
        indexer.setBatchSize(batchSize);
        report = indexer.run();
        QVERIFY(ConnectionFault::applied() > 0);
    }
    QVERIFY(report.storeOpened);
    QVERIFY2(report.writeError.contains(QLatin1String(FullText)), qPrintable(report.writeError));

    QString error;
    const QStringList imported = StoreSnapshot::imported(m_store, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(StoreSnapshot::published(m_store), publishedBefore);
    for (const QString& line : imported)
        QVERIFY2(line.endsWith(QStringLiteral("|%1").arg(EntriesPerFile)), qPrintable(line));
    QVERIFY2(imported.size() < PlaylistFiles, qPrintable(imported.join('\n')));
    // The report counts what was stored, not what was read and taken back.
    QCOMPARE(report.playlists, imported.size());
    QCOMPARE(report.added, imported.size());
    if (freePages == 0)
        QCOMPARE(imported.size(), 0);
    else
        QVERIFY2(!imported.isEmpty(), "the free pages should have held a file");

    // Room again: the next run stores everything, the failed run left no trace.
    UlvoIndexer indexer;
    indexer.setStorePath(m_store);
    indexer.setFolders({ music });
    report = indexer.run();
    QVERIFY2(report.writeError.isEmpty(), qPrintable(report.writeError));
    QCOMPARE(StoreSnapshot::imported(m_store).size(), PlaylistFiles);
}

void TestStoreFaultsFull::playlistEditKeepsTheStoredPlaylist()
{
    UlvoGeneralSourcePlaylist* road = PlaylistMaker::make("road-id", "Road", { "a", "b", "c" });
    UlvoGeneralSourcePlaylist* other = PlaylistMaker::make("other-id", "Other", { "x" });
    std::unique_ptr<QObject> owner(new QObject);
    road->setParent(owner.get());
    other->setParent(owner.get());
    QString why;
    {
        UlvoPlaylistStore store;
        QVERIFY2(store.open(&why), qPrintable(why));
        store.track(road);
        store.track(other);
    }
    const QStringList before = { PlaylistMaker::line("other-id", "Other", { "x" }),
                                 PlaylistMaker::line("road-id", "Road", { "a", "b", "c" }) };
    QCOMPARE(StoreSnapshot::published(m_store), before);

    LogCapture log;
    {
        ConnectionFault full(ConnectionFault::Full);
        UlvoPlaylistStore store;
        QVERIFY2(store.open(&why), qPrintable(why));
        store.track(road);
        store.track(other);
        QStringList many;
        for (int i = 0; i < 400; ++i)
            many << QStringLiteral("appended-item-with-a-long-title-%1").arg(i);
        PlaylistMaker::append(road, many);
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(QLatin1String(FullText)), 30000);
        QVERIFY(ConnectionFault::applied() > 0);
    }
    const QString warning = containing(log.texts(QtWarningMsg), QLatin1String(FullText));
    QVERIFY2(warning.contains(QLatin1String("road-id")), qPrintable(warning));
    QVERIFY2(warning.contains(m_store), qPrintable(warning));
    QCOMPARE(StoreSnapshot::published(m_store), before);
}

ULVO_TEST_MAIN(TestStoreFaultsFull)
#include "tst_storefaults_full.moc"
