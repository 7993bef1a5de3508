// Responsiveness: the monkey's fixed seed on the whole program as a tester
// runs it (the real hub, window and plug-ins, a store indexed from short
// generated media, the renderer's own choice of video sink, sound into a
// clock-synced fake sink) under X11 (a private Xvfb server, the xcb
// platform). For each kind of action (menu entries, list rows, buttons, ...)
// the slowest answer of the event loop after one, against the idle event
// loop's own worst stall measured in the same run: the same window open,
// nothing playing, for a stretch of its own before the actions. The ratio
// holds on a busy machine, where both grow.

#include "BenchReport.h"
#include "E2eSession.h"
#include "GuiSession.h"
#include "MonkeyLibrary.h"
#include "MonkeyRun.h"
#include "StallMeter.h"
#include "XvfbServer.h"

#include <QApplication>
#include <QTest>

#include <cstdio>

namespace {

constexpr int Actions = 3000;
constexpr int Seconds = 900;
constexpr int AnswerMs = 10000;
constexpr int StallSeconds = 90;
constexpr int StartMs = 120000;
constexpr qint64 IdleMs = 20000;
// A tester notices a stall of a few tenths of a second: on a quiet machine,
// where the idle loop's worst stall is a millisecond or two, that is a
// hundred times as long.
constexpr double Bound = 100;

bool startProgram(GuiSession& gui, QString* error)
{
    if (!gui.window() || !QTest::qWaitForWindowExposed(gui.windowWidget())) {
        *error = QStringLiteral("the main window did not show");
        return false;
    }
    if (!E2e::waitForStartUp(StartMs)) {
        *error = QStringLiteral("the renderer, the source or the store never came");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    BenchReport report(QStringLiteral("responsiveness"));
    XvfbServer server;
    QString error;
    if (!server.start(&error)) {
        report.fail(QStringLiteral("an X server"), error);
        return report.exitCode();
    }
    qputenv("DISPLAY", server.display().toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    // Outlives the application object, whose shared services write the
    // store last, as it goes.
    MonkeyLibrary library;
    QApplication app(argc, argv);
    if (!library.prepare(&error)) {
        report.fail(QStringLiteral("the tester's media"), error);
        return report.exitCode();
    }
    qputenv("ULVO_AUTOLOAD", "ulvo-gst-renderer,ulvo-tracker-source");
    GuiSession gui;
    if (!startProgram(gui, &error)) {
        report.fail(QStringLiteral("start-up"), error);
        return report.exitCode();
    }

    StallMeter meter;
    const double idleStall = meter.idleLongestGapMs(IdleMs);
    MonkeyRun::Settings settings;
    settings.seed = MonkeyRun::FixedSeed;
    settings.actions = Actions;
    settings.seconds = Seconds;
    settings.answerMs = AnswerMs;
    settings.stallSeconds = StallSeconds;
    MonkeyRun run(settings, library.folder() + QStringLiteral("/monkey-actions.log"), nullptr);
    run.exec();
    if (!run.failure().isEmpty()) {
        report.fail(QStringLiteral("the monkey's fixed seed"), run.failure());
        return report.exitCode();
    }

    const QMap<QString, MonkeyRun::Answer> byKind = run.slowestByKind();
    for (auto kind = byKind.cbegin(); kind != byKind.cend(); ++kind) {
        std::printf("responsiveness | slowest answer of kind %s came after %s\n",
                    qPrintable(kind.key()), qPrintable(kind->action));
        report.add(
            { QStringLiteral("slowest answer of the event loop after an action of kind "
                             "\"%1\" (%2 actions, the monkey's fixed seed %3)")
                  .arg(kind.key())
                  .arg(Actions)
                  .arg(MonkeyRun::FixedSeed),
              QStringLiteral("ms"), double(kind->ms), idleStall,
              QStringLiteral("1 ms timer, the same window idle, %1 s, worst").arg(IdleMs / 1000),
              BenchReport::RatioAtMost, Bound });
    }
    return report.exitCode();
}
