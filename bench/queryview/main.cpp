// The query tab's "All songs" in the real window, over generated stores of
// 1,000 to 1,000,000 songs: the execute button through the source and query
// controllers, the tracker model streaming into the query view and its count
// label. At each size: the time to the first block and to the end, and the
// memory the process holds for the shown result, against a bare sqlite3 loop
// that reads the same rows in the same order. The time to every row shown
// grows with the rows and no faster (each tenfold size at most elevenfold
// time), and at 1,000,000 songs it is at most half of what the sqlite3 shell
// takes over a store of the previous schema with the previous version's SQL
// (what a tester had before). While the 100,000 rows stream, the GUI thread
// must never go more than 16 ms without serving a 1 ms timer. The million-
// song stores are made once and kept in the cache folder.

#include "BareSqliteLoop.h"
#include "BenchClock.h"
#include "BenchReport.h"
#include "EventLoopIdle.h"
#include "GeneratedStores.h"
#include "GuiSession.h"
#include "QueryTabRun.h"
#include "StallMeter.h"

#include "UlvoQueryCatalog.h"
#include "UlvoSchema.h"
#include "UlvoTrackerModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int SizeCount = 4;
constexpr int Sizes[SizeCount] = { 1000, 10000, 100000, 1000000 };
const char* const SizeTexts[SizeCount] = { "1,000", "10,000", "100,000", "1,000,000" };
constexpr int RoundsAt[SizeCount] = { 5, 5, 5, 3 };
// Made once and kept (a minute's work), with the previous schema's twin.
constexpr int CachedSongs = 1000000;
constexpr int StallSongs = 100000;
// The last schema whose songs do not carry their artist and album names and
// whose title index holds nothing but titles: the store a tester had before.
constexpr int PreviousSchema = 2;
constexpr double GrowthLimit = 11; // for ten times the rows
constexpr double ShellLimit = 0.5;
// "All songs" as the previous version ran it (the title index without the
// rows' values, artists and albums joined per row).
const char* const PreviousAllSongsSql =
    "SELECT s.id, s.title, s.uri, s.duration,"
    " CASE WHEN ar.name IS NULL OR ar.name = '' THEN ?2 ELSE ar.name END,"
    " CASE WHEN al.title IS NULL OR al.title = '' THEN ?1 ELSE al.title END,"
    " s.track, s.genre, s.play_count, s.last_played, s.added"
    " FROM songs s LEFT JOIN artists ar ON ar.id = s.artist_id"
    " LEFT JOIN albums al ON al.id = s.album_id ORDER BY s.title COLLATE NOCASE, s.id";
constexpr int StallRounds = 3;
constexpr int FirstBlock = 200; // the query controller's first block size
constexpr int TimeoutMs = 120000;
const char* const MemoryOption = "--memory";
// A first block within 100 ms shows at once to a tester.
constexpr double FirstBlockLimitMs = 100;
constexpr double StallLimitMs = 16;
struct Limit
{
    BenchReport::Bound bound;
    double limit;
};
// At 1,000 songs the fixed cost of two round trips to the reader thread and
// the window's repaints is nearly all of the time, against a loop of a few
// milliseconds: that size has to be complete within the same 100 ms. From
// 10,000 on the cost per row shows. The read walks the title index alone,
// well under a microsecond a row, so at 100,000 the model's and the view's
// own work per row is most of the time: they may add at most twice the
// read's; at 1,000,000, where the rows' memory weighs on both, at most as
// much again.
const Limit CompleteBound[SizeCount] = { { BenchReport::OursAtMost, 100 },
                                         { BenchReport::RatioAtMost, 4 },
                                         { BenchReport::RatioAtMost, 3 },
                                         { BenchReport::RatioAtMost, 2 } };
// Likewise memory: at 1,000 songs the view's and the reader's first
// allocations weigh more than the rows; at 100,000 the process may hold at
// most twice the rows' own bytes.
const Limit MemoryBound[SizeCount] = { { BenchReport::OursAtMost, 2 },
                                       { BenchReport::RatioAtMost, 4 },
                                       { BenchReport::RatioAtMost, 2 },
                                       { BenchReport::RatioAtMost, 2 } };
// The texts the query controller gives its model factory.
const char* const UnknownAlbum = "Unknown XQJ Album";
const char* const UnknownArtist = "Unknown XQJ Artist";

QString cacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/ulvo-bench/queryview");
}

// The store of `songs` at schema `version` (0 the current one): the large
// ones in the cache folder, named by the schema they hold.
QString storePath(const QTemporaryDir& dir, int songs, int version = 0)
{
    if (songs < CachedSongs)
        return dir.filePath(QStringLiteral("songs-%1.db").arg(songs));
    return cacheFolder()
        + QStringLiteral("/songs-%1-v%2.db")
              .arg(songs)
              .arg(version > 0 ? version : UlvoSchema::currentVersion());
}

// Written once a cached store is complete.
QString markerOf(const QString& path)
{
    return path + QStringLiteral(".complete");
}

// A session over the store at `path`, on the query tab, ready for queries.
std::unique_ptr<GuiSession> openSession(const QString& path)
{
    qputenv("ULVO_STORE", QFile::encodeName(path));
    auto gui = std::make_unique<GuiSession>();
    if (!gui->waitUntilQueryable(TimeoutMs))
        return nullptr;
    gui->showTab("tab_query");
    return gui;
}

// In a process of its own, so nothing earlier was allocated and freed for
// the result to reuse: what the process holds once the result is shown,
// above what it held with the window idle on the query tab.
int memoryMain(const QString& path, int songs)
{
    std::unique_ptr<GuiSession> gui = openSession(path);
    if (!gui)
        return 1;
    EventLoopIdle::run(TimeoutMs);
    const qint64 before = BenchClock::residentBytes();
    const QueryTabRun run = QueryTabRun::run(*gui, songs);
    const qint64 held = BenchClock::residentBytes() - before;
    if (!run.error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(run.error));
        return 1;
    }
    std::printf("%lld\n", held);
    return 0;
}

qint64 measureMemory(const QString& path, int songs, QString* error)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                { QLatin1String(MemoryOption), path, QString::number(songs) });
    bool ok = child.waitForFinished(TimeoutMs) && child.exitStatus() == QProcess::NormalExit
        && child.exitCode() == 0;
    const qint64 held = ok ? child.readAllStandardOutput().trimmed().toLongLong(&ok) : -1;
    if (!ok)
        *error = QStringLiteral("the memory run failed");
    return ok ? held : -1;
}

struct SizeFigures
{
    QVector<double> first, complete, bareFirst, bareAll;
    qint64 held = -1;
    qint64 valueBytes = 0;
};

// Ours and the bare loop take turns, so that a machine busy with other work
// slows both alike. One run first replaces nothing; every timed run replaces
// the result before it, as a tester's next "Execute\nquery" does.
bool measureTimes(BenchReport& report, GuiSession& gui, int index, const QString& path,
                  SizeFigures* figures)
{
    const int songs = Sizes[index];
    BareSqliteLoop bare(path, UlvoQueryCatalog::sql(UlvoTrackerModel::AllSongs), FirstBlock);
    QueryTabRun run = QueryTabRun::run(gui, songs);
    for (int round = 0; round < RoundsAt[index] && run.error.isEmpty(); ++round) {
        const BareSqliteLoop::Result baseline = bare.run(UnknownAlbum, UnknownArtist);
        if (!baseline.error.isEmpty() || baseline.rows != songs) {
            report.fail(QStringLiteral("bare sqlite3 loop, %1 songs").arg(SizeTexts[index]),
                        baseline.error);
            return false;
        }
        run = QueryTabRun::run(gui, songs);
        figures->bareFirst << baseline.firstRowsMs;
        figures->bareAll << baseline.allRowsMs;
        figures->valueBytes = baseline.valueBytes;
        figures->first << run.firstBlockMs;
        figures->complete << run.completeMs;
    }
    if (!run.error.isEmpty()) {
        report.fail(QStringLiteral("\"All songs\", %1 songs").arg(SizeTexts[index]), run.error);
        return false;
    }
    return true;
}

void addFigures(BenchReport& report, int index, const SizeFigures& figures)
{
    const QString songs = QLatin1String(SizeTexts[index]);
    const int size = Sizes[index];
    report.add(QStringLiteral("\"Execute query\" to the first %1 rows shown, %2 songs "
                              "(median of %3)")
                   .arg(FirstBlock)
                   .arg(songs)
                   .arg(figures.first.size()),
               QStringLiteral("ms"), BenchClock::median(figures.first),
               BenchClock::median(figures.bareFirst),
               QStringLiteral("bare sqlite3 loop, first %1 rows, median").arg(FirstBlock),
               BenchReport::OursAtMost, FirstBlockLimitMs,
               QStringLiteral("query view, first block"), size);
    report.add(QStringLiteral("\"Execute query\", \"Fetch rest\" to every row shown, "
                              "%1 songs (median of %2)")
                   .arg(songs)
                   .arg(figures.complete.size()),
               QStringLiteral("ms"), BenchClock::median(figures.complete),
               BenchClock::median(figures.bareAll),
               QStringLiteral("bare sqlite3 loop, all rows, same order, median"),
               CompleteBound[index].bound, CompleteBound[index].limit, QStringLiteral("query view"),
               size);
    report.add(QStringLiteral("memory held for the shown result, above the idle window, "
                              "%1 songs")
                   .arg(songs),
               QStringLiteral("MB"), figures.held / 1e6, figures.valueBytes / 1e6,
               QStringLiteral("the row values' own bytes"), MemoryBound[index].bound,
               MemoryBound[index].limit, QStringLiteral("query view, memory"), size);
}

// The GUI thread while the rows stream, against the same timer over an idle
// event loop for as long.
void measureStall(BenchReport& report, GuiSession& gui, int songs)
{
    StallMeter meter;
    QVector<double> stalls, idleStalls;
    for (int round = 0; round < StallRounds; ++round) {
        QElapsedTimer streaming;
        streaming.start();
        const QueryTabRun run = QueryTabRun::run(gui, songs, &meter);
        const qint64 streamingMs = streaming.elapsed();
        if (!run.error.isEmpty()) {
            report.fail(QStringLiteral("\"All songs\" with the stall meter"), run.error);
            return;
        }
        stalls << meter.longestGapMs();
        idleStalls << meter.idleLongestGapMs(streamingMs);
    }
    report.add(QStringLiteral("longest GUI-thread stall from \"Fetch rest\" to 100,000 "
                              "rows shown (1 ms timer, worst of %1)")
                   .arg(StallRounds),
               QStringLiteral("ms"), BenchClock::maximum(stalls), BenchClock::maximum(idleStalls),
               QStringLiteral("same timer, idle event loop, as long, worst"),
               BenchReport::OursAtMost, StallLimitMs, QString(), 0);
}

// The stores this run needs: the small ones afresh, the cached ones where
// they are not complete yet.
bool makeStores(const QTemporaryDir& dir, QString* error)
{
    QVector<GeneratedStores::Store> stores;
    for (int songs : Sizes) {
        if (songs < CachedSongs)
            stores.append({ storePath(dir, songs), songs });
    }
    QDir().mkpath(cacheFolder());
    QVector<GeneratedStores::Store> cached = { { storePath(dir, CachedSongs), CachedSongs, 0 },
                                               { storePath(dir, CachedSongs, PreviousSchema),
                                                 CachedSongs, PreviousSchema } };
    for (const GeneratedStores::Store& store : cached) {
        if (QFileInfo::exists(markerOf(store.path)))
            continue;
        for (const char* suffix : { "", "-wal", "-shm" })
            QFile::remove(store.path + QLatin1String(suffix));
        stores.append(store);
    }
    if (!GeneratedStores::make(stores, error))
        return false;
    for (const GeneratedStores::Store& store : cached) {
        QFile marker(markerOf(store.path));
        if (!marker.exists() && !marker.open(QIODevice::WriteOnly)) {
            *error = QStringLiteral("cannot write %1").arg(marker.fileName());
            return false;
        }
    }
    return true;
}

// Every row shown grows with the rows: each tenfold size takes at most
// elevenfold time.
void addGrowthFigures(BenchReport& report, const double* completeMs)
{
    for (int index = 1; index < SizeCount; ++index) {
        if (Sizes[index] != 10 * Sizes[index - 1] || Sizes[index - 1] < 10000)
            continue;
        report.add(QStringLiteral("every row shown, %1 songs against %2 (ten times the "
                                  "rows)")
                       .arg(SizeTexts[index], SizeTexts[index - 1]),
                   QStringLiteral("ms"), completeMs[index], completeMs[index - 1],
                   QStringLiteral("ours at %1 songs, median").arg(SizeTexts[index - 1]),
                   BenchReport::RatioAtMost, GrowthLimit, QString(), 0);
    }
}

// The sqlite3 shell over the previous schema's store with the previous
// version's SQL, its rows written to nowhere: what a tester had before.
void measureShell(BenchReport& report, const QString& previousStore, double oursMs)
{
    const QByteArray script = QByteArray(".parameter set ?1 \"'") + UnknownAlbum + "'\"\n"
        + ".parameter set ?2 \"'" + UnknownArtist + "'\"\n" + PreviousAllSongsSql + ";\n";
    QVector<double> shellMs;
    for (int round = 0; round < RoundsAt[SizeCount - 1]; ++round) {
        QProcess shell;
        shell.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer clock;
        clock.start();
        shell.start(QStringLiteral("sqlite3"), { QStringLiteral("-batch"), previousStore });
        shell.write(script);
        shell.closeWriteChannel();
        const bool ran = shell.waitForFinished(TimeoutMs)
            && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
        shellMs << clock.nsecsElapsed() / 1e6;
        const QByteArray errors = shell.readAllStandardError();
        if (!ran || !errors.isEmpty()) {
            report.fail(QStringLiteral("the sqlite3 shell over the previous schema"),
                        QString::fromLocal8Bit(errors));
            return;
        }
    }
    report.add(QStringLiteral("every row shown, %1 songs, against the sqlite3 shell with "
                              "the previous SQL and schema (median of %2)")
                   .arg(SizeTexts[SizeCount - 1])
                   .arg(shellMs.size()),
               QStringLiteral("ms"), oursMs, BenchClock::median(shellMs),
               QStringLiteral("sqlite3 shell, output discarded, median"), BenchReport::RatioAtMost,
               ShellLimit, QString(), 0);
}

} // namespace

int main(int argc, char** argv)
{
    int childExit = 0;
    if (GeneratedStores::runChild(argc, argv, &childExit))
        return childExit;
    QApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], MemoryOption) == 0)
        return memoryMain(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());

    BenchReport report(QStringLiteral("queryview"));
    QTemporaryDir dir;
    QString error;
    if (!makeStores(dir, &error)) {
        report.fail(QStringLiteral("generated stores"), error);
        return report.exitCode();
    }

    double completeMs[SizeCount] = {};
    for (int index = 0; index < SizeCount; ++index) {
        const QString path = storePath(dir, Sizes[index]);
        SizeFigures figures;
        figures.held = measureMemory(path, Sizes[index], &error);
        std::unique_ptr<GuiSession> gui = openSession(path);
        if (figures.held < 0 || !gui) {
            report.fail(QStringLiteral("%1 songs").arg(SizeTexts[index]),
                        gui ? error : QStringLiteral("the store did not open"));
            return report.exitCode();
        }
        if (!measureTimes(report, *gui, index, path, &figures))
            return report.exitCode();
        addFigures(report, index, figures);
        completeMs[index] = BenchClock::median(figures.complete);
        if (Sizes[index] == StallSongs)
            measureStall(report, *gui, Sizes[index]);
    }
    addGrowthFigures(report, completeMs);
    measureShell(report, storePath(dir, CachedSongs, PreviousSchema), completeMs[SizeCount - 1]);
    return report.exitCode();
}
