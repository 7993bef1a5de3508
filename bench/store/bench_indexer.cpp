// The indexer over 5,000 generated tagged files (Ogg Vorbis, FLAC, MP3 and
// Opus in turn) against a bare single-threaded TagLib loop over the same
// files, and an unchanged re-index against the first.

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

struct IndexRun
{
    double firstMs = 0;
    double againMs = 0;
    QString error;
};

UlvoIndexReport index(const QString& store, const QString& folder, double* ms)
{
    UlvoIndexer indexer;
    indexer.setStorePath(store);
    indexer.setFolders({ folder });
    QElapsedTimer clock;
    clock.start();
    const UlvoIndexReport report = indexer.run();
    *ms = clock.nsecsElapsed() / 1e6;
    return report;
}

// A fresh store indexed from the folder, then indexed again unchanged.
IndexRun indexTwice(const QString& store, const QString& folder)
{
    IndexRun run;
    QFile::remove(store);
    QFile::remove(store + QStringLiteral("-wal"));
    QFile::remove(store + QStringLiteral("-shm"));
    const UlvoIndexReport first = index(store, folder, &run.firstMs);
    if (first.added != Files || !first.writeError.isEmpty() || !first.unreadable.isEmpty()) {
        run.error = QStringLiteral("first index added %1 of %2: %3 %4")
                        .arg(first.added)
                        .arg(Files)
                        .arg(first.writeError, first.unreadable.value(0));
        return run;
    }
    const UlvoIndexReport again = index(store, folder, &run.againMs);
    if (again.unchanged != Files || again.read() != 0)
        run.error = QStringLiteral("the re-index read %1 files").arg(again.read());
    return run;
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
    report.add({ QStringLiteral("re-indexing the 5,000 files unchanged (median of %1)")
                     .arg(Rounds),
                 QStringLiteral("ms"), BenchClock::median(againMs), BenchClock::median(firstMs),
                 QStringLiteral("the first index of the same files, median"),
                 BenchReport::RatioAtMost, 0.1 });
    return report.exitCode();
}
