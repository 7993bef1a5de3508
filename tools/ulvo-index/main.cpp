// ulvo-index: brings the media index in step with folders of music and
// videos. Exit status 0 when anything could be done (unreadable files are
// named and counted, not fatal); 1 when nothing could: no store, no folder to
// walk, or every file that needed reading failed.

#include "UlvoIndexProgress.h"

#include "UlvoIndexer.h"
#include "UlvoMediaStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

// Only reads: a store that is not there holds nothing (and is not made),
// and one that can't be read is named and left as it is.
int printCount(const QString& storePath)
{
    if (!QFileInfo::exists(storePath)) {
        std::printf("0\n");
        return 0;
    }
    UlvoMediaStore store;
    const qint64 count = store.open(storePath, UlvoMediaStore::Reader) ? store.mediaCount() : -1;
    if (count < 0) {
        std::fprintf(stderr, "ulvo-index: %s\n", qPrintable(store.lastError()));
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(count));
    return 0;
}

void printSummary(const UlvoIndexReport& report, const QString& storePath)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    for (const QString& folder : report.missingFolders)
        err << "ulvo-index: not a readable folder: " << folder << '\n';
    for (const QString& failure : report.unreadable)
        err << "ulvo-index: cannot read " << failure << '\n';
    for (const QString& note : report.notes)
        err << "ulvo-index: note: " << note << '\n';
    if (!report.storeOpened) {
        err << "ulvo-index: cannot open the media index: " << report.storeError << '\n';
        return;
    }
    if (!report.writeError.isEmpty())
        err << "ulvo-index: cannot write the media index: " << report.writeError << '\n';
    const double seconds = report.elapsedMs / 1000.0;
    out << "Indexed " << report.folders.size() << " folder(s) into " << storePath << " in "
        << QString::number(seconds, 'f', 1) << " s: " << report.found << " files, "
        << report.added << " added, " << report.updated << " updated, " << report.unchanged
        << " unchanged, " << report.removed << " removed, " << report.unreadable.size()
        << " unreadable (" << report.songs << " songs, " << report.videos << " videos, "
        << report.playlists << " playlists read)\n";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ulvo-index"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Indexes music, videos and playlist files for the ULVO media framework.\n"
        "Without DIR, the XDG music and videos folders."));
    parser.addHelpOption();
    const QCommandLineOption storeOption(QStringLiteral("store"),
        QStringLiteral("The media index (default: $ULVO_STORE, else ulvo/media.db in the "
                       "user's data folder)."), QStringLiteral("PATH"));
    const QCommandLineOption countOption(QStringLiteral("count"),
        QStringLiteral("Print the number of songs and videos in the index and exit."));
    const QCommandLineOption threadsOption(QStringLiteral("threads"),
        QStringLiteral("Reader threads (default: one per core)."), QStringLiteral("N"));
    parser.addOption(storeOption);
    parser.addOption(countOption);
    parser.addOption(threadsOption);
    parser.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("Folders to index."),
                                 QStringLiteral("[DIR...]"));
    parser.process(app);

    const QString storePath = parser.isSet(storeOption) ? parser.value(storeOption)
                                                        : UlvoMediaStore::defaultPath();
    if (parser.isSet(countOption))
        return printCount(storePath);

    QStringList folders = parser.positionalArguments();
    if (folders.isEmpty())
        folders = UlvoIndexer::defaultFolders();

    UlvoIndexProgress progress(stdout);
    UlvoIndexer indexer;
    indexer.setStorePath(storePath);
    indexer.setFolders(folders);
    indexer.setThreadCount(parser.value(threadsOption).toInt());
    indexer.setProgress([&progress](int done, int total) { progress.update(done, total); });
    const UlvoIndexReport report = indexer.run();
    progress.finish();
    printSummary(report, storePath);
    return report.anythingDone() ? 0 : 1;
}
