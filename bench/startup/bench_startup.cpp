// Start-up: from the spawn of the program (the one scripts/run-gui.sh starts,
// with the bundled plug-ins loading by default) to its main window's first
// paint, against a bare Qt program that shows the same form. Both run under
// the offscreen platform, with a fresh home and data folder in a temporary
// directory and a small seeded media index; both mark the first paint the
// same way (an application event filter writing CLOCK_MONOTONIC), which the
// program does when ULVO_FIRST_PAINT_STAMP is set.

#include "BenchClock.h"
#include "BenchReport.h"
#include "SongLibrary.h"
#include "StartupProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

constexpr int Rounds = 31;
constexpr int SeededSongs = 200;
constexpr double Bound = 1.3;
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
    for (int round = 0; round < Rounds; ++round) {
        // Taking turns at going first keeps an order effect out of the ratio.
        const StartupProbe& first = round % 2 ? ours : bare;
        const StartupProbe& second = round % 2 ? bare : ours;
        const double a = first.run(&error);
        const double b = a < 0 ? -1 : second.run(&error);
        if (b < 0) {
            report.fail(QStringLiteral("start-up"), error);
            return report.exitCode();
        }
        (round % 2 ? oursMs : bareMs) << a;
        (round % 2 ? bareMs : oursMs) << b;
    }
    report.add({ QStringLiteral("spawn to the main window's first paint, offscreen platform, "
                                "bundled plug-ins, %1-song index (median of %2)")
                     .arg(SeededSongs)
                     .arg(Rounds),
                 QStringLiteral("ms"), BenchClock::median(oursMs), BenchClock::median(bareMs),
                 QStringLiteral("bare Qt program showing the same form, median"),
                 BenchReport::RatioAtMost, Bound });
    return report.exitCode();
}
