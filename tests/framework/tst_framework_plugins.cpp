#include "LogCapture.h"
#include "TestEnvironment.h"

#include "UlvoPluginInterface.h"
#include "UlvoRegistry.h"
#include "UlvoRenderer.h"
#include "UlvoSource.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

QString fixtureDir()
{
    const QString fromEnv = qEnvironmentVariable("ULVO_TEST_PLUGIN_DIR");
    const QString dir = fromEnv.isEmpty() ? QStringLiteral(ULVO_TEST_PLUGIN_DIR) : fromEnv;
    return QDir(dir).canonicalPath();
}

QString fixture(const QString& fileName)
{
    return fixtureDir() + QLatin1Char('/') + fileName;
}

// Whether the library's code is still mapped into this process.
bool isMapped(const QString& path)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return QString::fromLocal8Bit(maps.readAll()).contains(path);
}

// Lets every event posted or timer due so far run once.
void drainEvents()
{
    bool done = false;
    QTimer::singleShot(0, [&done]() { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
}

const QString kAlphaRenderer = QStringLiteral("fixture-alpha-renderer");
const QString kAlphaSource = QStringLiteral("fixture-alpha-source");

} // namespace

class TestPlugins : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pluginPath_data();
    void pluginPath();
    void availablePluginsAreTheFixtures();
    void firstFolderWinsOnSameFileName();
    void loadAnnouncesAndUnloadWithdraws_data();
    void loadAnnouncesAndUnloadWithdraws();
    void reloadWhileUnloadPending();
    void brokenPluginFailsToLoad();
    void refusesPluginOfAnotherInterface();
    void refusesNamesNotListed_data();
    void refusesNamesNotListed();
    void unloadOfUnloadedFails();

private:
    UlvoRegistry* m_registry = nullptr;
};

void TestPlugins::initTestCase()
{
    qputenv("ULVO_AUTOLOAD", "none");
    qputenv("ULVO_PLUGIN_PATH", fixtureDir().toLocal8Bit());
    QVERIFY(QFile::exists(fixture(QStringLiteral("libulvo-fixture-alpha.so"))));
    m_registry = UlvoRegistry::instance();
}

void TestPlugins::init()
{
    qputenv("ULVO_PLUGIN_PATH", fixtureDir().toLocal8Bit());
    qunsetenv("ULVO_FIXTURE_KEEP_ON_UNLOAD");
    QVERIFY(m_registry->loadedPlugins().isEmpty());
}

void TestPlugins::cleanup()
{
    QSignalSpy unloaded(m_registry, &UlvoRegistry::pluginUnloaded);
    const QStringList loaded = m_registry->loadedPlugins();
    for (const QString& path : loaded)
        m_registry->unloadPlugin(path);
    QTRY_COMPARE_WITH_TIMEOUT(unloaded.count(), loaded.size(), 10000);
}

void TestPlugins::pluginPath_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QStringList>("expectedPrefix");
    QTest::newRow("unset") << false << QByteArray() << QStringList();
    QTest::newRow("empty") << true << QByteArray() << QStringList();
    QTest::newRow("one folder") << true << QByteArray("/a") << QStringList{ "/a" };
    QTest::newRow("empty entries skipped")
        << true << QByteArray(":/a::/b c:") << QStringList{ "/a", "/b c" };
}

void TestPlugins::pluginPath()
{
    QFETCH(bool, set);
    QFETCH(QByteArray, value);
    QFETCH(QStringList, expectedPrefix);
    if (set)
        qputenv("ULVO_PLUGIN_PATH", value);
    else
        qunsetenv("ULVO_PLUGIN_PATH");
    // The built-in folder is the one beside the core library, here the build's.
    const QStringList expected = expectedPrefix
        + QStringList{ QDir(QStringLiteral(ULVO_BUILD_PLUGIN_DIR)).canonicalPath() };
    QCOMPARE(m_registry->pluginPath(), expected);
}

void TestPlugins::availablePluginsAreTheFixtures()
{
    // The build's own plug-ins may follow; the fixture folder comes first.
    const QStringList available = m_registry->availablePlugins();
    const QStringList fixtures{ fixture(QStringLiteral("libulvo-fixture-alpha.so")),
                                fixture(QStringLiteral("libulvo-fixture-beta.so")),
                                fixture(QStringLiteral("libulvo-fixture-broken.so")) };
    QCOMPARE(available.mid(0, 3), fixtures);
    QVERIFY(!available.contains(fixture(QStringLiteral("libnot-a-plugin.so"))));
    for (const QString& path : available)
        QCOMPARE(QFileInfo(path).canonicalFilePath(), path);
    // Reading the metadata maps no code.
    QVERIFY(!isMapped(fixtures.at(0)));
}

void TestPlugins::firstFolderWinsOnSameFileName()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString alpha = QStringLiteral("libulvo-fixture-alpha.so");
    QVERIFY(QFile::copy(fixture(alpha), dir.filePath(alpha)));
    const QString canonicalDir = QDir(dir.path()).canonicalPath();
    qputenv("ULVO_PLUGIN_PATH", (dir.path() + "/.:" + fixtureDir()).toLocal8Bit());

    const QStringList available = m_registry->availablePlugins();
    QCOMPARE(available.mid(0, 3),
             (QStringList{ canonicalDir + QLatin1Char('/') + alpha,
                           fixture(QStringLiteral("libulvo-fixture-beta.so")),
                           fixture(QStringLiteral("libulvo-fixture-broken.so")) }));
    QVERIFY(!available.contains(fixture(alpha)));
}

void TestPlugins::loadAnnouncesAndUnloadWithdraws_data()
{
    QTest::addColumn<bool>("pluginKeepsObjects");
    QTest::newRow("plug-in withdraws") << false;
    QTest::newRow("registry withdraws") << true;
}

void TestPlugins::loadAnnouncesAndUnloadWithdraws()
{
    QFETCH(bool, pluginKeepsObjects);
    LogCapture log;
    const QString alpha = fixture(QStringLiteral("libulvo-fixture-alpha.so"));
    QSignalSpy rendererAdded(m_registry, &UlvoRegistry::rendererAdded);
    QSignalSpy sourceAdded(m_registry, &UlvoRegistry::sourceAdded);
    QSignalSpy loaded(m_registry, &UlvoRegistry::pluginLoaded);

    QVERIFY(m_registry->loadPlugin(alpha));
    QCOMPARE(m_registry->loadedPlugins(), QStringList{ alpha });
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(loaded.at(0).at(0).toString(), alpha);
    QCOMPARE(rendererAdded.count(), 1);
    QCOMPARE(rendererAdded.at(0).at(0).toString(), kAlphaRenderer);
    QCOMPARE(sourceAdded.count(), 0);
    QVERIFY(sourceAdded.wait(10000));
    QCOMPARE(sourceAdded.at(0).at(0).toString(), kAlphaSource);
    QVERIFY(log.contains(QStringLiteral("UlvoRegistry: loaded plug-in")));
    QVERIFY(isMapped(alpha));

    QVERIFY(m_registry->loadPlugin(alpha));
    QCOMPARE(loaded.count(), 1);
    QCOMPARE(rendererAdded.count(), 1);
    // Listing reads the metadata of a loaded library too; that must not pin it.
    QVERIFY(m_registry->availablePlugins().contains(alpha));

    QPointer<UlvoRenderer> renderer = m_registry->renderer(kAlphaRenderer);
    QPointer<UlvoSource> source = m_registry->source(kAlphaSource);
    QVERIFY(renderer && source);
    QStringList journal;
    auto removed = [&](const QString& uuid) {
        journal << QStringLiteral("removed ") + uuid
                << QStringLiteral("alive %1").arg(!renderer.isNull() && !source.isNull());
    };
    connect(m_registry, &UlvoRegistry::rendererRemoved, this, removed);
    connect(m_registry, &UlvoRegistry::sourceRemoved, this, removed);
    connect(renderer, &QObject::destroyed, this, [&]() { journal << "destroyed renderer"; });
    connect(source, &QObject::destroyed, this, [&]() { journal << "destroyed source"; });
    connect(m_registry, &UlvoRegistry::pluginUnloaded, this, [&](const QString& path) {
        journal << QStringLiteral("unloaded ") + path
                << QStringLiteral("mapped %1").arg(isMapped(path));
    });

    if (pluginKeepsObjects)
        qputenv("ULVO_FIXTURE_KEEP_ON_UNLOAD", "1");
    QVERIFY(m_registry->unloadPlugin(alpha));
    QVERIFY(m_registry->loadedPlugins().isEmpty());
    QCOMPARE(m_registry->renderers(), QList<UlvoRenderer*>());
    QCOMPARE(m_registry->sources(), QList<UlvoSource*>());
    QCOMPARE(journal,
             (QStringList{ "removed " + kAlphaRenderer, "alive 1", "removed " + kAlphaSource,
                           "alive 1" }));

    QTRY_COMPARE_WITH_TIMEOUT(journal.size(), 8, 10000);
    QCOMPARE(
        journal.mid(4),
        (QStringList{ "destroyed renderer", "destroyed source", "unloaded " + alpha, "mapped 0" }));
    disconnect(m_registry, nullptr, this, nullptr);
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestPlugins::reloadWhileUnloadPending()
{
    const QString alpha = fixture(QStringLiteral("libulvo-fixture-alpha.so"));
    QSignalSpy sourceAdded(m_registry, &UlvoRegistry::sourceAdded);
    QSignalSpy unloaded(m_registry, &UlvoRegistry::pluginUnloaded);

    QVERIFY(m_registry->loadPlugin(alpha));
    QPointer<UlvoRenderer> first = m_registry->renderer(kAlphaRenderer);
    QVERIFY(first);
    // Unloaded before its deferred source came: that source never comes.
    QVERIFY(m_registry->unloadPlugin(alpha));
    QVERIFY(m_registry->loadPlugin(alpha));
    QVERIFY(first.isNull());
    QCOMPARE(unloaded.count(), 1);
    QCOMPARE(m_registry->loadedPlugins(), QStringList{ alpha });
    QVERIFY(m_registry->renderer(kAlphaRenderer));

    QVERIFY(sourceAdded.wait(10000));
    drainEvents();
    QCOMPARE(sourceAdded.count(), 1);
    QCOMPARE(unloaded.count(), 1);
    QVERIFY(m_registry->source(kAlphaSource));
}

void TestPlugins::brokenPluginFailsToLoad()
{
    LogCapture log;
    const QString broken = fixture(QStringLiteral("libulvo-fixture-broken.so"));
    QVERIFY(m_registry->availablePlugins().contains(broken));
    QSignalSpy loaded(m_registry, &UlvoRegistry::pluginLoaded);

    QVERIFY(!m_registry->loadPlugin(broken));
    const QStringList warnings = log.texts(QtWarningMsg);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.at(0).contains(broken), qPrintable(warnings.at(0)));
    // The loader's own reason is passed on.
    QVERIFY2(warnings.at(0).contains(QLatin1String("ulvo_fixture_missing_value")),
             qPrintable(warnings.at(0)));
    QCOMPARE(loaded.count(), 0);
    QVERIFY(m_registry->loadedPlugins().isEmpty());
    QVERIFY(m_registry->renderers().isEmpty());
    QVERIFY(!isMapped(broken));
}

// Listed, so that a tester sees it refused and why; never mapped, since code
// built against another interface must not run here at all.
void TestPlugins::refusesPluginOfAnotherInterface()
{
    const QString folder = fixtureDir() + QStringLiteral("/other-interface");
    const QString other = folder + QStringLiteral("/libulvo-fixture-other-interface.so");
    qputenv("ULVO_PLUGIN_PATH", folder.toLocal8Bit());
    LogCapture log;
    QSignalSpy loaded(m_registry, &UlvoRegistry::pluginLoaded);
    QSignalSpy rendererAdded(m_registry, &UlvoRegistry::rendererAdded);
    QVERIFY(m_registry->availablePlugins().contains(other));

    QVERIFY(!m_registry->loadPlugin(other));
    const QStringList warnings = log.texts(QtWarningMsg);
    QCOMPARE(warnings.size(), 1);
    const QStringList parts{ other, QStringLiteral("plug-in interface \"99.0\""),
                             QStringLiteral("framework has \"" ULVO_PLUGIN_INTERFACE_VERSION
                                            "\"") };
    for (const QString& part : parts)
        QVERIFY2(warnings.at(0).contains(part), qPrintable(warnings.at(0)));
    drainEvents();
    QCOMPARE(loaded.count(), 0);
    QCOMPARE(rendererAdded.count(), 0);
    QVERIFY(m_registry->loadedPlugins().isEmpty());
    QVERIFY(!isMapped(other));
}

void TestPlugins::refusesNamesNotListed_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("not a plug-in") << fixture(QStringLiteral("libnot-a-plugin.so"));
    QTest::newRow("missing file") << fixture(QStringLiteral("libulvo-fixture-gamma.so"));
    QTest::newRow("file name only") << QStringLiteral("libulvo-fixture-alpha.so");
    QTest::newRow("base name only") << QStringLiteral("ulvo-fixture-alpha");
    QTest::newRow("not canonical") << fixtureDir() + QStringLiteral("/./libulvo-fixture-alpha.so");
    QTest::newRow("outside the path") << QString();
    QTest::newRow("empty") << QString();
}

void TestPlugins::refusesNamesNotListed()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    if (QByteArray(QTest::currentDataTag()) == "outside the path") {
        name = QDir(dir.path()).canonicalPath() + QStringLiteral("/libulvo-fixture-alpha.so");
        QVERIFY(QFile::copy(fixture(QStringLiteral("libulvo-fixture-alpha.so")), name));
    }
    LogCapture log;
    QSignalSpy loaded(m_registry, &UlvoRegistry::pluginLoaded);

    QVERIFY(!m_registry->loadPlugin(name));
    const QStringList warnings = log.texts(QtWarningMsg);
    QCOMPARE(warnings.size(), 1);
    QVERIFY(warnings.at(0).contains(QLatin1String("refused to load")));
    QVERIFY(warnings.at(0).contains(name));
    QCOMPARE(loaded.count(), 0);
    QVERIFY(m_registry->loadedPlugins().isEmpty());
    QVERIFY(!isMapped(fixture(QStringLiteral("libulvo-fixture-alpha.so"))));
    if (!name.isEmpty())
        QVERIFY(!isMapped(name));
}

void TestPlugins::unloadOfUnloadedFails()
{
    LogCapture log;
    QSignalSpy unloaded(m_registry, &UlvoRegistry::pluginUnloaded);
    QVERIFY(!m_registry->unloadPlugin(fixture(QStringLiteral("libulvo-fixture-alpha.so"))));
    QVERIFY(!m_registry->unloadPlugin(QString()));
    QCOMPARE(log.count(QStringLiteral("not loaded")), 2);
    drainEvents();
    QCOMPARE(unloaded.count(), 0);
}

ULVO_TEST_MAIN(TestPlugins)
#include "tst_framework_plugins.moc"
