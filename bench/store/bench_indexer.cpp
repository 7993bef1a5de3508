// The indexer over 5,000 generated tagged files (Ogg Vorbis, FLAC, MP3 and
// Opus in turn) against a bare single-threaded TagLib loop over the same
// files, and an unchanged re-index against the first. The first index is also
// timed over libraries of 500 and 1,500 such files for the scaling chart.

#include "BareTagLibLoop.h"
#include "BenchClock.h"
#include "BenchReport.h"
#include "TaggedFileSet.h"

#include "UlvoIndexer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int Files = 5000;
constexpr int Rounds = 5;
const int SmallerSizes[] = { 500, 1500 };
// A new store's fixed costs (schema, journal, the reader threads) weigh more
// on a small library than on the 5,000 files the throughput bound is set at.
constexpr double SmallerLimit = 1.5;

struct IndexRun
{
    double firstMs = 0;
    double againMs = 0;
    QString error;
};

UlvoIndexReport index(const QString& store, const QStringList& folders, double* ms)
{
    UlvoIndexer indexer;
    indexer.setStorePath(store);
    indexer.setFolders(folders);
    QElapsedTimer clock;
    clock.start();
    const UlvoIndexReport report = indexer.run();
    *ms = clock.nsecsElapsed() / 1e6;
    return report;
}

void removeStore(const QString& store)
{
    QFile::remove(store);
    QFile::remove(store + QStringLiteral("-wal"));
    QFile::remove(store + QStringLiteral("-shm"));
}

// A fresh store indexed from the folders, which hold `files` files.
IndexRun indexOnce(const QString& store, const QStringList& folders, int files)
{
    IndexRun run;
    removeStore(store);
    const UlvoIndexReport first = index(store, folders, &run.firstMs);
    if (first.added != files || !first.writeError.isEmpty() || !first.unreadable.isEmpty()) {
        run.error = QStringLiteral("first index added %1 of %2: %3 %4")
                        .arg(first.added)
                        .arg(files)
                        .arg(first.writeError, first.unreadable.value(0));
    }
    return run;
}

// A fresh store indexed from the folder, then indexed again unchanged.
IndexRun indexTwice(const QString& store, const QString& folder)
{
    IndexRun run = indexOnce(store, { folder }, Files);
    if (!run.error.isEmpty())
        return run;
    const UlvoIndexReport again = index(store, { folder }, &run.againMs);
    if (again.unchanged != Files || again.read() != 0)
        run.error = QStringLiteral("the re-index read %1 files").arg(again.read());
    return run;
}

BenchReport::Figure scalingFigure(int files, double oursMs, double bareMs, double limit)
{
    BenchReport::Figure figure;
    figure.what = QStringLiteral("indexing %1 tagged files into a new store (median of %2)")
                      .arg(files)
                      .arg(Rounds);
    figure.unit = QStringLiteral("ms");
    figure.ours = oursMs;
    figure.baseline = bareMs;
    figure.baselineWhat = QStringLiteral("bare single-threaded TagLib loop, median");
    figure.bound = BenchReport::RatioAtMost;
    figure.limit = limit;
    figure.chart = QStringLiteral("indexer, new store");
    figure.size = files;
    return figure;
}

// The first index of the smaller libraries, each against the bare loop over
// the same files; false (reported) on failure.
bool measureSmaller(BenchReport& report, const QTemporaryDir& dir, const QString& store)
{
    for (const int size : SmallerSizes) {
        TaggedFileSet files(dir.filePath(QStringLiteral("library-%1").arg(size)), size);
        QString error;
        if (!files.make(&error)) {
            report.fail(QStringLiteral("%1 generated tagged files").arg(size), error);
            return false;
        }
        const BareTagLibLoop bare(files.paths());
        QVector<double> bareMs, oursMs;
        for (int round = 0; round < Rounds; ++round) {
            int read = 0;
            bareMs << bare.run(&read);
            const IndexRun run = indexOnce(store, { files.folder() }, size);
            if (!run.error.isEmpty() || read != size) {
                report.fail(QStringLiteral("indexing %1 files").arg(size), run.error);
                return false;
            }
            oursMs << run.firstMs;
        }
        report.add(scalingFigure(size, BenchClock::median(oursMs), BenchClock::median(bareMs),
                                 SmallerLimit));
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchReport report(QStringLiteral("indexer"));
    QTemporaryDir dir;
    TaggedFileSet files(dir.filePath(QStringLiteral("library")), Files);
    QString error;
    if (!files.make(&error)) {
        report.fail(QStringLiteral("5,000 generated tagged files"), error);
        return report.exitCode();
    }
    const QString store = dir.filePath(QStringLiteral("media.db"));
    const BareTagLibLoop bare(files.paths());

    // A first round untimed: the files are read once into the page cache and
    // GStreamer's registry is loaded, for the baseline and for us alike.
    int read = 0;
    bare.run(&read);
    IndexRun warm = indexTwice(store, files.folder());
    if (read != Files || !warm.error.isEmpty()) {
        report.fail(QStringLiteral("warm-up"), warm.error.isEmpty()
                        ? QStringLiteral("TagLib read %1 of %2 files").arg(read).arg(Files)
                        : warm.error);
        return report.exitCode();
    }
    QVector<double> bareMs, firstMs, againMs;
    for (int round = 0; round < Rounds; ++round) {
        bareMs << bare.run(&read);
        const IndexRun run = indexTwice(store, files.folder());
        if (!run.error.isEmpty()) {
            report.fail(QStringLiteral("indexing"), run.error);
            return report.exitCode();
        }
        firstMs << run.firstMs;
        againMs << run.againMs;
    }
    const double ours = Files / (BenchClock::median(firstMs) / 1000);
    const double baseline = Files / (BenchClock::median(bareMs) / 1000);
    report.add({ QStringLiteral("indexing 5,000 tagged files into a new store (median of %1)")
                     .arg(Rounds),
                 QStringLiteral("files/s"), ours, baseline,
                 QStringLiteral("bare single-threaded TagLib loop, median"),
                 BenchReport::RatioAtLeast, 1.0 });
    if (!measureSmaller(report, dir, store))
        return report.exitCode();
    report.add(scalingFigure(Files, BenchClock::median(firstMs), BenchClock::median(bareMs), 1.0));
    report.add({ QStringLiteral("re-indexing the 5,000 files unchanged (median of %1)")
                     .arg(Rounds),
                 QStringLiteral("ms"), BenchClock::median(againMs), BenchClock::median(firstMs),
                 QStringLiteral("the first index of the same files, median"),
                 BenchReport::RatioAtMost, 0.1 });
    return report.exitCode();
}
