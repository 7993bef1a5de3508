#pragma once

#include "ConnectWarningGuard.h"

// Per-process set-up every test executable calls before QApplication exists:
// a private XDG_RUNTIME_DIR (0700) when none is set, a session bus address
// that never launches a bus when none is set, and the offscreen platform
// when no platform is chosen.
void ulvoPrepareTestEnvironment();

// How long a suite waits for a window to be exposed: under the X server the
// test command shares among the suites, QtTest's default five seconds is
// short on a loaded machine. Only a window that never comes waits it out.
constexpr int ExposeMs = 30000;

// Use in place of QTEST_MAIN so the environment is ready before Qt starts.
// The tests run with the connect-warning guard (ConnectWarningGuard.h) in
// place, which also watches the test object's and the application's
// destruction.
#define ULVO_TEST_MAIN(TestClass)                                                                  \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        ulvoPrepareTestEnvironment();                                                              \
        int result = 0;                                                                            \
        {                                                                                          \
            QApplication app(argc, argv);                                                          \
            app.setAttribute(Qt::AA_Use96Dpi, true);                                               \
            TestClass tc;                                                                          \
            QTEST_SET_MAIN_SOURCE_PATH                                                             \
            result = ConnectWarningGuard::exec(&tc, argc, argv);                                   \
            ConnectWarningGuard::watchUntilExit();                                                 \
        }                                                                                          \
        return ConnectWarningGuard::resultAtExit(result);                                          \
    }
