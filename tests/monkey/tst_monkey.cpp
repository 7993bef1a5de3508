// Random actions on the whole program: the real hub and window, the real
// renderer and tracker source, a store indexed from short generated media,
// under X11. The program must keep answering, wire every connection it makes,
// never crash, and take the full count of actions. "monkey seed: N" is
// printed at the start; ULVO_MONKEY_SEED=N replays a run, ULVO_MONKEY_SEED=fresh
// takes a new seed (the suite monkey-fresh-seed does), and ULVO_MONKEY_ACTIONS /
// ULVO_MONKEY_SECONDS set the count and the time it must fit in. Each action
// is written to monkey-actions.log and the program's own debug log to
// monkey-program.log (monkey-fresh-… for a fresh seed), in the build folder
// of this suite.

#include "E2eSession.h"
#include "LogCapture.h"
#include "MonkeyLibrary.h"
#include "MonkeyRun.h"
#include "ProgramLaunch.h"
#include "TestEnvironment.h"
#include "UlvoGUIMain.h"
#include "UlvoMainWindow.h"
#include "UlvoMessageHandler.h"

#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int StartMs = 120000; // plug-ins, GStreamer's registry, the store

// A fresh seed's logs are kept apart from the fixed seed's: both suites may
// run at the same time.
QString logPath(const char* name)
{
    const bool fresh = qEnvironmentVariable("ULVO_MONKEY_SEED") == QLatin1String("fresh");
    return QStringLiteral(ULVO_MONKEY_LOG_DIR "/")
        + (fresh ? QStringLiteral("monkey-fresh-") : QStringLiteral("monkey-"))
        + QLatin1String(name);
}

// The program's debug log of thousands of actions is too long for the test's
// own output; it goes to a file that outlives the hub, which logs at exit.
void logProgramToFile()
{
    static QFile file(logPath("program.log"));
    static QTextStream stream;
    file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    stream.setDevice(&file);
    UlvoMessageHandler::initUlvoLogging(true, &stream);
}

// The tester's folder outlives the application object, whose shared
// services write the store last, as it goes.
MonkeyLibrary& library()
{
    static MonkeyLibrary library;
    return library;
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
    UlvoGUIMain* m_hub = nullptr;
};

void MonkeyTest::initTestCase()
{
    QString error;
    QVERIFY2(library().prepare(&error), qPrintable(error));
    QPointer<UlvoMainWindow> shown;
    m_hub = ProgramLaunch::start(qApp, &shown);
    logProgramToFile();
    QVERIFY(mainWindow());
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow(), ExposeMs));
    QVERIFY2(E2e::waitForStartUp(StartMs), "the renderer, the source or the store never came");
}

void MonkeyTest::cleanupTestCase()
{
    if (UlvoMainWindow* window = mainWindow())
        window->close();
    QTRY_VERIFY_WITH_TIMEOUT(!mainWindow(), 10000);
    delete m_hub;
    m_hub = nullptr;
}

void MonkeyTest::randomActionsLeaveTheProgramAnswering()
{
    LogCapture capture;
    const MonkeyRun::Settings settings = MonkeyRun::settingsFromEnvironment();
    MonkeyRun run(settings, logPath("actions.log"), &capture);
    run.exec();
    std::printf("monkey: %d of %d actions in %.1f s (seed %u), slowest answer %lld ms after %s\n",
                run.actionsRun(), settings.actions, run.elapsedMs() / 1000.0, settings.seed,
                static_cast<long long>(run.slowestAnswerMs()), qPrintable(run.slowestAction()));
    const QMap<QString, MonkeyRun::Answer> byKind = run.slowestByKind();
    for (auto kind = byKind.cbegin(); kind != byKind.cend(); ++kind) {
        std::printf("monkey: slowest answer of kind %s: %lld ms (%s)\n", qPrintable(kind.key()),
                    static_cast<long long>(kind->ms), qPrintable(kind->action));
    }
    std::fflush(stdout);

    const QString replay = QStringLiteral("; replay with ULVO_MONKEY_SEED=%1, actions in %2")
                               .arg(settings.seed)
                               .arg(logPath("actions.log"));
    QVERIFY2(run.failure().isEmpty(), qPrintable(run.failure() + replay));
    QVERIFY2(mainWindow(), "the main window is gone");
    QCOMPARE(run.actionsRun(), settings.actions);
}

ULVO_TEST_MAIN(MonkeyTest)
#include "tst_monkey.moc"
