// A store that can be read but not written: the file or its folder without
// write permission (run as an ordinary user: root writes anyway), or every
// connection refusing writes (SQLite's query_only, which holds for root too). Queries still work or
// fail with a clear message, the published playlists are either refused at opening or their writes
// fail with a message naming the store, and what was stored stays.

#include "ConnectionFault.h"
#include "PlainUser.h"
#include "PlaylistMaker.h"
#include "StoreFixture.h"
#include "StoreSnapshot.h"

#include "LogCapture.h"
#include "TestEnvironment.h"

#include "UlvoGeneralSourcePlaylist.h"
#include "UlvoMediaStore.h"
#include "UlvoPlaylistStore_p.h"
#include "UlvoTrackerModelFactory.h"
#include "UlvoTransaction_p.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int Timeout = 30000;

enum Mode { QueryOnly, ReadOnlyFile, ReadOnlyFolder };

QString warningWith(const LogCapture& log, const QString& text)
{
    for (const QString& line : log.texts(QtWarningMsg)) {
        if (line.contains(text))
            return line;
    }
    return QString();
}

} // namespace

Q_DECLARE_METATYPE(Mode)

class TestStoreFaultsReadOnly : public QObject
{
    Q_OBJECT
private slots:
    void readOnlyStore_data();
    void readOnlyStore();
    void lockedStoreGetsTheChangeOnceFree();
};

void TestStoreFaultsReadOnly::readOnlyStore_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::newRow("connections refuse writes") << QueryOnly;
    QTest::newRow("read-only file") << ReadOnlyFile;
    QTest::newRow("read-only folder") << ReadOnlyFolder;
}

void TestStoreFaultsReadOnly::readOnlyStore()
{
    QFETCH(Mode, mode);
    if (mode != QueryOnly && PlainUser::delegate())
        return;
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("data"));
    const QString path = folder + QStringLiteral("/media.db");
    qputenv("ULVO_STORE", path.toLocal8Bit());
    QString error;
    QVERIFY2(StoreFixture::build(path, QDateTime::currentSecsSinceEpoch(), &error),
             qPrintable(error));
    const QStringList before = StoreSnapshot::published(path);
    QVERIFY(!before.isEmpty());

    std::unique_ptr<ConnectionFault> fault;
    if (mode == QueryOnly)
        fault = std::make_unique<ConnectionFault>(ConnectionFault::ReadOnly);
    else if (mode == ReadOnlyFile)
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    else
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    const auto writable = [&] {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    };
    const auto restore = qScopeGuard(writable);

    LogCapture log;
    {
        // The queries: results as before, or a failure that says why.
        UlvoTrackerModelFactory factory(StoreFixture::UnknownAlbum, StoreFixture::UnknownArtist,
                                        100);
        QSignalSpy initialised(&factory, &UlvoTrackerModelFactory::initCompleted);
        factory.init();
        QTRY_COMPARE_WITH_TIMEOUT(initialised.count(), 1, Timeout);
        std::unique_ptr<UlvoTrackerModel> model(factory.getModel(0, 100, 0));
        QSignalSpy completed(model.get(), &UlvoTrackerModel::completed);
        QSignalSpy failed(model.get(), &UlvoTrackerModel::error);
        QTRY_VERIFY_WITH_TIMEOUT(completed.count() + failed.count() == 1, Timeout);
        if (initialised.first().first().toBool()) {
            QCOMPARE(completed.count(), 1);
            QCOMPARE(model->rowCount(), 6);
        } else {
            QVERIFY2(!warningWith(log, path).isEmpty(), qPrintable(log.texts().join('\n')));
            QVERIFY(!failed.first().first().toString().isEmpty());
        }
    }

    UlvoGeneralSourcePlaylist* playlist = PlaylistMaker::make("mine-id", "Mine", { "a" });
    std::unique_ptr<QObject> owner(playlist);
    {
        UlvoPlaylistStore store;
        QString why;
        if (store.open(&why)) {
            store.track(playlist);
            PlaylistMaker::append(playlist, { "b" });
            QTRY_VERIFY_WITH_TIMEOUT(!warningWith(log, QStringLiteral("readonly")).isEmpty(),
                                     Timeout);
            const QString warning = warningWith(log, QStringLiteral("readonly"));
            QVERIFY2(warning.contains(path), qPrintable(warning));
        } else {
            QVERIFY2(why.contains(folder), qPrintable(why));
        }
    }
    if (fault)
        QVERIFY(ConnectionFault::applied() > 0);
    fault.reset();
    writable();
    QCOMPARE(StoreSnapshot::published(path), before);
}

// Another program holds the store's write lock past the busy timeout (some
// ten seconds): the change fails with SQLite's text and the store's path, and
// is written once the lock is gone, with no further change to carry it.
void TestStoreFaultsReadOnly::lockedStoreGetsTheChangeOnceFree()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("media.db"));
    qputenv("ULVO_STORE", path.toLocal8Bit());
    UlvoGeneralSourcePlaylist* playlist = PlaylistMaker::make("mine-id", "Mine", { "a" });
    std::unique_ptr<QObject> owner(playlist);
    QString why;
    {
        UlvoPlaylistStore store;
        QVERIFY2(store.open(&why), qPrintable(why));
        store.track(playlist);
    }
    const QStringList before = { PlaylistMaker::line("mine-id", "Mine", { "a" }) };
    QCOMPARE(StoreSnapshot::published(path), before);

    UlvoMediaStore holder;
    QVERIFY(holder.open(path));
    auto lock = std::make_unique<UlvoTransaction>(holder.database());
    QVERIFY(lock->isActive());
    LogCapture log;
    {
        UlvoPlaylistStore store;
        QVERIFY2(store.open(&why), qPrintable(why));
        // One write only, each one waits out the busy timeout.
        PlaylistMaker::append(playlist, { "b" });
        QCoreApplication::processEvents();
        store.track(playlist);
        QTRY_VERIFY_WITH_TIMEOUT(!warningWith(log, QStringLiteral("locked")).isEmpty(), 60000);
        const QString warning = warningWith(log, QStringLiteral("locked"));
        QVERIFY2(warning.contains(path) && warning.contains(QLatin1String("mine-id")),
                 qPrintable(warning));
        QCOMPARE(StoreSnapshot::published(path), before);
        lock.reset();
    }
    QCOMPARE(StoreSnapshot::published(path),
             QStringList({ PlaylistMaker::line("mine-id", "Mine", { "a", "b" }) }));
}

ULVO_TEST_MAIN(TestStoreFaultsReadOnly)
#include "tst_storefaults_readonly.moc"
