/*
 * Checks how the shared playlist publisher and the playlist registry agree on which playlists
 * exist. The fixture fetches the one instance of each and connects them through initTracking(),
 * which has to succeed before a test can rely on one side hearing of changes in the other. The
 * tests then publish, withdraw or delete playlists and read the outcome from both sides, with
 * signal spies counting announcements. Both objects outlive the single test, so cleanup() empties
 * the registry after every test and data row.
 */
#include "FakePlaylist.h"
#include "LogCapture.h"
#include "TestEnvironment.h"

#include "UlvoRegistry.h"
#include "UlvoShared.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class TestShared : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void publishAnnouncesAndUnpublishWithdraws();
    void refusesBadPlaylists_data();
    void refusesBadPlaylists();
    void unpublishUnknownFails();
    void withdrawnElsewhereIsForgotten();

private:
    UlvoRegistry* m_registry = nullptr;
    UlvoShared* m_shared = nullptr;
    // Published playlists persist: each run starts from an empty store.
    QTemporaryDir m_storeDir;
};

void TestShared::initTestCase()
{
    // Both variables are set ahead of the first instance() calls, so that anything reading them
    // during construction already sees the test values.
    qputenv("ULVO_AUTOLOAD", "none");
    qputenv("ULVO_STORE", m_storeDir.filePath(QStringLiteral("media.db")).toUtf8());
    LogCapture log;
    m_registry = UlvoRegistry::instance();
    m_shared = UlvoShared::instance();
    QCOMPARE(UlvoShared::instance(), m_shared);
    QVERIFY(m_shared->initTracking(m_registry));
    QVERIFY(log.contains(QStringLiteral("UlvoShared: tracking")));
}

void TestShared::cleanup()
{
    for (UlvoPlaylist* playlist : m_registry->playlists())
        m_registry->removePlaylist(playlist->id());
    // Runs pending deleteLater() deletions now, for all objects, so that none is carried over into
    // the next test or row.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestShared::publishAnnouncesAndUnpublishWithdraws()
{
    QSignalSpy added(m_registry, &UlvoRegistry::playlistAdded);
    QSignalSpy removed(m_registry, &UlvoRegistry::playlistRemoved);
    // The guarded pointer turns null once the playlist is destroyed, which the last check of this
    // test waits for.
    QPointer<FakePlaylist> playlist = new FakePlaylist(QStringLiteral("p1"),
                                                       QStringLiteral("Mine"));

    QVERIFY(m_shared->publishPlaylist(playlist));
    QVERIFY(m_shared->isPublished(QStringLiteral("p1")));
    QCOMPARE(added.count(), 1);
    QCOMPARE(added.at(0), (QList<QVariant>{ "p1", "Mine" }));
    QCOMPARE(m_registry->playlist(QStringLiteral("p1")), playlist.data());

    QVERIFY(m_shared->unPublishPlaylist(QStringLiteral("p1")));
    QVERIFY(!m_shared->isPublished(QStringLiteral("p1")));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(m_registry->playlist(QStringLiteral("p1")), nullptr);
    // The deletion may come after the call returns, so this polls while events run, for at most 10
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(playlist.isNull(), 10000);
}

void TestShared::refusesBadPlaylists_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("null");
    // "taken" is published before each row; "foreign" is announced by someone else.
    QTest::newRow("null") << QString() << QString() << true;
    QTest::newRow("empty name") << QStringLiteral("p2") << QString() << false;
    QTest::newRow("id already published")
        << QStringLiteral("taken") << QStringLiteral("B") << false;
    QTest::newRow("id known to the registry")
        << QStringLiteral("foreign") << QStringLiteral("C") << false;
}

void TestShared::refusesBadPlaylists()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(bool, null);
    QVERIFY(
        m_shared->publishPlaylist(new FakePlaylist(QStringLiteral("taken"), QStringLiteral("A"))));
    QVERIFY(
        m_registry->addPlaylist(new FakePlaylist(QStringLiteral("foreign"), QStringLiteral("F"))));
    // Capture and spy start after the two accepted playlists, so only the refused attempt can add
    // a warning or a signal.
    LogCapture log;
    QSignalSpy added(m_registry, &UlvoRegistry::playlistAdded);
    // Declared before the playlist pointer and parent of the refused playlist, which it deletes at
    // the end of the scope.
    QObject owner;
    QPointer<FakePlaylist> playlist = null ? nullptr : new FakePlaylist(id, name, &owner);

    QVERIFY(!m_shared->publishPlaylist(playlist));
    QCOMPARE(added.count(), 0);
    QVERIFY(log.texts(QtWarningMsg).size() >= 1);
    QCOMPARE(m_shared->isPublished(QStringLiteral("foreign")), false);
    QCOMPARE(m_registry->playlists().size(), 2);
    // A refused playlist stays its owner's.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!null)
        QCOMPARE(playlist->parent(), &owner);
    // Succeeds only if the refused attempt left the first publication in force, also in the row
    // that reuses its id.
    QVERIFY(m_shared->unPublishPlaylist(QStringLiteral("taken")));
}

void TestShared::unpublishUnknownFails()
{
    QVERIFY(
        m_registry->addPlaylist(new FakePlaylist(QStringLiteral("foreign"), QStringLiteral("F"))));
    QSignalSpy removed(m_registry, &UlvoRegistry::playlistRemoved);
    QVERIFY(!m_shared->unPublishPlaylist(QStringLiteral("nothing")));
    // Only what was published here can be withdrawn here.
    QVERIFY(!m_shared->unPublishPlaylist(QStringLiteral("foreign")));
    QCOMPARE(removed.count(), 0);
}

// Covers two ways around unPublishPlaylist(): deleting the object, and removing its id through the
// registry. No event loop turn lies between either and the check, so the id must be forgotten at
// once.
void TestShared::withdrawnElsewhereIsForgotten()
{
    auto* first = new FakePlaylist(QStringLiteral("p3"), QStringLiteral("Mine"));
    QVERIFY(m_shared->publishPlaylist(first));
    delete first;
    QVERIFY(!m_shared->isPublished(QStringLiteral("p3")));

    // Reusing "p3" also proves the id was freed, since an id still published is refused.
    QVERIFY(
        m_shared->publishPlaylist(new FakePlaylist(QStringLiteral("p3"), QStringLiteral("Again"))));
    QVERIFY(m_registry->removePlaylist(QStringLiteral("p3")));
    QVERIFY(!m_shared->isPublished(QStringLiteral("p3")));
    QVERIFY(!m_shared->unPublishPlaylist(QStringLiteral("p3")));
}

ULVO_TEST_MAIN(TestShared)
#include "tst_framework_shared.moc"
