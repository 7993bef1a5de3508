// The built program run as a tester runs it, with a playlist file's URL as
// its last argument: it plays without a click once the renderer appears. An
// argument that names no playlist file a program could read (a FIFO, a link
// to a device, a huge file) is refused at once, and the program still ends
// when its window closes. It starts without launching a session bus.

#include "E2eSession.h"
#include "SpecialFiles.h"
#include "TestEnvironment.h"
#include "X11WindowCloser.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

constexpr int PlayMs = 90000;
const char* const WindowTitle = "ULVO test-GUI";

// The program with one argument, its debug log gathered as it comes; the
// log stays in the build folder for a look afterwards. A stand-in for the
// bus launcher libdbus runs when it finds no session bus comes first on the
// program's PATH: it leaves a mark and fails.
class ProgramRun
{
public:
    ProgramRun(const QString& argument, const QString& logName)
        : m_logName(logName)
    {
        m_program.setProcessChannelMode(QProcess::SeparateChannels);
        // The environment prepared above (store, plug-ins, sinks, home) is inherited.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (writeBusLauncherStandIn())
            environment.insert(QStringLiteral("PATH"),
                               m_bin.path() + QLatin1Char(':')
                                   + environment.value(QStringLiteral("PATH")));
        m_program.setProcessEnvironment(environment);
        m_program.start(QStringLiteral(ULVO_E2E_GUI_PROGRAM), { argument });
    }

    ~ProgramRun()
    {
        if (m_program.state() != QProcess::NotRunning) {
            m_program.kill();
            m_program.waitForFinished();
        }
        QDir().mkpath(QStringLiteral(ULVO_E2E_LOG_DIR));
        QFile file(QStringLiteral(ULVO_E2E_LOG_DIR "/") + m_logName);
        if (file.open(QIODevice::WriteOnly))
            file.write(log().toLocal8Bit());
    }

    QProcess& process()
    {
        return m_program;
    }

    QString log()
    {
        m_log += QString::fromLocal8Bit(m_program.readAllStandardError());
        return m_log;
    }

    bool launchedABus() const
    {
        return QFile::exists(m_bin.filePath(QStringLiteral("dbus-launch.ran")));
    }

    bool logged(const QString& text)
    {
        return log().contains(text);
    }

    bool waitForLog(const QString& text, int timeoutMs)
    {
        return QTest::qWaitFor([&] { return logged(text); }, timeoutMs);
    }

    // Closes a window through X11, as a window manager does.
    bool closeWindow(const QString& title = QLatin1String(WindowTitle))
    {
        const qint64 pid = m_program.processId();
        return QTest::qWaitFor([&] { return X11WindowCloser::hasWindow(pid, title); }, PlayMs)
            && X11WindowCloser::requestClose(pid, title);
    }

private:
    bool writeBusLauncherStandIn()
    {
        QFile launcher(m_bin.filePath(QStringLiteral("dbus-launch")));
        return m_bin.isValid() && launcher.open(QIODevice::WriteOnly)
            && launcher.write("#!/bin/sh\n: > \"$0.ran\"\nexit 1\n") > 0
            && launcher.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QTemporaryDir m_bin;
    QProcess m_program;
    QString m_log;
    const QString m_logName;
};

} // namespace

class E2eCommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void playlistUrlPlaysWithoutAClick();
    void specialFileArgumentIsRefused_data();
    void specialFileArgumentIsRefused();

private:
    E2eSession m_session;
};

void E2eCommandLineTest::initTestCase()
{
    QString error;
    QVERIFY2(m_session.prepare(&error), qPrintable(error));
}

void E2eCommandLineTest::playlistUrlPlaysWithoutAClick()
{
    ProgramRun run(QUrl::fromLocalFile(m_session.plsPath()).toString(),
                   QStringLiteral("e2e-command-line-program.log"));
    QProcess& program = run.process();
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
    QVERIFY(run.waitForLog(QStringLiteral("Found URL:"), PlayMs));
    // Its window is built: had it found no bus address, libdbus would have
    // forked a launcher from the multi-threaded program by now, and a child
    // like that can wait forever for a lock held at the fork.
    QVERIFY(!run.launchedABus());
    QVERIFY2(run.waitForLog(QStringLiteral("Playing."), PlayMs), qPrintable(run.log().right(3000)));
    // Logged just after "Playing.", and the pipe may hand the two lines over
    // in different reads.
    QVERIFY2(run.waitForLog(QStringLiteral("UlvoMainWindow::showPauseButton"), PlayMs),
             qPrintable(run.log().right(3000)));
    // What plays is the file named on the command line, as a playlist file.
    const QString request = QStringLiteral("UlvoGstRenderer::playUriWithType QUrl(\"%1\") "
                                           "\"audio/x-scpls\"")
                                .arg(QUrl::fromLocalFile(m_session.plsPath()).toString());
    const QString log = run.log();
    QVERIFY2(log.contains(request), qPrintable(log.right(3000)));
    QVERIFY(log.indexOf(request) < log.indexOf(QStringLiteral("Playing.")));
    QVERIFY(!log.contains(QStringLiteral("UlvoRendererController::rendererOperationFailed")));

    QVERIFY(run.closeWindow());
    QVERIFY2(program.waitForFinished(30000), "the program did not end when its window closed");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // Items of a playlist file are no items of the current playlist: asking
    // that playlist about "no item" (-1) is the normal path, and quiet.
    QVERIFY2(!run.log().contains(QStringLiteral("UlvoPlaylistBase::mediaInfo")),
             qPrintable(run.log().right(3000)));
    const QStringList connectWarnings = ConnectWarningGuard::connectWarningsIn(run.log());
    QVERIFY2(connectWarnings.isEmpty(), qPrintable(connectWarnings.join(QLatin1Char('\n'))));
}

void E2eCommandLineTest::specialFileArgumentIsRefused_data()
{
    SpecialFiles::addRows();
}

// A path as a tester types it ("ulvo-test-gui big-video.mkv"), always read
// as a playlist file: refused at once with its reason in the error log,
// read no further (the program's peak memory stays small), and the window
// closes the program without waiting on a reader.
void E2eCommandLineTest::specialFileArgumentIsRefused()
{
    QFETCH(int, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big-video.mkv"));
    QString error;
    QVERIFY2(SpecialFiles::make(SpecialFiles::Kind(kind), path, &error), qPrintable(error));
    ProgramRun run(path, QStringLiteral("e2e-command-line-%1.log").arg(kind));
    QProcess& program = run.process();
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));

    QVERIFY2(
        run.waitForLog(QStringLiteral("UlvoRendererController::rendererOperationFailed"), PlayMs),
        qPrintable(run.log().right(3000)));
    QVERIFY2(run.logged(QStringLiteral("not reading ") + path), qPrintable(run.log().right(3000)));
    QFile status(QStringLiteral("/proc/%1/status").arg(program.processId()));
    QVERIFY(status.open(QIODevice::ReadOnly));
    const QByteArray lines = status.readAll();
    const QByteArray peak = lines.mid(lines.indexOf("VmHWM:") + 6).split('\n').first();
    // In kB; the program alone takes some 100 MB.
    QVERIFY2(peak.trimmed().split(' ').first().toLongLong() < 1024 * 1024, peak.constData());

    // The error log opened for the tester; the window waits until it is closed.
    const QString errorLog = QStringLiteral("Renderer error log");
    QVERIFY(run.closeWindow(errorLog));
    QVERIFY(QTest::qWaitFor(
        [&] { return !X11WindowCloser::hasWindow(program.processId(), errorLog); }, PlayMs));
    QVERIFY(run.closeWindow());
    QVERIFY2(program.waitForFinished(30000), "the program did not end when its window closed");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QStringList connectWarnings = ConnectWarningGuard::connectWarningsIn(run.log());
    QVERIFY2(connectWarnings.isEmpty(), qPrintable(connectWarnings.join(QLatin1Char('\n'))));
}

ULVO_TEST_MAIN(E2eCommandLineTest)
#include "tst_e2e_command_line.moc"
