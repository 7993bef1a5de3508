// The store's file deleted, or replaced by bytes that are no database, while
// the tracker models and the store of published playlists have it open and go
// on querying and editing. Nothing crashes; the change is reported with the
// store's path; the published playlists are written again to whatever is at
// the path now, so the next start finds them; a file that is no database is
// moved aside (a line names both paths) and a new store made in its place.

#include "PlaylistMaker.h"
#include "StoreFixture.h"
#include "StoreSnapshot.h"

#include "LogCapture.h"
#include "TestEnvironment.h"

#include "UlvoGeneralSourcePlaylist.h"
#include "UlvoMediaStore.h"
#include "UlvoPlaylistStore_p.h"
#include "UlvoTrackerModelFactory.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

constexpr int Timeout = 30000;

enum Fault { Deleted, DeletedWithJournals, OverwrittenInPlace, ReplacedByAnotherFile };

QByteArray garbage(qint64 size)
{
    QByteArray bytes;
    for (qint64 i = 0; i < qMax<qint64>(size, 4096); ++i)
        bytes.append(char('A' + i % 23));
    return bytes;
}

void inflict(Fault fault, const QString& path)
{
    switch (fault) {
    case Deleted:
        QVERIFY(QFile::remove(path));
        break;
    case DeletedWithJournals:
        QVERIFY(QFile::remove(path));
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        break;
    case OverwrittenInPlace: {
        QFile file(path);
        const qint64 size = file.size();
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write(garbage(size)), qMax<qint64>(size, 4096));
        break;
    }
    case ReplacedByAnotherFile: {
        QFile file(path + QStringLiteral(".new"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage(4096));
        file.close();
        QVERIFY(::rename(QFile::encodeName(file.fileName()), QFile::encodeName(path)) == 0);
        break;
    }
    }
}

bool isGarbage(Fault fault)
{
    return fault == OverwrittenInPlace || fault == ReplacedByAnotherFile;
}

QString lineWith(const QStringList& lines, const QStringList& texts)
{
    for (const QString& line : lines) {
        if (std::all_of(texts.cbegin(), texts.cend(),
                        [&](const QString& text) { return line.contains(text); }))
            return line;
    }
    return QString();
}

} // namespace

Q_DECLARE_METATYPE(Fault)

class TestStoreFaultsVanish : public QObject
{
    Q_OBJECT
private slots:
    void storeGoesWhileOpen_data();
    void storeGoesWhileOpen();
    void garbageFoundByTwoConnectionsAtOnce();
    void garbageOverAJournalLeftByACrash();
};

void TestStoreFaultsVanish::storeGoesWhileOpen_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("deleted") << Deleted;
    QTest::newRow("deleted with its journals") << DeletedWithJournals;
    QTest::newRow("overwritten in place") << OverwrittenInPlace;
    QTest::newRow("replaced by another file") << ReplacedByAnotherFile;
}

void TestStoreFaultsVanish::storeGoesWhileOpen()
{
    QFETCH(Fault, fault);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("media.db"));
    qputenv("ULVO_STORE", path.toLocal8Bit());
    QString error;
    QVERIFY2(StoreFixture::build(path, QDateTime::currentSecsSinceEpoch(), &error),
             qPrintable(error));

    LogCapture log;
    auto factory = std::make_unique<UlvoTrackerModelFactory>(StoreFixture::UnknownAlbum,
                                                             StoreFixture::UnknownArtist, 100);
    QSignalSpy initialised(factory.get(), &UlvoTrackerModelFactory::initCompleted);
    factory->init();
    QTRY_COMPARE_WITH_TIMEOUT(initialised.count(), 1, Timeout);
    QVERIFY(initialised.first().first().toBool());
    std::unique_ptr<UlvoTrackerModel> songs(factory->getModel(0, 2, 0));
    QSignalSpy firstBlock(songs.get(), &QAbstractItemModel::rowsInserted);
    QTRY_COMPARE_WITH_TIMEOUT(firstBlock.count(), 1, Timeout);

    std::unique_ptr<QObject> owner(new QObject);
    UlvoGeneralSourcePlaylist* road = PlaylistMaker::make("road-id", "Road", { "a", "b" });
    road->setParent(owner.get());
    auto store = std::make_unique<UlvoPlaylistStore>();
    QVERIFY2(store->open(&error), qPrintable(error));
    store->track(road);
    const QString roadBefore = PlaylistMaker::line("road-id", "Road", { "a", "b" });
    QTRY_VERIFY_WITH_TIMEOUT(StoreSnapshot::published(path).contains(roadBefore), Timeout);

    inflict(fault, path);
    if (QTest::currentTestFailed())
        return;

    // The program goes on: a result started before fetches its rest, new
    // queries run, a published playlist changes and another one comes.
    songs->fetchRemaining();
    std::unique_ptr<UlvoTrackerModel> albums(factory->getModel(100, 10, 0));
    QSignalSpy albumsDone(albums.get(), &UlvoTrackerModel::completed);
    QSignalSpy albumsFailed(albums.get(), &UlvoTrackerModel::error);
    PlaylistMaker::append(road, { "c" });
    UlvoGeneralSourcePlaylist* other = PlaylistMaker::make("other-id", "Other", { "x" });
    other->setParent(owner.get());
    store->track(other);
    QTRY_VERIFY_WITH_TIMEOUT(albumsDone.count() + albumsFailed.count() == 1, Timeout);
    // The writer finishes its jobs as it goes; the models go with their factory.
    store.reset();
    albums.reset();
    songs.reset();
    factory.reset();

    const QString noticed = lineWith(log.texts(QtWarningMsg), { path, "while open" });
    QVERIFY2(!noticed.isEmpty(), qPrintable(log.texts().join('\n')));

    // The next start.
    UlvoMediaStore next;
    QVERIFY2(next.open(path), qPrintable(next.lastError()));
    next.close();
    const QStringList aside = QDir(dir.path()).entryList({ "media.db.invalid-*" });
    if (isGarbage(fault)) {
        QVERIFY2(!aside.isEmpty(), qPrintable(QDir(dir.path()).entryList().join(' ')));
        const QString moved = lineWith(log.texts(QtWarningMsg),
                                       { path, dir.filePath(aside.first()), "not a database" });
        QVERIFY2(!moved.isEmpty(), qPrintable(log.texts().join('\n')));
    }
    QCOMPARE(StoreSnapshot::published(path),
             QStringList({ PlaylistMaker::line("other-id", "Other", { "x" }),
                           PlaylistMaker::line("road-id", "Road", { "a", "b", "c" }) }));
}

// Two writers of one process (the playlists' writer and an indexing run)
// open the store at the same moment. Garbage there is moved aside once, and
// both end up in the one new store: neither moves the other's new store
// aside.
void TestStoreFaultsVanish::garbageFoundByTwoConnectionsAtOnce()
{
    constexpr int Rounds = 30;
    for (int round = 0; round < Rounds; ++round) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("media.db"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage(4096));
        file.close();
        std::atomic_int waiting(2);
        QStringList errors[2];
        auto openAndWrite = [&](int n) {
            UlvoMediaStore store;
            --waiting;
            while (waiting.load() > 0) { }
            UlvoStoredPlaylist playlist;
            playlist.publishedId = QStringLiteral("id-%1").arg(n);
            playlist.name = playlist.publishedId;
            if (!store.open(path, UlvoMediaStore::Writer) || !store.savePublishedPlaylist(playlist))
                errors[n] << store.lastError();
        };
        std::thread first(openAndWrite, 0);
        std::thread second(openAndWrite, 1);
        first.join();
        second.join();
        QVERIFY2(errors[0].isEmpty() && errors[1].isEmpty(),
                 qPrintable((errors[0] + errors[1]).join('\n')));
        const QStringList aside = QDir(dir.path()).entryList({ "media.db.invalid-*" });
        QVERIFY2(aside.size() == 1, qPrintable(aside.join(' ')));
        QCOMPARE(StoreSnapshot::published(path), QStringList({ "id-0|id-0", "id-1|id-1" }));
    }
}

// A program that died leaves its write-ahead log, which can hold the first
// page; garbage copied over the store afterwards must not pass for a
// database with that page (and fail every query later): the next writer
// moves it aside.
void TestStoreFaultsVanish::garbageOverAJournalLeftByACrash()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("media.db"));
    {
        UlvoMediaStore crashed;
        QVERIFY(crashed.open(path));
        UlvoStoredPlaylist playlist;
        playlist.publishedId = QStringLiteral("lost-id");
        playlist.name = QStringLiteral("Lost");
        for (int i = 0; i < 200; ++i)
            playlist.items.append({ PlaylistMaker::uriOf(QString::number(i)), {}, 0, {} });
        QVERIFY(crashed.savePublishedPlaylist(playlist));
        // As at a crash: no checkpoint, the log stays.
        crashed.database().abandon();
    }
    QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);
    {
        QFile file(path);
        const qint64 size = file.size();
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.write(garbage(size));
    }
    LogCapture log;
    UlvoMediaStore next;
    QVERIFY2(next.open(path, UlvoMediaStore::Writer), qPrintable(next.lastError()));
    const QStringList aside = QDir(dir.path()).entryList({ "media.db.invalid-*" });
    QVERIFY2(!aside.isEmpty(), qPrintable(QDir(dir.path()).entryList().join(' ')));
    QVERIFY(!lineWith(log.texts(QtWarningMsg), { path, dir.filePath(aside.first()) }).isEmpty());
    bool ok = false;
    QVERIFY(next.publishedPlaylists(&ok).isEmpty());
    QVERIFY2(ok, qPrintable(next.lastError()));
    QCOMPARE(next.mediaCount(), qint64(0));
}

ULVO_TEST_MAIN(TestStoreFaultsVanish)
#include "tst_storefaults_vanish.moc"
