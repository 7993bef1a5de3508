#include "FakePlaylist.h"
#include "FakeRenderer.h"
#include "FakeSource.h"
#include "LogCapture.h"
#include "TestEnvironment.h"

#include "UlvoRegistry.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

// The three kinds of announced objects behave alike; one table runs each case
// for all of them.
struct KindOps
{
    std::function<QObject*(const QString& uuid, const QString& name)> make;
    std::function<bool(UlvoRegistry*, QObject*)> add;
    std::function<bool(UlvoRegistry*, const QString&)> remove;
    std::function<QObject*(UlvoRegistry*, const QString&)> lookup;
    std::function<QList<QObject*>(UlvoRegistry*)> list;
    const char* added;
    const char* removed;
};

template <class T> QList<QObject*> objects(const QList<T*>& list)
{
    QList<QObject*> out;
    for (T* item : list)
        out << item;
    return out;
}

KindOps opsFor(const QString& kind)
{
    if (kind == QLatin1String("renderer")) {
        return { [](const QString& u, const QString& n) { return new FakeRenderer(u, n); },
                 [](UlvoRegistry* r, QObject* o) {
                     return r->addRenderer(static_cast<UlvoRenderer*>(o));
                 },
                 [](UlvoRegistry* r, const QString& u) { return r->removeRenderer(u); },
                 [](UlvoRegistry* r, const QString& u) -> QObject* { return r->renderer(u); },
                 [](UlvoRegistry* r) { return objects(r->renderers()); },
                 SIGNAL(rendererAdded(QString, QString)),
                        SIGNAL(rendererRemoved(QString, QString))};
    }
    if (kind == QLatin1String("source")) {
        return {
            [](const QString& u, const QString& n) { return new FakeSource(u, n); },
            [](UlvoRegistry* r, QObject* o) { return r->addSource(static_cast<UlvoSource*>(o)); },
            [](UlvoRegistry* r, const QString& u) { return r->removeSource(u); },
            [](UlvoRegistry* r, const QString& u) -> QObject* { return r->source(u); },
            [](UlvoRegistry* r) { return objects(r->sources()); },
            SIGNAL(sourceAdded(QString, QString)), SIGNAL(sourceRemoved(QString, QString))};
    }
    return {
        [](const QString& u, const QString& n) { return new FakePlaylist(u, n); },
        [](UlvoRegistry* r, QObject* o) { return r->addPlaylist(static_cast<UlvoPlaylist*>(o)); },
        [](UlvoRegistry* r, const QString& u) { return r->removePlaylist(u); },
        [](UlvoRegistry* r, const QString& u) -> QObject* { return r->playlist(u); },
        [](UlvoRegistry* r) { return objects(r->playlists()); },
        SIGNAL(playlistAdded(QString, QString)), SIGNAL(playlistRemoved(QString, QString))};
}

QList<QVariant> pair(const QString& uuid, const QString& name)
{
    return { uuid, name };
}

// Runs a hook from inside a string-connected signal.
class SlotProbe : public QObject
{
    Q_OBJECT
public:
    explicit SlotProbe(std::function<void()> hook)
        : m_hook(std::move(hook))
    {
    }

public slots:
    void fire()
    {
        m_hook();
    }

private:
    std::function<void()> m_hook;
};

const QStringList kKinds{ QStringLiteral("renderer"), QStringLiteral("source"),
                          QStringLiteral("playlist") };

} // namespace

class TestRegistry : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void announcesInOrder_data();
    void announcesInOrder();
    void withdrawDeletesAfterRemoved_data();
    void withdrawDeletesAfterRemoved();
    void refusesBadAnnouncements_data();
    void refusesBadAnnouncements();
    void removeUnknownFails_data();
    void removeUnknownFails();
    void destroyedElsewhereIsDropped_data();
    void destroyedElsewhereIsDropped();
    void uuidIsFreeAfterWithdrawal_data();
    void uuidIsFreeAfterWithdrawal();
    void removedCarriesCurrentName();
    void removePlaylistCanLeaveItToCaller();

private:
    void addKindColumn();

    UlvoRegistry* m_registry = nullptr;
};

void TestRegistry::initTestCase()
{
    qputenv("ULVO_AUTOLOAD", "none");
    m_registry = UlvoRegistry::instance();
    QVERIFY(m_registry);
    QCOMPARE(UlvoRegistry::instance(), m_registry);
}

void TestRegistry::init()
{
    QVERIFY(m_registry->renderers().isEmpty());
    QVERIFY(m_registry->sources().isEmpty());
    QVERIFY(m_registry->playlists().isEmpty());
}

void TestRegistry::cleanup()
{
    for (UlvoRenderer* renderer : m_registry->renderers())
        m_registry->removeRenderer(renderer->uuid());
    for (UlvoSource* source : m_registry->sources())
        m_registry->removeSource(source->uuid());
    for (UlvoPlaylist* playlist : m_registry->playlists())
        m_registry->removePlaylist(playlist->id());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestRegistry::addKindColumn()
{
    QTest::addColumn<QString>("kind");
    for (const QString& kind : kKinds)
        QTest::newRow(qPrintable(kind)) << kind;
}

void TestRegistry::announcesInOrder_data()
{
    addKindColumn();
}

void TestRegistry::announcesInOrder()
{
    QFETCH(QString, kind);
    const KindOps ops = opsFor(kind);
    LogCapture log;
    QSignalSpy added(m_registry, ops.added);

    QObject* b = ops.make(QStringLiteral("k-b"), QStringLiteral("Bee"));
    QObject* a = ops.make(QStringLiteral("k-a"), QStringLiteral("Ay"));
    QObject* c = ops.make(QStringLiteral("k-c"), QString());
    QVERIFY(ops.add(m_registry, b));
    QVERIFY(ops.add(m_registry, a));
    QVERIFY(ops.add(m_registry, c));

    QCOMPARE(added.count(), 3);
    QCOMPARE(added.at(0), pair(QStringLiteral("k-b"), QStringLiteral("Bee")));
    QCOMPARE(added.at(1), pair(QStringLiteral("k-a"), QStringLiteral("Ay")));
    QCOMPARE(added.at(2), pair(QStringLiteral("k-c"), QString()));
    QCOMPARE(ops.list(m_registry), (QList<QObject*>{ b, a, c }));
    QCOMPARE(ops.lookup(m_registry, QStringLiteral("k-a")), a);
    QCOMPARE(ops.lookup(m_registry, QStringLiteral("K-A")), nullptr);
    QCOMPARE(ops.lookup(m_registry, QString()), nullptr);
    QCOMPARE(b->parent(), m_registry);
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestRegistry::withdrawDeletesAfterRemoved_data()
{
    addKindColumn();
}

void TestRegistry::withdrawDeletesAfterRemoved()
{
    QFETCH(QString, kind);
    const KindOps ops = opsFor(kind);
    QPointer<QObject> a = ops.make(QStringLiteral("k-a"), QStringLiteral("Ay"));
    QObject* b = ops.make(QStringLiteral("k-b"), QStringLiteral("Bee"));
    QVERIFY(ops.add(m_registry, a));
    QVERIFY(ops.add(m_registry, b));

    bool aliveInSlot = false;
    QObject* lookedUpInSlot = a;
    QList<QObject*> listInSlot;
    SlotProbe probe([&]() {
        aliveInSlot = !a.isNull();
        lookedUpInSlot = ops.lookup(m_registry, QStringLiteral("k-a"));
        listInSlot = ops.list(m_registry);
    });
    QVERIFY(connect(m_registry, ops.removed, &probe, SLOT(fire())));
    QSignalSpy removed(m_registry, ops.removed);

    QVERIFY(ops.remove(m_registry, QStringLiteral("k-a")));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0), pair(QStringLiteral("k-a"), QStringLiteral("Ay")));
    QVERIFY(aliveInSlot);
    QCOMPARE(lookedUpInSlot, nullptr);
    QCOMPARE(listInSlot, QList<QObject*>{ b });
    QVERIFY(!a.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(a.isNull(), 10000);
}

void TestRegistry::refusesBadAnnouncements_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("uuid");
    QTest::addColumn<bool>("nullObject");
    for (const QString& kind : kKinds) {
        QTest::newRow(qPrintable(kind + QLatin1String(" duplicate")))
            << kind << QStringLiteral("k-a") << false;
        QTest::newRow(qPrintable(kind + QLatin1String(" empty uuid")))
            << kind << QString() << false;
        QTest::newRow(qPrintable(kind + QLatin1String(" null"))) << kind << QString() << true;
    }
}

void TestRegistry::refusesBadAnnouncements()
{
    QFETCH(QString, kind);
    QFETCH(QString, uuid);
    QFETCH(bool, nullObject);
    const KindOps ops = opsFor(kind);
    QObject* first = ops.make(QStringLiteral("k-a"), QStringLiteral("Ay"));
    QVERIFY(ops.add(m_registry, first));

    LogCapture log;
    QSignalSpy added(m_registry, ops.added);
    QObject owner;
    QPointer<QObject> refused;
    if (!nullObject) {
        refused = ops.make(uuid, QStringLiteral("Second"));
        refused->setParent(&owner);
    }
    QVERIFY(!ops.add(m_registry, refused));
    QCOMPARE(added.count(), 0);
    QCOMPARE(ops.list(m_registry), QList<QObject*>{ first });
    QCOMPARE(log.count(QStringLiteral("UlvoRegistry: refused")), 1);
    // The caller keeps what was refused.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!nullObject) {
        QVERIFY(!refused.isNull());
        QCOMPARE(refused->parent(), &owner);
    }
}

void TestRegistry::removeUnknownFails_data()
{
    addKindColumn();
}

void TestRegistry::removeUnknownFails()
{
    QFETCH(QString, kind);
    const KindOps ops = opsFor(kind);
    QVERIFY(ops.add(m_registry, ops.make(QStringLiteral("k-a"), QStringLiteral("Ay"))));
    QSignalSpy removed(m_registry, ops.removed);
    QVERIFY(!ops.remove(m_registry, QStringLiteral("k-b")));
    QVERIFY(!ops.remove(m_registry, QStringLiteral("K-A")));
    QCOMPARE(removed.count(), 0);
    QCOMPARE(ops.list(m_registry).size(), 1);
}

void TestRegistry::destroyedElsewhereIsDropped_data()
{
    addKindColumn();
}

void TestRegistry::destroyedElsewhereIsDropped()
{
    QFETCH(QString, kind);
    const KindOps ops = opsFor(kind);
    QObject* a = ops.make(QStringLiteral("k-a"), QStringLiteral("Ay"));
    QObject* b = ops.make(QStringLiteral("k-b"), QStringLiteral("Bee"));
    QVERIFY(ops.add(m_registry, a));
    QVERIFY(ops.add(m_registry, b));
    QSignalSpy removed(m_registry, ops.removed);

    delete a;
    QCOMPARE(ops.lookup(m_registry, QStringLiteral("k-a")), nullptr);
    QCOMPARE(ops.list(m_registry), QList<QObject*>{ b });
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0), pair(QStringLiteral("k-a"), QStringLiteral("Ay")));
}

void TestRegistry::uuidIsFreeAfterWithdrawal_data()
{
    addKindColumn();
}

void TestRegistry::uuidIsFreeAfterWithdrawal()
{
    QFETCH(QString, kind);
    const KindOps ops = opsFor(kind);
    QPointer<QObject> first = ops.make(QStringLiteral("k-a"), QStringLiteral("Ay"));
    QVERIFY(ops.add(m_registry, first));
    QVERIFY(ops.remove(m_registry, QStringLiteral("k-a")));
    QObject* second = ops.make(QStringLiteral("k-a"), QStringLiteral("Ay again"));
    QVERIFY(ops.add(m_registry, second));
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 10000);
    // The first object's deletion must not take the second one's entry.
    QCOMPARE(ops.lookup(m_registry, QStringLiteral("k-a")), second);
}

void TestRegistry::removedCarriesCurrentName()
{
    auto* renderer = new FakeRenderer(QStringLiteral("r"), QStringLiteral("Old"));
    QVERIFY(m_registry->addRenderer(renderer));
    renderer->setName(QStringLiteral("New"));
    QSignalSpy removed(m_registry, &UlvoRegistry::rendererRemoved);
    QVERIFY(m_registry->removeRenderer(QStringLiteral("r")));
    QCOMPARE(removed.at(0), pair(QStringLiteral("r"), QStringLiteral("New")));
}

void TestRegistry::removePlaylistCanLeaveItToCaller()
{
    QPointer<FakePlaylist> playlist = new FakePlaylist(QStringLiteral("p"), QStringLiteral("P"));
    QVERIFY(m_registry->addPlaylist(playlist));
    QSignalSpy removed(m_registry, &UlvoRegistry::playlistRemoved);
    QVERIFY(m_registry->removePlaylist(QStringLiteral("p"), false));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(m_registry->playlist(QStringLiteral("p")), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!playlist.isNull());
    QCOMPARE(playlist->parent(), nullptr);
    delete playlist;
    QCOMPARE(removed.count(), 1);
}

ULVO_TEST_MAIN(TestRegistry)
#include "tst_framework_registry.moc"
