// The plug-in as the registry loads it: where the script comes from, a
// script with mistakes (one log line for each, the rest runs), reloading
// re-reads it, files that are no scripts are refused without waiting, and
// the start-up load happens only when a script is configured.

#include "LogCapture.h"
#include "SpecialFiles.h"
#include "TestEnvironment.h"
#include "UlvoRegistry.h"
#include "UlvoRenderer.h"
#include "UlvoSource.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// An upper limit in milliseconds, for the unload signal and for the probe process. Both waits end
// as soon as their event comes, so a larger value costs nothing when the tests pass.
constexpr int WaitMs = 30000;

// Empty when no available plug-in matches; initTestCase() turns that into a failure which lists
// what was found instead.
QString pluginPath()
{
    const QStringList found = UlvoRegistry::instance()->availablePlugins().filter(
        QStringLiteral("/libulvo-scripted.so"));
    return found.value(0);
}

// Missing parent directories are made first, since config/ulvo does not exist in a fresh temporary
// directory. Truncate matters when a script is rewritten at the same path: a shorter text must
// leave nothing of the longer one behind. The file is closed on return, so a load that follows
// reads the whole text.
bool write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Names come in the registry's order, which the comparisons with literal lists depend on.
QStringList rendererNames()
{
    QStringList names;
    for (UlvoRenderer* renderer : UlvoRegistry::instance()->renderers())
        names << renderer->name();
    return names;
}

QStringList sourceNames()
{
    QStringList names;
    for (UlvoSource* source : UlvoRegistry::instance()->sources())
        names << source->name();
    return names;
}

// The value after "key:" on the probe's output line of that key.
QStringList field(const QString& output, const QString& key)
{
    // "loaded:a,b" gives { a, b } and a bare "loaded:" gives an empty list. A missing line gives
    // one marker entry instead, so that it differs from a line without values.
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        // The colon is part of the match, so a longer key that merely begins with this one is
        // passed over.
        if (line.startsWith(key + QLatin1Char(':')))
            return line.mid(key.size() + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    return { QStringLiteral("<no %1 line>").arg(key) };
}

} // namespace

// The registry is one object for the whole process, so each test has to leave it without this
// plug-in. init() clears what selects a script, a test writes its script and loads, and cleanup()
// unloads and then looks at the log. The start-up load is the exception: it is watched from
// outside, in a probe process.
class TestScriptedPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void runsTheNamedScript();
    void readsTheConfiguredScript();
    void refusesWhatIsNoScript_data();
    void refusesWhatIsNoScript();
    void loadsAtStartOnlyWhenConfigured_data();
    void loadsAtStartOnlyWhenConfigured();

private:
    bool load();
    bool unload();

    // Shared by all tests of the run, so a script at the configured path has to be removed by the
    // test that wrote it, or a later load would read it.
    QTemporaryDir m_dir;
    QString m_plugin;
    std::unique_ptr<LogCapture> m_log;
};

void TestScriptedPlugin::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_plugin = pluginPath();
    QVERIFY2(!m_plugin.isEmpty(),
             qPrintable(UlvoRegistry::instance()->availablePlugins().join(QLatin1Char(' '))));
    // Has to be set before the first load. Otherwise a scripted.ulvo in the real configuration
    // directory of whoever runs the tests could be read.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
}

void TestScriptedPlugin::init()
{
    m_log.reset(new LogCapture);
    // Qt Test calls init() before every test and every data row, so a value set by an earlier one,
    // or inherited from the shell, does not reach the next load.
    qunsetenv("ULVO_SCRIPT");
}

void TestScriptedPlugin::cleanup()
{
    // Unloading comes before the log check, so connect warnings given while the plug-in goes are
    // caught too.
    QVERIFY(unload());
    ULVO_VERIFY_NO_CONNECT_WARNINGS(*m_log);
    m_log.reset();
}

bool TestScriptedPlugin::load()
{
    return UlvoRegistry::instance()->loadPlugin(m_plugin);
}

bool TestScriptedPlugin::unload()
{
    UlvoRegistry* registry = UlvoRegistry::instance();
    // Not loaded counts as success: cleanup() also runs after tests that never load the plug-in
    // here, or that failed before they could.
    if (!registry->loadedPlugins().contains(m_plugin))
        return true;
    // The spy is set up before the call because the signal may come during unloadPlugin() or
    // later. The count covers the first case and wait() the second; wait() alone would sit out the
    // full limit for a signal already given.
    QSignalSpy unloaded(registry, &UlvoRegistry::pluginUnloaded);
    return registry->unloadPlugin(m_plugin) && (unloaded.count() > 0 || unloaded.wait(WaitMs))
        && registry->renderers().isEmpty() && registry->sources().isEmpty();
}

void TestScriptedPlugin::runsTheNamedScript()
{
    const QString script = m_dir.filePath(QStringLiteral("named.ulvo"));
    QVERIFY(write(script,
                  "renderer \"Kitchen\"\n"
                  "  on play: stat Playing\n"
                  "renderer \"Hall\"\n"
                  "  at 5: withdraw\n"
                  "source \"Cloud\"\n"));
    qputenv("ULVO_SCRIPT", QFile::encodeName(script));
    QVERIFY(load());
    QCOMPARE(rendererNames(), (QStringList{ "Kitchen", "Hall" }));
    QCOMPARE(sourceNames(), QStringList{ "Cloud" });
    // One line for each mistake, naming the file and the line.
    QCOMPARE(m_log->texts(QtWarningMsg).filter(script).size(), 2);
    QVERIFY(
        m_log->contains(QStringLiteral("UlvoScripted: %1:2: unknown action \"stat\"").arg(script)));
    QVERIFY(m_log->contains(QStringLiteral("UlvoScripted: %1:4: a time like 1.5s").arg(script)));

    // Loaded again, the plug-in reads the script again.
    QVERIFY(unload());
    // ULVO_SCRIPT still names the same path, so only the file's content differs. "Cloud" missing
    // afterwards shows that nothing of the first load was kept.
    QVERIFY(write(script, "renderer \"Attic\"\n"));
    QVERIFY(load());
    QCOMPARE(rendererNames(), QStringList{ "Attic" });
    QVERIFY(sourceNames().isEmpty());
}

void TestScriptedPlugin::readsTheConfiguredScript()
{
    // Relative to the XDG_CONFIG_HOME set in initTestCase(); init() has already unset ULVO_SCRIPT.
    const QString configured = m_dir.filePath(QStringLiteral("config/ulvo/scripted.ulvo"));
    QVERIFY(write(configured, "source \"Configured\"\n"));
    QVERIFY(load());
    QCOMPARE(sourceNames(), QStringList{ "Configured" });

    // Without it, and without ULVO_SCRIPT, nothing is announced.
    QVERIFY(unload());
    QVERIFY(QFile::remove(configured));
    QVERIFY(load());
    QVERIFY(rendererNames().isEmpty() && sourceNames().isEmpty());
    QVERIFY(m_log->contains(QStringLiteral("UlvoScripted: no script: ULVO_SCRIPT is not set")));
}

void TestScriptedPlugin::refusesWhatIsNoScript_data()
{
    SpecialFiles::addRows();
}

void TestScriptedPlugin::refusesWhatIsNoScript()
{
    QFETCH(int, kind);
    const QString path = m_dir.filePath(QStringLiteral("special-%1").arg(kind));
    QString error;
    QVERIFY2(SpecialFiles::make(SpecialFiles::Kind(kind), path, &error), qPrintable(error));
    qputenv("ULVO_SCRIPT", QFile::encodeName(path));
    // A FIFO would hold the load, /dev/zero would never end, the sparse file
    // would take 10 GB: each is refused at once.
    QVERIFY(load());
    // load() succeeds even though the script is refused: the refusal shows only in the log and in
    // a registry without entries.
    QVERIFY(rendererNames().isEmpty() && sourceNames().isEmpty());
    QVERIFY(m_log->contains(QStringLiteral("UlvoScripted: cannot read the script %1:").arg(path)));
    QVERIFY(m_log->contains(SpecialFiles::refusalText(SpecialFiles::Kind(kind))));
    QFile::remove(path);
}

// The first three columns set up the probe's environment; the last two are what its output must
// show.
void TestScriptedPlugin::loadsAtStartOnlyWhenConfigured_data()
{
    QTest::addColumn<QString>("autoload");
    QTest::addColumn<bool>("named");
    QTest::addColumn<bool>("configured");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QStringList>("renderers");

    // The uuid given to the first renderer of a script that has no uuid line.
    const QStringList kitchen{ QStringLiteral("scripted-renderer-1") };
    QTest::newRow("no script") << QString() << false << false << false << QStringList();
    QTest::newRow("ULVO_SCRIPT") << QString() << true << false << true << kitchen;
    QTest::newRow("configured") << QString() << false << true << true << kitchen;
    // Naming the plug-in loads it without any script, so it is loaded but announces no renderer.
    QTest::newRow("ULVO_AUTOLOAD names it")
        << QStringLiteral("ulvo-scripted") << false << false << true << QStringList();
}

void TestScriptedPlugin::loadsAtStartOnlyWhenConfigured()
{
    QFETCH(QString, autoload);
    QFETCH(bool, named);
    QFETCH(bool, configured);
    QFETCH(bool, loaded);
    QFETCH(QStringList, renderers);

    // A new home for each row, so the script configured in one row is not found by the next.
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QByteArray script = "renderer \"Kitchen\"\n";
    // The copy includes what this process and the shell have set, so the variables under test are
    // replaced or removed before a row adds its own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.remove(QStringLiteral("ULVO_SCRIPT"));
    env.remove(QStringLiteral("ULVO_AUTOLOAD"));
    // An empty column leaves the variable unset, which is not the same as setting it to an empty
    // text.
    if (!autoload.isEmpty())
        env.insert(QStringLiteral("ULVO_AUTOLOAD"), autoload);
    if (named) {
        QVERIFY(write(home.filePath(QStringLiteral("named.ulvo")), script));
        env.insert(QStringLiteral("ULVO_SCRIPT"), home.filePath(QStringLiteral("named.ulvo")));
    }
    if (configured)
        QVERIFY(write(home.filePath(QStringLiteral("config/ulvo/scripted.ulvo")), script));
    // The other bundled plug-ins load too where nothing is named: fake sinks.
    env.insert(QStringLiteral("ULVO_GST_AUDIO_SINK"), QStringLiteral("fakesink"));
    env.insert(QStringLiteral("ULVO_GST_VIDEO_SINK"), QStringLiteral("fakesink"));

    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(ULVO_AUTOLOAD_PROBE), QStringList());
    // Also false when the probe could not be started at all.
    QVERIFY(probe.waitForFinished(WaitMs));
    const QString output = QString::fromLocal8Bit(probe.readAllStandardOutput());
    // The exit code means something only after a normal exit, so the status is tested first.
    QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0,
             qPrintable(QString::fromLocal8Bit(probe.readAllStandardError())));
    QCOMPARE(field(output, QStringLiteral("loaded")).contains(m_plugin), loaded);
    QStringList scripted;
    // Other plug-ins may have loaded and announced renderers of their own; only uuids with the
    // scripted prefix are compared.
    for (const QString& uuid : field(output, QStringLiteral("renderers"))) {
        if (uuid.startsWith(QLatin1String("scripted-")))
            scripted << uuid;
    }
    QCOMPARE(scripted, renderers);
}

ULVO_TEST_MAIN(TestScriptedPlugin)
#include "tst_scripted_plugin.moc"
