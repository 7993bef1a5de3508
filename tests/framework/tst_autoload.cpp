/*
 * Runs the probe program once per data row, with ULVO_AUTOLOAD set or removed, and reads its
 * standard output. fixtureDir() serves both as the probe's plug-in path and as the prefix that
 * picks the fixtures out of the loaded paths. field() turns a line of output into a list, which
 * honoursAutoload() compares with the paths and uuids it builds from the row's short names.
 */
#include "TestEnvironment.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QtTest>

namespace {

QString fixtureDir()
{
    const QString fromEnv = qEnvironmentVariable("ULVO_TEST_PLUGIN_DIR");
    const QString dir = fromEnv.isEmpty() ? QStringLiteral(ULVO_TEST_PLUGIN_DIR) : fromEnv;
    // Loaded paths are compared with this one as text, hence the canonical form.
    return QDir(dir).canonicalPath();
}

// The value after "key:" on the probe's output line of that key, split at commas.
QStringList field(const QString& output, const QString& key)
{
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(key + QLatin1Char(':')))
            return line.mid(key.size() + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    // A missing line must differ from an empty one: "sync:" gives an empty list and passes, no
    // such line gives this entry and fails.
    return {QStringLiteral("<no %1 line>").arg(key)};
}

} // namespace

// Deferred loading of the default plug-ins, one probe process per case.
class TestAutoload : public QObject
{
    Q_OBJECT
private slots:
    void honoursAutoload_data();
    void honoursAutoload();
};

void TestAutoload::honoursAutoload_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expected");
    const QString alpha = QStringLiteral("alpha");
    const QString beta = QStringLiteral("beta");
    QTest::newRow("unset loads all") << false << QString() << QStringList{alpha, beta};
    QTest::newRow("none") << true << QStringLiteral("none") << QStringList();
    QTest::newRow("empty") << true << QString() << QStringList();
    QTest::newRow("file name") << true << QStringLiteral("libulvo-fixture-beta.so")
                               << QStringList{beta};
    QTest::newRow("base name") << true << QStringLiteral("ulvo-fixture-alpha")
                               << QStringList{alpha};
    // Blanks and the trailing comma are ignored, and the expected order stays alpha, beta although
    // the value names beta first.
    QTest::newRow("list with blanks")
        << true << QStringLiteral(" ulvo-fixture-beta , libulvo-fixture-alpha.so,")
        << QStringList{alpha, beta};
    QTest::newRow("unknown name") << true << QStringLiteral("ulvo-fixture-gamma") << QStringList();
}

void TestAutoload::honoursAutoload()
{
    QFETCH(bool, set);
    QFETCH(QString, value);
    QFETCH(QStringList, expected);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ULVO_PLUGIN_PATH"), fixtureDir());
    // An empty value is not the same as none: set but empty loads nothing, unset loads both. So
    // the variable is removed when unset, lest one inherited from the test run decide the case.
    if (set)
        env.insert(QStringLiteral("ULVO_AUTOLOAD"), value);
    else
        env.remove(QStringLiteral("ULVO_AUTOLOAD"));
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.setProcessChannelMode(QProcess::SeparateChannels);
    probe.start(QStringLiteral(ULVO_AUTOLOAD_PROBE), QStringList());
    // Also false if the probe could not be started.
    QVERIFY(probe.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(probe.readAllStandardOutput());
    QVERIFY2(probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0,
             qPrintable(QString::fromLocal8Bit(probe.readAllStandardError())));

    // Nothing may be loaded yet when instance() returns.
    QCOMPARE(field(output, QStringLiteral("sync")), QStringList());
    // Plug-ins of the build's own folder may load too; only the fixtures count.
    QStringList loaded;
    for (const QString& path : field(output, QStringLiteral("loaded"))) {
        if (path.startsWith(fixtureDir() + QLatin1Char('/')))
            loaded << path;
    }
    QStringList expectedPaths;
    QStringList expectedRenderers;
    // For example, "beta" becomes libulvo-fixture-beta.so in the fixture folder and the uuid
    // fixture-beta-renderer.
    for (const QString& name : expected) {
        expectedPaths << fixtureDir() + QStringLiteral("/libulvo-fixture-%1.so").arg(name);
        expectedRenderers << QStringLiteral("fixture-%1-renderer").arg(name);
    }
    QCOMPARE(loaded, expectedPaths);
    // Other plug-ins may add renderers, so only the presence of the expected ones is checked.
    const QStringList renderers = field(output, QStringLiteral("renderers"));
    for (const QString& renderer : expectedRenderers)
        QVERIFY2(renderers.contains(renderer), qPrintable(renderers.join(QLatin1Char(','))));
}

ULVO_TEST_MAIN(TestAutoload)
#include "tst_autoload.moc"
