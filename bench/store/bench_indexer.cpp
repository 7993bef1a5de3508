// The indexer as a user runs it: `ulvo-index --store STORE FOLDER` as a child
// process on a terminal (its progress line drawn), over generated libraries
// of 1,000 to 50,000 tagged files (Ogg Vorbis, FLAC, MP3 and Opus in turn),
// against a bare TagLib loop over the same files on as many threads as the
// indexer uses, also a child process of its own. At each size: the first
// index into a new store against the loop, the peak memory of both, and from
// 20,000 files on an unchanged re-index against the first index. The
// libraries are made once and kept in the cache folder.

#include "BareTagLibLoop.h"
#include "BenchClock.h"
#include "BenchReport.h"
#include "TaggedFileSet.h"
#include "TerminalCommand.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstring>

namespace {

struct Size
{
    int files;
    const char* text;
    int rounds;
    // First index against the bare loop. The fixed costs of a process that
    // starts, makes a store and closes it (some 30 ms) are most of the time
    // at 1,000 files, against a loop of a few milliseconds, and still weigh at
    // 10,000: those sizes have bounds of their own.
    BenchReport::Bound bound;
    double limit;
    bool reindex; // the re-index figure at this size
};

const Size Sizes[] = {
    { 1000, "1,000", 5, BenchReport::OursAtMost, 150, false },
    { 10000, "10,000", 5, BenchReport::RatioAtMost, 2, false },
    { 20000, "20,000", 3, BenchReport::RatioAtMost, 1.3, true },
    { 50000, "50,000", 3, BenchReport::RatioAtMost, 1.3, true },
};
// A fixed working set: the peak may not grow with the library.
constexpr double PeakMemoryLimitMB = 40;
constexpr double ReindexLimit = 0.1;
const char* const BareLoopOption = "--bare-loop";

QString libraryFolder(int files)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/ulvo-bench/indexer/library-%1").arg(files);
}

// The child that runs the bare loop: the paths from the list, then one timed
// run; prints "milliseconds files-read".
int bareLoopMain(int threads, const QString& list)
{
    QFile file(list);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(list));
        return 1;
    }
    QByteArrayList paths = file.readAll().split('\n');
    paths.removeAll(QByteArray());
    int read = 0;
    const double ms = BareTagLibLoop(paths, threads).run(&read);
    std::printf("%.3f %d\n", ms, read);
    return 0;
}

struct Run
{
    double ms = 0;
    double peakMB = 0;
    QString error;
};

Run bareLoop(const TaggedFileSet& files, int threads, int expected)
{
    const TerminalCommand::Result child = TerminalCommand::run(
        QCoreApplication::applicationFilePath(),
        { QLatin1String(BareLoopOption), QString::number(threads), files.pathList() });
    Run run;
    run.peakMB = child.peakMB;
    const QStringList fields = QString::fromLocal8Bit(child.output).simplified().split(' ');
    run.ms = fields.value(0).toDouble();
    if (!child.ran || child.exitCode != 0 || fields.value(1).toInt() != expected) {
        run.error = child.error.isEmpty() ? QStringLiteral("the bare loop read %1 of %2 files: %3")
                                                .arg(fields.value(1))
                                                .arg(expected)
                                                .arg(QString::fromLocal8Bit(child.output))
                                          : child.error;
    }
    return run;
}

void removeStore(const QString& store)
{
    for (const char* suffix : { "", "-wal", "-shm" })
        QFile::remove(store + QLatin1String(suffix));
}

// ulvo-index on a terminal; its summary line must count `added` files added
// and `unchanged` unchanged, none unreadable.
Run indexCommand(const QString& store, const QString& folder, int added, int unchanged)
{
    const TerminalCommand::Result child = TerminalCommand::run(QStringLiteral(ULVO_INDEX_TOOL),
                                                               { "--store", store, folder });
    Run run;
    run.ms = child.wallMs;
    run.peakMB = child.peakMB;
    const QString output = QString::fromLocal8Bit(child.output);
    const QString expected = QStringLiteral(" %1 added, 0 updated, %2 unchanged, 0 removed, "
                                            "0 unreadable")
                                 .arg(added)
                                 .arg(unchanged);
    if (!child.ran || child.exitCode != 0 || !output.contains(expected)) {
        run.error = child.error.isEmpty()
            ? QStringLiteral("ulvo-index exit status %1, expected \"%2\" in: %3")
                  .arg(child.exitCode)
                  .arg(expected, output.right(400))
            : child.error;
    }
    return run;
}

struct SizeRuns
{
    QVector<double> bareMs, firstMs, againMs;
    double barePeakMB = 0, firstPeakMB = 0, againPeakMB = 0;
};

// One round: the bare loop, a first index into a new store, the re-index.
// Ours and the loop take turns, so a machine busy with other work slows both
// alike.
bool measureRound(BenchReport& report, const Size& size, const TaggedFileSet& files,
                  const QString& store, int threads, SizeRuns* runs)
{
    const Run bare = bareLoop(files, threads, size.files);
    removeStore(store);
    const Run first = indexCommand(store, files.folder(), size.files, 0);
    const Run again = size.reindex ? indexCommand(store, files.folder(), 0, size.files) : Run();
    for (const Run* run : { &bare, &first, &again }) {
        if (!run->error.isEmpty()) {
            report.fail(QStringLiteral("indexing %1 files").arg(size.text), run->error);
            return false;
        }
    }
    runs->bareMs << bare.ms;
    runs->firstMs << first.ms;
    runs->againMs << again.ms;
    runs->barePeakMB = qMax(runs->barePeakMB, bare.peakMB);
    runs->firstPeakMB = qMax(runs->firstPeakMB, first.peakMB);
    runs->againPeakMB = qMax(runs->againPeakMB, again.peakMB);
    return true;
}

void addFigures(BenchReport& report, const Size& size, int threads, const SizeRuns& runs)
{
    const QString loop = QStringLiteral("bare TagLib loop on %1 threads").arg(threads);
    const int rounds = runs.firstMs.size();
    report.add(QStringLiteral("ulvo-index on a terminal, %1 tagged files into a new store "
                              "(median of %2)")
                   .arg(size.text)
                   .arg(rounds),
               QStringLiteral("ms"), BenchClock::median(runs.firstMs),
               BenchClock::median(runs.bareMs), loop + QStringLiteral(", median"), size.bound,
               size.limit, QStringLiteral("indexer, new store"), size.files);
    const QString peak = loop + QStringLiteral(", peak");
    report.add(QStringLiteral("ulvo-index peak memory, %1 files into a new store (most of %2)")
                   .arg(size.text)
                   .arg(rounds),
               QStringLiteral("MB"), runs.firstPeakMB, runs.barePeakMB, peak,
               BenchReport::OursAtMost, PeakMemoryLimitMB, QStringLiteral("indexer, peak memory"),
               size.files);
    if (!size.reindex)
        return;
    report.add(QStringLiteral("ulvo-index again, the %1 files unchanged (median of %2)")
                   .arg(size.text)
                   .arg(rounds),
               QStringLiteral("ms"), BenchClock::median(runs.againMs),
               BenchClock::median(runs.firstMs),
               QStringLiteral("the first index of the same files, median"),
               BenchReport::RatioAtMost, ReindexLimit);
    report.add(QStringLiteral("ulvo-index peak memory, the %1 files unchanged (most of %2)")
                   .arg(size.text)
                   .arg(rounds),
               QStringLiteral("MB"), runs.againPeakMB, runs.barePeakMB, peak,
               BenchReport::OursAtMost, PeakMemoryLimitMB);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], BareLoopOption) == 0)
        return bareLoopMain(QByteArray(argv[2]).toInt(), QFile::decodeName(argv[3]));

    BenchReport report(QStringLiteral("indexer"));
    // What ulvo-index starts with when not told: one reader per core.
    const int threads = QThread::idealThreadCount();
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("media.db"));
    // Sizes named on the command line run alone (for profiling).
    const QStringList only = QCoreApplication::arguments().mid(1);
    for (const Size& size : Sizes) {
        if (!only.isEmpty() && !only.contains(QString::number(size.files)))
            continue;
        TaggedFileSet files(libraryFolder(size.files), size.files);
        QString error;
        if (!files.make(&error)) {
            report.fail(QStringLiteral("%1 generated tagged files").arg(size.text), error);
            return report.exitCode();
        }
        // A first round untimed: the files are read into the page cache, for
        // the baseline and for us alike.
        SizeRuns warm, runs;
        if (!measureRound(report, size, files, store, threads, &warm))
            return report.exitCode();
        for (int round = 0; round < size.rounds; ++round) {
            if (!measureRound(report, size, files, store, threads, &runs))
                return report.exitCode();
        }
        addFigures(report, size, threads, runs);
    }
    return report.exitCode();
}
