// Start-up, from the spawn of the program (the one scripts/run-gui.sh starts,
// with the bundled plug-ins loading by default), against a bare Qt program
// that shows the same form, with a fresh home and data folder in a temporary
// directory and a small seeded media index:
// - under the offscreen platform, to the main window's first paint;
// - under X11 (a private Xvfb server, the xcb platform, as on a desktop),
//   until "UlvoGstRenderer" is in the renderer combo (the window's log line
//   that adds it reaches the bench), against the bare form's first paint:
//   what a tester waits for before the first Play.
// Both mark the first paint the same way (an application event filter
// writing CLOCK_MONOTONIC), which the program does when ULVO_FIRST_PAINT_STAMP
// is set.

#include "BenchClock.h"
#include "BenchReport.h"
#include "SongLibrary.h"
#include "StartupProbe.h"
#include "XvfbServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <functional>

namespace {

constexpr int Rounds = 31;
constexpr int X11Rounds = 15;
constexpr int SeededSongs = 200;
constexpr double Bound = 1.3;
// The renderer's start (GStreamer's and the plug-ins') comes on top of the
// window's own.
constexpr double RendererListedBound = 2.0;
// The bundled plug-ins: the renderer and the media-index source.
constexpr int BundledPlugins = 2;

// The program's environment: its own folders, the default plug-in set, the
// first-paint mark.
QProcessEnvironment environment(const QTemporaryDir& dir, const QString& store)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* folder : { "home", "data", "config", "cache" })
        QDir().mkpath(dir.filePath(QString::fromLatin1(folder)));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("ULVO_STORE"), store);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ULVO_FIRST_PAINT_STAMP"), QStringLiteral("1"));
    env.remove(QStringLiteral("ULVO_AUTOLOAD"));
    env.remove(QStringLiteral("ULVO_PLUGIN_PATH"));
    return env;
}

// Runs both `rounds` times, taking turns at going first so that an order
// effect stays out of the ratio. False, with `error` set, on a failure.
bool interleave(int rounds, const std::function<double(QString*)>& ours,
                const std::function<double(QString*)>& bare, QVector<double>* oursMs,
                QVector<double>* bareMs, QString* error)
{
    for (int round = 0; round < rounds; ++round) {
        const bool oursFirst = round % 2;
        const double a = oursFirst ? ours(error) : bare(error);
        const double b = a < 0 ? -1 : (oursFirst ? bare(error) : ours(error));
        if (b < 0)
            return false;
        *oursMs << (oursFirst ? a : b);
        *bareMs << (oursFirst ? b : a);
    }
    return true;
}

// Under X11: until the renderer is listed, against the bare form's paint.
void measureUnderX11(BenchReport& report, QProcessEnvironment env)
{
    XvfbServer server;
    QString error;
    if (!server.start(&error)) {
        report.fail(QStringLiteral("start-up under X11"), error);
        return;
    }
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), server.display());
    const StartupProbe ours(QStringLiteral(ULVO_GUI_PROGRAM), env);
    const StartupProbe bare(QStringLiteral(ULVO_BARE_PROGRAM), env);
    const QList<QByteArray> listed{ "UlvoMainWindow::showRendererName, \"UlvoGstRenderer\"",
                                    " true" };
    // Unmeasured: each once, for the X server's and the caches' first use.
    QVector<double> oursMs, bareMs;
    if (bare.run(&error) < 0 || ours.timeToLogLine(listed, &error) < 0
        || !interleave(
            X11Rounds, [&](QString* why) { return ours.timeToLogLine(listed, why); },
            [&](QString* why) { return bare.run(why); }, &oursMs, &bareMs, &error)) {
        report.fail(QStringLiteral("start-up under X11"), error);
        return;
    }
    report.add({ QStringLiteral("spawn until \"UlvoGstRenderer\" is in the renderer combo, "
                                "Xvfb with the xcb platform, bundled plug-ins, %1-song index "
                                "(median of %2)")
                     .arg(SeededSongs)
                     .arg(X11Rounds),
                 QStringLiteral("ms"), BenchClock::median(oursMs), BenchClock::median(bareMs),
                 QStringLiteral("bare Qt program showing the same form, first paint, median"),
                 BenchReport::RatioAtMost, RendererListedBound });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchReport report(QStringLiteral("startup"));
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("data/ulvo/media.db"));
    QDir().mkpath(dir.filePath(QStringLiteral("data/ulvo")));
    QString error;
    if (!SongLibrary(SeededSongs, 20, 5).make(store, &error)) {
        report.fail(QStringLiteral("a seeded media index"), error);
        return report.exitCode();
    }
    const QProcessEnvironment env = environment(dir, store);
    const StartupProbe ours(QStringLiteral(ULVO_GUI_PROGRAM), env);
    const StartupProbe bare(QStringLiteral(ULVO_BARE_PROGRAM), env);

    // Unmeasured: each program once into the page cache, and ours once to
    // its plug-ins' announcements, so the figure is of the default set-up.
    if (bare.run(&error) < 0
        || !ours.runUntilLogged("UlvoRegistry: loaded plug-in", BundledPlugins, &error)) {
        report.fail(QStringLiteral("start-up"), error);
        return report.exitCode();
    }
    QVector<double> oursMs, bareMs;
    if (!interleave(
            Rounds, [&](QString* why) { return ours.run(why); },
            [&](QString* why) { return bare.run(why); }, &oursMs, &bareMs, &error)) {
        report.fail(QStringLiteral("start-up"), error);
        return report.exitCode();
    }
    report.add({ QStringLiteral("spawn to the main window's first paint, offscreen platform, "
                                "bundled plug-ins, %1-song index (median of %2)")
                     .arg(SeededSongs)
                     .arg(Rounds),
                 QStringLiteral("ms"), BenchClock::median(oursMs), BenchClock::median(bareMs),
                 QStringLiteral("bare Qt program showing the same form, median"),
                 BenchReport::RatioAtMost, Bound });
    measureUnderX11(report, env);
    return report.exitCode();
}
