// The built program run as a tester runs it, with a playlist file's URL as
// its last argument: it plays without a click once the renderer appears.

#include "E2eSession.h"
#include "TestEnvironment.h"
#include "X11WindowCloser.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>

namespace {

constexpr int PlayMs = 90000;
const char* const WindowTitle = "ULVO test-GUI";

} // namespace

class E2eCommandLineTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void playlistUrlPlaysWithoutAClick();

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
    QProcess program;
    program.setProcessChannelMode(QProcess::SeparateChannels);
    // The environment prepared above (store, plug-ins, sinks, home) is inherited.
    program.start(QStringLiteral(ULVO_E2E_GUI_PROGRAM),
                  { QUrl::fromLocalFile(m_session.plsPath()).toString() });
    QVERIFY2(program.waitForStarted(10000), qPrintable(program.errorString()));
    QString log;
    // The program's debug log stays in the build folder for a look afterwards.
    const auto ending = qScopeGuard([&program, &log] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished();
        }
        QDir().mkpath(QStringLiteral(ULVO_E2E_LOG_DIR));
        QFile file(QStringLiteral(ULVO_E2E_LOG_DIR "/e2e-command-line-program.log"));
        if (file.open(QIODevice::WriteOnly))
            file.write(log.toLocal8Bit() + program.readAllStandardError());
    });

    const auto logged = [&program, &log](const QString& text) {
        log += QString::fromLocal8Bit(program.readAllStandardError());
        return log.contains(text);
    };
    QVERIFY(QTest::qWaitFor([&] { return logged(QStringLiteral("Found URL:")); }, PlayMs));
    QVERIFY2(QTest::qWaitFor([&] { return logged(QStringLiteral("Playing.")); }, PlayMs),
             qPrintable(log.right(3000)));
    // Logged just after "Playing.", and the pipe may hand the two lines over
    // in different reads.
    QVERIFY2(QTest::qWaitFor([&] {
                 return logged(QStringLiteral("UlvoMainWindow::showPauseButton"));
             }, PlayMs),
             qPrintable(log.right(3000)));
    // What plays is the file named on the command line, as a playlist file.
    const QString request = QStringLiteral("UlvoGstRenderer::playUriWithType QUrl(\"%1\") "
                                           "\"audio/x-scpls\"")
                                .arg(QUrl::fromLocalFile(m_session.plsPath()).toString());
    QVERIFY2(log.contains(request), qPrintable(log.right(3000)));
    QVERIFY(log.indexOf(request) < log.indexOf(QStringLiteral("Playing.")));
    QVERIFY(!log.contains(QStringLiteral("UlvoRendererController::rendererOperationFailed")));

    QVERIFY(QTest::qWaitFor([&] { return X11WindowCloser::hasWindow(program.processId(),
                                                                   WindowTitle); },
                            PlayMs));
    QVERIFY(X11WindowCloser::requestClose(program.processId(), WindowTitle));
    QVERIFY2(program.waitForFinished(30000), "the program did not end when its window closed");
    log += QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QStringList connectWarnings = ConnectWarningGuard::connectWarningsIn(log);
    QVERIFY2(connectWarnings.isEmpty(), qPrintable(connectWarnings.join(QLatin1Char('\n'))));
}

ULVO_TEST_MAIN(E2eCommandLineTest)
#include "tst_e2e_commandline.moc"
