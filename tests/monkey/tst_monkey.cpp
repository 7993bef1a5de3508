// Random actions on the whole program: the real hub and window, the real
// renderer and tracker source, a store indexed from short generated media,
// under X11. The program must keep answering, wire every connection it makes
// and never crash. "monkey seed: N" is printed at the start;
// ULVO_MONKEY_SEED=N replays the run and ULVO_MONKEY_ACTIONS /
// ULVO_MONKEY_SECONDS bound it. Each action is written to monkey-actions.log
// and the program's own debug log to monkey-program.log, both in the build
// folder of this suite.

#include "E2eSession.h"
#include "LogCapture.h"
#include "MonkeyLibrary.h"
#include "MonkeyRun.h"
#include "TestEnvironment.h"
#include "UlvoGUIMain.h"
#include "UlvoMainWindow.h"
#include "UlvoMessageHandler.h"

#include <QFile>
#include <QTest>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int StartMs = 120000; // plug-ins, GStreamer's registry, the store
// Fewer actions than this in the time allowed means the program, not the
// machine, is slow.
constexpr int ActionFloor = 2000;

QString logPath(const char* name)
{
    return QStringLiteral(ULVO_MONKEY_LOG_DIR "/") + QLatin1String(name);
}

// The program's debug log of 20,000 actions is too long for the test's own
// output; it goes to a file that outlives the hub, which logs at exit.
void logProgramToFile()
{
    static QFile file(logPath("monkey-program.log"));
    static QTextStream stream;
    file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    stream.setDevice(&file);
    UlvoMessageHandler::initUlvoLogging(true, &stream);
}

UlvoMainWindow* mainWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<UlvoMainWindow*>(top))
            return window;
    return nullptr;
}

} // namespace

class MonkeyTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void randomActionsLeaveTheProgramAnswering();

private:
    MonkeyLibrary m_library;
};

void MonkeyTest::initTestCase()
{
    QString error;
    QVERIFY2(m_library.prepare(&error), qPrintable(error));
    new UlvoGUIMain(qApp);
    logProgramToFile();
    QVERIFY(mainWindow());
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow()));
    QVERIFY2(E2e::waitForStartUp(StartMs), "the renderer, the source or the store never came");
}

void MonkeyTest::cleanupTestCase()
{
    if (UlvoMainWindow* window = mainWindow())
        window->close();
    QTRY_VERIFY_WITH_TIMEOUT(!mainWindow(), 10000);
}

void MonkeyTest::randomActionsLeaveTheProgramAnswering()
{
    LogCapture capture;
    const MonkeyRun::Settings settings = MonkeyRun::settingsFromEnvironment();
    MonkeyRun run(settings, logPath("monkey-actions.log"), &capture);
    run.exec();
    std::printf("monkey: %d actions in %.1f s (seed %u), slowest answer %lld ms after %s\n",
                run.actionsRun(), run.elapsedMs() / 1000.0, settings.seed,
                static_cast<long long>(run.slowestAnswerMs()),
                qPrintable(run.slowestAction()));
    std::fflush(stdout);

    const QString replay = QStringLiteral("; replay with ULVO_MONKEY_SEED=%1, actions in %2")
                               .arg(settings.seed)
                               .arg(logPath("monkey-actions.log"));
    QVERIFY2(run.failure().isEmpty(), qPrintable(run.failure() + replay));
    QVERIFY2(mainWindow(), "the main window is gone");
    const int floor = qMin(ActionFloor, settings.actions);
    QVERIFY2(run.actionsRun() >= floor,
             qPrintable(QStringLiteral("only %1 actions in the time allowed").arg(run.actionsRun())
                        + replay));
}

ULVO_TEST_MAIN(MonkeyTest)
#include "tst_monkey.moc"
