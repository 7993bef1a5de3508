// The playlist edits a tester makes on the music tab, in the real window over
// a real model-backed playlist, against the same edits on a bare
// QStandardItemModel in a QListView with uniform item sizes (same font,
// spacing and size as the playlist view), each with 1,000, 10,000 and
// 100,000 items: append all rows of a song result to an empty playlist (one
// addToPlaylist call, as the query tab's Append with nothing selected),
// "Remove current" of the middle row, append one row, "Shuffle", and "A-Z".
// Each is timed from the edit until the event loop is idle: the GUI thread
// is busy for that long, the view laid out and repainted. The one-row edits
// are timed once the appended playlist's stored copy is written. Ours and
// the bare view take turns, so a busy machine slows both alike.
//
// Every edit may take at most 1.2 times the bare view's median, or the bare
// median plus the idle event loop's own worst stall measured in the same run,
// whichever is more: an edit of a short list costs the window a fixed part
// (the debug log lines, the view given its model again, the repaint inside
// the window) that is less than the loop's own jitter and that the ratio to
// a bare edit of a fraction of a millisecond would take for a freeze.
// Memory: what the process holds for the filled playlist, per item, in a
// process of its own, against the bare model's rows, at most 1.5 times.

#include "BarePlaylistView.h"
#include "BenchClock.h"
#include "BenchReport.h"
#include "EventLoopIdle.h"
#include "GuiSession.h"
#include "PlaylistBench.h"
#include "SongRows.h"
#include "StallMeter.h"

#include "UlvoPlaylist.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int SizeCount = 3;
constexpr int Sizes[SizeCount] = { 1000, 10000, 100000 };
const char* const SizeTexts[SizeCount] = { "1,000", "10,000", "100,000" };
constexpr int Rounds = 5;
constexpr double EditLimit = 1.2;
constexpr int IdleStallMs = 2000;
constexpr double MemoryLimit = 1.5;
constexpr int TimeoutMs = 120000;
// The writer of the stored playlists works on after the GUI is idle; memory
// is read once the process has held the same for this long.
constexpr int SettledMs = 1000;
constexpr int SettleTimeoutMs = 60000;
const char* const MemoryOption = "--memory";
const char* const OursSide = "ours";
const char* const BareSide = "bare";

enum Edit { AppendAll, RemoveOne, AppendOne, Shuffle, SortAtoZ, EditCount };

struct EditInfo
{
    const char* what;
    const char* bareWhat;
    const char* chart;
};

const EditInfo Edits[EditCount] = {
    { "append all rows to an empty playlist (one addToPlaylist call)",
      "bare: the rows appended one by one", "playlist append all" },
    { "\"Remove current\" (the middle row)", "bare: removeRow", "playlist remove one" },
    { "append one row", "bare: one row appended", "playlist append one" },
    { "\"Shuffle\"", "bare: the rows sorted by a random key", "playlist shuffle" },
    { "\"A-Z\"", "bare: sort(1) on the model", "playlist sort A-Z" },
};

struct Times
{
    QVector<double> ours[EditCount];
    QVector<double> bare[EditCount];
};

QString storePath(const QTemporaryDir& dir)
{
    return dir.filePath(QStringLiteral("media.db"));
}

std::unique_ptr<GuiSession> openSession(const QTemporaryDir& dir)
{
    qputenv("ULVO_STORE", QFile::encodeName(storePath(dir)));
    auto gui = std::make_unique<GuiSession>();
    if (!gui->waitUntilQueryable(TimeoutMs))
        return nullptr;
    // The playlist view is laid out only while it shows.
    gui->showTab("tab_music");
    return gui;
}

bool sortedByTitle(const UlvoPlaylist* playlist)
{
    for (int i = 1; i < playlist->size(); ++i) {
        if (QString::compare(playlist->mediaInfo(i - 1).title(), playlist->mediaInfo(i).title(),
                             Qt::CaseInsensitive)
            > 0)
            return false;
    }
    return !playlist->isShuffled();
}

// One round of every edit on a playlist of its own; false with the reason in
// `error` when an edit did not do what it should.
bool oursRound(PlaylistBench& bench, const QAbstractItemModel& source, int size,
               QVector<double>* times, QString* error)
{
    UlvoPlaylist* playlist = bench.createEmptyPlaylist();
    double ms[EditCount] = {};
    bool good = playlist != nullptr;
    good = good && (ms[AppendAll] = bench.timeAppend(source, 0, size - 1, size)) >= 0;
    good = good && bench.waitUntilStored();
    good = good && (ms[RemoveOne] = bench.timeRemoveRow(size / 2)) >= 0;
    good = good && (ms[AppendOne] = bench.timeAppend(source, size / 2, size / 2, size)) >= 0;
    good = good && (ms[Shuffle] = bench.timeAction("m_actionShuffle")) >= 0;
    if (good && !playlist->isShuffled()) {
        *error = QStringLiteral("\"Shuffle\" left the playlist unshuffled");
        return false;
    }
    good = good && (ms[SortAtoZ] = bench.timeAction("m_actionAtoZ")) >= 0;
    if (good && (!sortedByTitle(playlist) || !bench.shows(size))) {
        *error = QStringLiteral("\"A-Z\" did not sort the playlist");
        return false;
    }
    if (!good || !bench.deletePlaylist(playlist)) {
        *error = bench.error();
        return false;
    }
    for (int edit = 0; edit < EditCount; ++edit)
        times[edit] << ms[edit];
    return true;
}

// `editing` comes back to empty for each round; `ordering` holds `size` rows
// throughout (see BarePlaylistView on sorted models).
bool bareRound(BarePlaylistView& editing, BarePlaylistView& ordering,
               const QAbstractItemModel& source, int size, QVector<double>* times, QString* error)
{
    editing.clear();
    double ms[EditCount] = {};
    ms[AppendAll] = editing.timeAppend(source, 0, size - 1);
    ms[RemoveOne] = editing.timeRemove(size / 2);
    ms[AppendOne] = editing.timeAppend(source, size / 2, size / 2);
    ms[Shuffle] = ordering.timeShuffle();
    ms[SortAtoZ] = ordering.timeSort(Qt::AscendingOrder);
    for (int edit = 0; edit < EditCount; ++edit) {
        if (ms[edit] < 0 || editing.rowCount() != size || ordering.rowCount() != size) {
            *error = QStringLiteral("the bare view did not come back to idle");
            return false;
        }
        times[edit] << ms[edit];
    }
    return true;
}

void reportEdits(BenchReport& report, const Times* times, double idleStallMs)
{
    for (int edit = 0; edit < EditCount; ++edit) {
        for (int i = 0; i < SizeCount; ++i) {
            BenchReport::Figure figure;
            figure.what = QStringLiteral("%1, %2 items (median of %3)")
                              .arg(QLatin1String(Edits[edit].what), QLatin1String(SizeTexts[i]))
                              .arg(times[i].ours[edit].size());
            figure.unit = QStringLiteral("ms");
            figure.ours = BenchClock::median(times[i].ours[edit]);
            figure.baseline = BenchClock::median(times[i].bare[edit]);
            figure.baselineWhat = QStringLiteral("%1; bound: the larger of 1.2 x that and that + "
                                                 "the idle loop's worst stall, %2 ms")
                                      .arg(QLatin1String(Edits[edit].bareWhat))
                                      .arg(idleStallMs, 0, 'f', 2);
            figure.bound = BenchReport::OursAtMost;
            figure.limit = qMax(EditLimit * figure.baseline, figure.baseline + idleStallMs);
            figure.chart = QLatin1String(Edits[edit].chart);
            figure.size = Sizes[i];
            report.add(figure);
        }
    }
}

// Until the resident set has stayed the same for SettledMs.
qint64 settledResidentBytes()
{
    qint64 last = BenchClock::residentBytes();
    QElapsedTimer stable;
    stable.start();
    QElapsedTimer total;
    total.start();
    BenchClock::runUntil(
        [&] {
            const qint64 now = BenchClock::residentBytes();
            if (now != last) {
                last = now;
                stable.restart();
            }
            return stable.elapsed() >= SettledMs || total.elapsed() >= SettleTimeoutMs;
        },
        SettleTimeoutMs + SettledMs);
    return last;
}

// In a process of its own, so nothing earlier was allocated and freed for
// the rows to reuse: what the process holds once `size` rows are shown,
// above what it held with the empty list shown. Both sides run the window.
int memoryMain(const QTemporaryDir& dir, const QString& side, int size)
{
    std::unique_ptr<QStandardItemModel> source(SongRows::make(size));
    std::unique_ptr<GuiSession> gui = openSession(dir);
    if (!gui)
        return 1;
    PlaylistBench bench(*gui);
    std::unique_ptr<BarePlaylistView> bare;
    if (side == QLatin1String(BareSide))
        bare = std::make_unique<BarePlaylistView>(*bench.view());
    else if (!bench.createEmptyPlaylist())
        return 1;
    const qint64 before = settledResidentBytes();
    const double ms = bare ? bare->timeAppend(*source, 0, size - 1)
                           : bench.timeAppend(*source, 0, size - 1, size);
    const qint64 held = settledResidentBytes() - before;
    if (ms < 0) {
        std::fprintf(stderr, "%s\n", qPrintable(bench.error()));
        return 1;
    }
    std::printf("%lld\n", held);
    return 0;
}

qint64 measureMemory(const char* side, int size, QString* error)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                { QLatin1String(MemoryOption), QLatin1String(side), QString::number(size) });
    bool ok = child.waitForFinished(TimeoutMs * 3) && child.exitStatus() == QProcess::NormalExit
        && child.exitCode() == 0;
    const qint64 held = ok ? child.readAllStandardOutput().trimmed().toLongLong(&ok) : -1;
    if (!ok)
        *error = QStringLiteral("the memory run (%1) failed").arg(QLatin1String(side));
    return ok ? held : -1;
}

void reportMemory(BenchReport& report)
{
    for (int i = 1; i < SizeCount; ++i) {
        QString error;
        const qint64 ours = measureMemory(OursSide, Sizes[i], &error);
        const qint64 bare = ours < 0 ? -1 : measureMemory(BareSide, Sizes[i], &error);
        if (bare < 0) {
            report.fail(QStringLiteral("memory, %1 items").arg(SizeTexts[i]), error);
            continue;
        }
        BenchReport::Figure figure;
        figure.what = QStringLiteral("memory held per playlist item, %1 items")
                          .arg(QLatin1String(SizeTexts[i]));
        figure.unit = QStringLiteral("bytes");
        figure.ours = double(ours) / Sizes[i];
        figure.baseline = double(bare) / Sizes[i];
        figure.baselineWhat = QStringLiteral("bare: the same rows in a QStandardItemModel shown "
                                             "in a QListView");
        figure.limit = MemoryLimit;
        report.add(figure);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool memoryChild = argc == 4 && std::strcmp(argv[1], MemoryOption) == 0;
    // Made before the application, so it goes after the framework's shared
    // services, which write the stored playlists one last time as they go.
    QTemporaryDir dir;
    QApplication app(argc, argv);
    if (memoryChild)
        return memoryMain(dir, QString::fromLatin1(argv[2]), QByteArray(argv[3]).toInt());
    BenchReport report(QStringLiteral("playlist"));

    std::unique_ptr<QStandardItemModel> source(SongRows::make(Sizes[SizeCount - 1]));
    std::unique_ptr<GuiSession> gui = openSession(dir);
    if (!gui) {
        report.fail(QStringLiteral("the window"), QStringLiteral("the store never opened"));
        return report.exitCode();
    }
    PlaylistBench bench(*gui);
    BarePlaylistView editing(*bench.view());
    std::unique_ptr<BarePlaylistView> ordering[SizeCount];
    for (int i = 0; i < SizeCount; ++i) {
        ordering[i] = std::make_unique<BarePlaylistView>(*bench.view());
        ordering[i]->timeAppend(*source, 0, Sizes[i] - 1);
    }

    StallMeter meter;
    const double idleStallMs = meter.idleLongestGapMs(IdleStallMs);
    Times times[SizeCount];
    for (int round = 0; round < Rounds; ++round) {
        for (int i = 0; i < SizeCount; ++i) {
            QString error;
            if (!oursRound(bench, *source, Sizes[i], times[i].ours, &error)
                || !bareRound(editing, *ordering[i], *source, Sizes[i], times[i].bare, &error)) {
                report.fail(QStringLiteral("playlist edits, %1 items").arg(SizeTexts[i]), error);
                return report.exitCode();
            }
        }
    }
    reportEdits(report, times, idleStallMs);
    reportMemory(report);
    return report.exitCode();
}
