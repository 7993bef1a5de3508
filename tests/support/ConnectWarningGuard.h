#pragma once

#include <QString>
#include <QStringList>

class QObject;

// Fails the running test function on any "QObject::connect" or
// "QMetaObject::invokeMethod" warning: string-based connections otherwise
// fail silently. Every suite gets it through ULVO_TEST_MAIN
// (TestEnvironment.h). A warning on the GUI thread fails the test function
// it comes in at once; one from another thread fails the test function that
// runs when the GUI thread next turns its event loop; one outside any test
// function (start-up, the test object's or the application's destruction)
// fails the run. A test that provokes such a warning on purpose holds an
// Allowance meanwhile.
//
// Its message handler is the one the suites' log captures record through.
// Code under test that installs a handler of its own (the program's logging)
// is kept under it: the next event the GUI thread delivers puts the guard's
// handler back on top, passing messages on to the new one.
class ConnectWarningGuard
{
public:
    // QTest::qExec with the guard in place; the number of failed test
    // functions, at least 1 when a warning came outside any of them.
    static int exec(QObject* testObject, int argc, char** argv);
    // After exec(): the guard again until the process ends, and the result
    // made a failure when a warning came meanwhile.
    static void watchUntilExit();
    static int resultAtExit(int result);

    // Puts the handler in place, or back on top of one that took its place
    // (a capture does, so it records whatever was installed meanwhile).
    static void keepOnTop();
    static bool isConnectWarning(const QString& text);
    // The warning lines of that kind in the log of a program run as a child
    // process, which no guard in this process sees.
    static QStringList connectWarningsIn(const QString& log);

    // While one is alive, connect and invoke warnings fail nothing.
    class Allowance
    {
    public:
        Allowance();
        ~Allowance();
        Allowance(const Allowance&) = delete;
        Allowance& operator=(const Allowance&) = delete;
    };
};
