// Helper process for framework-fakes: a suite whose test functions each provoke a
// connect or invoke warning in one way, run one function at a time, so the
// connect-warning guard's verdict shows in the exit code and the output.
#include "ConnectWarningGuard.h"
#include "TestEnvironment.h"
#include "UlvoMessageHandler.h"

#include <QApplication>
#include <QTextStream>
#include <QtTest>

#include <thread>

namespace {

bool g_warnAtExit = false;

void connectToNothing()
{
    QObject sender;
    QObject::connect(&sender, SIGNAL(nothing()), &sender, SLOT(deleteLater()));
}

} // namespace

class GuardProbe : public QObject
{
    Q_OBJECT
public:
    ~GuardProbe() override
    {
        if (g_warnAtExit)
            connectToNothing();
    }

private slots:
    void warnsOnTheGuiThread()
    {
        connectToNothing();
    }

    void warnsFromAnotherThread()
    {
        std::thread worker([this]() { QMetaObject::invokeMethod(this, "nothing"); });
        worker.join();
        QCoreApplication::processEvents();
    }

    // As the program does at start: its own handler takes over the log.
    void warnsAfterTheProgramsLogTookOver()
    {
        static QString discarded;
        static QTextStream stream(&discarded);
        UlvoMessageHandler::initUlvoLogging(true, &stream);
        QObject window;
        QObject child(&window);
        connectToNothing();
    }

    void warnsUnderAnAllowance()
    {
        ConnectWarningGuard::Allowance expected;
        connectToNothing();
    }

    void warnsAtExit()
    {
        g_warnAtExit = true;
    }
};

ULVO_TEST_MAIN(GuardProbe)
#include "guard_probe.moc"
