// The program as a tester starts it: the command line it reads, the log it
// writes from the start, and a clean exit when the window manager closes it.

#include "TestEnvironment.h"
#include "X11WindowCloser.h"

#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#ifndef ULVO_TEST_GUI_PROGRAM
#error "ULVO_TEST_GUI_PROGRAM must name the program under test"
#endif

namespace {

const char* const kTitle = "ULVO test-GUI";

QString lineWith(const QStringList& lines, const QString& text)
{
    for (const QString& line : lines) {
        if (line.contains(text))
            return line;
    }
    return QString();
}

int indexOf(const QStringList& lines, const QString& text)
{
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).contains(text))
            return i;
    }
    return -1;
}

} // namespace

class CommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commandLine_data();
    void commandLine();
};

void CommandLineTest::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server (run under Xvfb): the window is closed as a window manager does");
}

void CommandLineTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("logged"); // arguments on the count line
    QTest::addColumn<QStringList>("notLogged"); // arguments never on it
    QTest::addColumn<QString>("foundUrl"); // empty: no "Found URL:" line
    QTest::addColumn<bool>("played");
    QTest::addColumn<QString>("secret"); // on no line of the log

    QTest::newRow("no argument") << QStringList() << 1 << QStringList() << QStringList()
                                 << QString() << false << QString();
    QTest::newRow("Qt options only")
        << QStringList{ "-style", "fusion" } << 1 << QStringList()
        << QStringList{ "-style", "fusion" } << QString() << false << QString();
    QTest::newRow("several arguments")
        << QStringList{ "alpha", "beta", "gamma", "http://127.0.0.1:9/list.pls" } << 5
        << QStringList{ "alpha", "beta" } << QStringList{ "gamma", "list.pls" }
        << "Found URL: QUrl(\"http://127.0.0.1:9/list.pls\")" << true << QString();
    QTest::newRow("empty last argument")
        << QStringList{ "alpha", "" } << 3 << QStringList{ "alpha" } << QStringList()
        << "Found URL: QUrl(\"\")" << false << QString();
    QTest::newRow("addresses with a password")
        << QStringList{ "http://tester:s3cret@127.0.0.1:9/a.pls",
                        "http://tester:s3cret@127.0.0.1:9/list.pls" }
        << 3 << QStringList{ "http://tester@127.0.0.1:9/a.pls" } << QStringList()
        << "Found URL: QUrl(\"http://tester@127.0.0.1:9/list.pls\")" << true << "s3cret";
}

void CommandLineTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, count);
    QFETCH(QStringList, logged);
    QFETCH(QStringList, notLogged);
    QFETCH(QString, foundUrl);
    QFETCH(bool, played);
    QFETCH(QString, secret);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("ULVO_AUTOLOAD", "none");
    environment.insert("ULVO_STORE", dir.filePath("store.db"));
    environment.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.remove("QULVO_USE_INPUT_CTX");

    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(ULVO_TEST_GUI_PROGRAM), arguments);
    QVERIFY2(program.waitForStarted(30000), qPrintable(program.errorString()));
    const qint64 pid = program.processId();
    QTRY_VERIFY_WITH_TIMEOUT(X11WindowCloser::hasWindow(pid, kTitle), 60000);

    QVERIFY(X11WindowCloser::requestClose(pid, kTitle));
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    const QString log = QString::fromLocal8Bit(program.readAllStandardError());
    const QStringList connectWarnings = ConnectWarningGuard::connectWarningsIn(log);
    QVERIFY2(connectWarnings.isEmpty(), qPrintable(connectWarnings.join(QLatin1Char('\n'))));
    if (!secret.isEmpty())
        QVERIFY2(!log.contains(secret), qPrintable(log));
    const QStringList lines = log.split('\n');
    const QString countLine = lineWith(lines, "argc: ");
    QVERIFY2(countLine.contains(QStringLiteral("argc: %1 ").arg(count)), qPrintable(countLine));
    QVERIFY2(countLine.contains("ulvo-test-gui\""), qPrintable(countLine));
    for (const QString& argument : logged)
        QVERIFY2(countLine.contains('"' + argument + '"'), qPrintable(countLine));
    for (const QString& argument : notLogged)
        QVERIFY2(!countLine.contains(argument), qPrintable(countLine));
    if (foundUrl.isEmpty())
        QCOMPARE(indexOf(lines, "Found URL:"), -1);
    else
        QVERIFY2(!lineWith(lines, foundUrl).isEmpty(), qPrintable(lines.join('\n')));
    QCOMPARE(indexOf(lines, "UlvoGUIMain::playPlaylist(const QUrl&, const QString&)") >= 0, played);

    const QStringList startUp = { "ulvo-test-gui revision:", "ulvo-test-gui builtime:",
                                  "UlvoMainWindow::UlvoMainWindow()",
                                  "initTracking success was true" };
    int previous = -1;
    for (const QString& text : startUp) {
        const int at = indexOf(lines, text);
        QVERIFY2(at > previous, qPrintable(text + "\n" + lines.join('\n')));
        previous = at;
    }
    const int windowGone = indexOf(lines, "UlvoMainWindow::~UlvoMainWindow");
    const int hubGone = indexOf(lines, "UlvoGUIMain::~UlvoGUIMain");
    QVERIFY2(windowGone > previous && hubGone > windowGone, qPrintable(lines.join('\n')));
}

ULVO_TEST_MAIN(CommandLineTest)
#include "tst_gui_command_line.moc"
