/*
 * Checks which default plug-ins are loaded, and that one of them prepares off the GUI thread, by
 * running a separate probe program and reading what it prints. Each test fills a copy of the
 * environment with ULVO_PLUGIN_PATH and ULVO_AUTOLOAD, hands it to runProbe(), and picks the sync,
 * loaded and renderers lines out of the output with field(). The settings travel only in the
 * child's environment, so this process stays unchanged and no case sees plug-ins that an earlier
 * case loaded.
 */
#include "TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QtTest>

namespace {

// An environment variable set at run time wins over the path compiled in under the same name. The
// path is made canonical because the tests compare it as text with the paths the probe prints;
// canonicalPath() gives an empty string for a folder that does not exist.
QString fixtureDir()
{
    const QString fromEnv = qEnvironmentVariable("ULVO_TEST_PLUGIN_DIR");
    const QString dir = fromEnv.isEmpty() ? QStringLiteral(ULVO_TEST_PLUGIN_DIR) : fromEnv;
    return QDir(dir).canonicalPath();
}

// The value after "key:" on the probe's output line of that key, split at commas.
QStringList field(const QString& output, const QString& key)
{
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        // The colon is part of the match, so a key cannot match a longer key that begins with it.
        // "loaded:/a,/b" gives {"/a", "/b"}, and "sync:" gives an empty list because empty parts
        // are skipped.
        if (line.startsWith(key + QLatin1Char(':')))
            return line.mid(key.size() + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    // A missing line must not look like an empty one, so it yields a one-element list that fails a
    // comparison with an empty list and names the key in the failure.
    return { QStringLiteral("<no %1 line>").arg(key) };
}

// Runs the probe process in `env`; false, with a failure, when it did not end
// normally.
bool runProbe(const QProcessEnvironment& env, QString* output)
{
    QProcess probe;
    probe.setProcessEnvironment(env);
    // Standard error stays out of the text that field() parses and is kept for the failure message
    // below.
    probe.setProcessChannelMode(QProcess::SeparateChannels);
    probe.start(QStringLiteral(ULVO_AUTOLOAD_PROBE), QStringList());
    // This is also false when the program could not be started, not just after the 60 seconds.
    if (!probe.waitForFinished(60000)) {
        // qFail() records the failure but does not leave the function, hence the false that
        // callers check with QVERIFY.
        QTest::qFail("the probe did not end", __FILE__, __LINE__);
        return false;
    }
    *output = QString::fromLocal8Bit(probe.readAllStandardOutput());
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        QTest::qFail(qPrintable(QString::fromLocal8Bit(probe.readAllStandardError())), __FILE__,
                     __LINE__);
        return false;
    }
    return true;
}

} // namespace

// Deferred loading of the default plug-ins, one probe process per case.
class TestAutoload : public QObject
{
    Q_OBJECT
private slots:
    void honoursAutoload_data();
    void honoursAutoload();
    void preparedPluginPreparesOffTheGuiThreadFirst();
};

void TestAutoload::honoursAutoload_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expected");
    const QString alpha = QStringLiteral("alpha");
    const QString beta = QStringLiteral("beta");
    // The "set" column tells a variable that is absent from one that is set to nothing: the first
    // loads all plug-ins, the second none.
    QTest::newRow("unset loads all") << false << QString() << QStringList{ alpha, beta };
    QTest::newRow("none") << true << QStringLiteral("none") << QStringList();
    QTest::newRow("empty") << true << QString() << QStringList();
    QTest::newRow("file name") << true << QStringLiteral("libulvo-fixture-beta.so")
                               << QStringList{ beta };
    QTest::newRow("base name") << true << QStringLiteral("ulvo-fixture-alpha")
                               << QStringList{ alpha };
    // The value names beta first, has blanks around the names and ends in a comma, yet alpha is
    // expected first: the load order does not follow the list, and the empty last part names
    // nothing.
    QTest::newRow("list with blanks")
        << true << QStringLiteral(" ulvo-fixture-beta , libulvo-fixture-alpha.so,")
        << QStringList{ alpha, beta };
    QTest::newRow("unknown name") << true << QStringLiteral("ulvo-fixture-gamma") << QStringList();
}

void TestAutoload::honoursAutoload()
{
    QFETCH(bool, set);
    QFETCH(QString, value);
    QFETCH(QStringList, expected);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ULVO_PLUGIN_PATH"), fixtureDir());
    // The copied system environment may already hold ULVO_AUTOLOAD, so the unset case has to
    // remove it explicitly.
    if (set)
        env.insert(QStringLiteral("ULVO_AUTOLOAD"), value);
    else
        env.remove(QStringLiteral("ULVO_AUTOLOAD"));
    QString output;
    QVERIFY(runProbe(env, &output));

    QCOMPARE(field(output, QStringLiteral("sync")), QStringList());
    // Plug-ins of the build's own folder may load too; only the fixtures count.
    QStringList loaded;
    for (const QString& path : field(output, QStringLiteral("loaded"))) {
        if (path.startsWith(fixtureDir() + QLatin1Char('/')))
            loaded << path;
    }
    // Turns a short name into what the probe should print: "beta" becomes the path ending in
    // /libulvo-fixture-beta.so and the renderer fixture-beta-renderer.
    QStringList expectedPaths;
    QStringList expectedRenderers;
    for (const QString& name : expected) {
        expectedPaths << fixtureDir() + QStringLiteral("/libulvo-fixture-%1.so").arg(name);
        expectedRenderers << QStringLiteral("fixture-%1-renderer").arg(name);
    }
    // The order counts here, while the renderers below only need to be present, since other
    // plug-ins may add their own.
    QCOMPARE(loaded, expectedPaths);
    const QStringList renderers = field(output, QStringLiteral("renderers"));
    for (const QString& renderer : expectedRenderers)
        QVERIFY2(renderers.contains(renderer), qPrintable(renderers.join(QLatin1Char(','))));
}

// A default plug-in that implements UlvoPluginPreparation gets prepare() on
// a thread of the registry's own, before load() on the GUI thread; the
// others beside it load as ever.
void TestAutoload::preparedPluginPreparesOffTheGuiThreadFirst()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString prepared = fixtureDir() + QStringLiteral("/prepared");
    // Two folders joined by a colon: the prepared plug-in lies in a subfolder of its own, so the
    // other tests, which pass only the parent, do not expect it.
    env.insert(QStringLiteral("ULVO_PLUGIN_PATH"), prepared + QLatin1Char(':') + fixtureDir());
    env.insert(QStringLiteral("ULVO_AUTOLOAD"),
               QStringLiteral("ulvo-fixture-prepared,ulvo-fixture-alpha"));
    QString output;
    QVERIFY(runProbe(env, &output));

    QCOMPARE(field(output, QStringLiteral("sync")), QStringList());
    QStringList loaded = field(output, QStringLiteral("loaded"));
    // Sorted because the order in which the two finish loading is not what is tested. After
    // sorting, alpha comes first, as "/libulvo" sorts before "/prepared".
    loaded.sort();
    QCOMPARE(loaded,
             QStringList({ fixtureDir() + QStringLiteral("/libulvo-fixture-alpha.so"),
                           prepared + QStringLiteral("/libulvo-fixture-prepared.so") }));
    const QStringList renderers = field(output, QStringLiteral("renderers"));
    // This process cannot see the probe's threads, so the off-GUI preparation is judged by this
    // renderer name in the output.
    QVERIFY2(renderers.contains(QStringLiteral("fixture-prepared-off-gui")),
             qPrintable(renderers.join(QLatin1Char(','))));
    QVERIFY2(renderers.contains(QStringLiteral("fixture-alpha-renderer")),
             qPrintable(renderers.join(QLatin1Char(','))));
}

ULVO_TEST_MAIN(TestAutoload)
#include "tst_framework_autoload.moc"
