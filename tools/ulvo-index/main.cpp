// ulvo-index: brings the media index in step with folders of music and
// videos. Exit status 0 when anything could be done (unreadable files are
// named and counted, not fatal); 1 when nothing could: no store, no folder to
// walk, or every file that needed reading failed; 2 for a command line it
// does not understand; 130 when interrupted (Ctrl-C, SIGTERM), after storing
// what it had read.

#include "UlvoIndexProgress.h"

#include "UlvoIndexer.h"
#include "UlvoMediaStore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

constexpr int InterruptedStatus = 130;

std::atomic_bool g_interrupted{ false };

void interrupt(int)
{
    g_interrupted.store(true);
}

// The first Ctrl-C (or SIGTERM) asks the run to stop after the file at hand
// and to store what it has read; a second one ends the process at once.
void stopOnInterrupt()
{
    struct sigaction action = {};
    action.sa_handler = interrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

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
        << QString::number(seconds, 'f', 1) << " s: " << report.found << " files, " << report.added
        << " added, " << report.updated << " updated, " << report.unchanged << " unchanged, "
        << report.removed << " removed, " << report.unreadable.size() << " unreadable ("
        << report.songs << " songs, " << report.videos << " videos, " << report.playlists
        << " playlists read)\n";
}

// What --help adds below the options: what a command-line user looks for
// there and would otherwise need the manual page for.
const char kHelpEpilogue[] =
    "\n"
    "Environment:\n"
    "  ULVO_STORE     the media index when --store is not given\n"
    "  XDG_DATA_HOME  the user's data folder (default ~/.local/share)\n"
    "\n"
    "Ctrl-C stops the run after the file at hand and keeps what was stored so\n"
    "far; a second Ctrl-C ends it at once.\n"
    "\n"
    "Exit status: 0 when anything could be done (unreadable files are named and\n"
    "counted), 1 when nothing could, 2 for a wrong command line, 130 when\n"
    "interrupted.\n";

int usageError(const QString& message)
{
    std::fprintf(stderr, "ulvo-index: %s\nTry 'ulvo-index --help' for more information.\n",
                 qPrintable(message));
    return 2;
}

struct Options
{
    QString storePath;
    bool count = false;
    int threads = 0; // one per core
    QStringList folders;
};

// Reads the command line into `options`. False when the program ends here
// (help, version, a command line it does not understand), with the exit
// status in `status`.
bool parseCommandLine(const QStringList& arguments, Options* options, int* status)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Indexes music, videos and playlist files for the ULVO media framework.\n"
                       "Without DIR, the XDG music and videos folders."));
    // Not addHelpOption(): its --help-all offers Qt's options, which mean
    // nothing to this tool.
    const QCommandLineOption helpOption(QStringList{ QStringLiteral("h"), QStringLiteral("help") },
                                        QStringLiteral("Print this help and exit."));
    const QCommandLineOption versionOption(
        QStringList{ QStringLiteral("v"), QStringLiteral("version") },
        QStringLiteral("Print the version and exit."));
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    const QCommandLineOption storeOption(
        QStringLiteral("store"),
        QStringLiteral("The media index (default: $ULVO_STORE, else ulvo/media.db in the "
                       "user's data folder)."),
        QStringLiteral("PATH"));
    const QCommandLineOption countOption(
        QStringLiteral("count"),
        QStringLiteral("Print the number of songs and videos in the index and exit."));
    const QCommandLineOption threadsOption(
        QStringLiteral("threads"), QStringLiteral("Reader threads (default: one per core)."),
        QStringLiteral("N"));
    parser.addOption(storeOption);
    parser.addOption(countOption);
    parser.addOption(threadsOption);
    parser.addPositionalArgument(QStringLiteral("DIR"), QStringLiteral("Folders to index."),
                                 QStringLiteral("[DIR...]"));

    *status = 0;
    if (!parser.parse(arguments)) {
        *status = usageError(parser.errorText());
        return false;
    }
    if (parser.isSet(helpOption)) {
        std::printf("%s%s", qPrintable(parser.helpText()), kHelpEpilogue);
        return false;
    }
    if (parser.isSet(versionOption)) {
        std::printf("ulvo-index %s\n", ULVO_VERSION);
        return false;
    }
    if (parser.isSet(threadsOption)) {
        bool isNumber = false;
        options->threads = parser.value(threadsOption).toInt(&isNumber);
        if (!isNumber || options->threads < 1) {
            *status = usageError(QStringLiteral("--threads wants a number of 1 or more, not '%1'")
                                     .arg(parser.value(threadsOption)));
            return false;
        }
    }
    options->storePath = parser.isSet(storeOption) ? parser.value(storeOption)
                                                   : UlvoMediaStore::defaultPath();
    options->count = parser.isSet(countOption);
    options->folders = parser.positionalArguments();
    if (options->folders.isEmpty())
        options->folders = UlvoIndexer::defaultFolders();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    stopOnInterrupt();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ulvo-index"));

    Options options;
    int status = 0;
    if (!parseCommandLine(QCoreApplication::arguments(), &options, &status))
        return status;
    const QString& storePath = options.storePath;
    if (options.count)
        return printCount(storePath);

    UlvoIndexProgress progress(stdout);
    UlvoIndexer indexer;
    indexer.setStorePath(storePath);
    indexer.setFolders(options.folders);
    indexer.setThreadCount(options.threads);
    indexer.setProgress([&progress](int done, int total) { progress.update(done, total); });
    indexer.setCancelFlag(&g_interrupted);
    const UlvoIndexReport report = indexer.run();
    progress.finish();
    printSummary(report, storePath);
    if (report.cancelled) {
        std::fprintf(stderr,
                     "ulvo-index: interrupted: what was stored so far is kept; files "
                     "that vanished are dropped by the next run that finishes\n");
        return InterruptedStatus;
    }
    return report.anythingDone() ? 0 : 1;
}
