// The playlist side of the GUI over a real model-backed playlist: the rows of
// an "All songs" result of a 10,000-song store appended to the current
// playlist in one addToPlaylist call of the playlist controller (what the
// query tab's Append does with nothing selected), then the playlist sorted
// A-Z and shuffled through the menu actions. Each is timed at 1,000 and
// 10,000 items until the event loop is idle: the playlist view on the music
// tab rebuilt and repainted, the stored copy of the playlist snapshotted.
// Ten times the items may take at most twelve times as long.

#include "BenchClock.h"
#include "BenchReport.h"
#include "GeneratedStores.h"
#include "GuiSession.h"
#include "PlaylistBench.h"

#include "UlvoGUIMain.h"
#include "UlvoPlaylist.h"
#include "UlvoSourceController.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QTemporaryDir>

namespace {

constexpr int Songs = 10000;
constexpr int SizeCount = 2;
constexpr int Sizes[SizeCount] = { 1000, 10000 };
const char* const SizeTexts[SizeCount] = { "1,000", "10,000" };
constexpr int Rounds = 7;
// 10,000 items may take at most 12 times the 1,000-item time: linear growth
// with 20 % to spare.
constexpr double LinearSlack = 1.2;
constexpr int AllSongsQuery = 0;
constexpr int TimeoutMs = 120000;

using Times = QVector<double>[SizeCount];

// One series: each size's median against the first size's median scaled
// linearly to that size, so the chart shows ours beside straight-line growth.
void addSeries(BenchReport& report, const QString& what, const QString& chart,
               const Times& times)
{
    const double reference = BenchClock::median(times[0]);
    for (int i = 0; i < SizeCount; ++i) {
        BenchReport::Figure figure;
        figure.what = QStringLiteral("%1, %2 items (median of %3)")
                          .arg(what, QLatin1String(SizeTexts[i]))
                          .arg(times[i].size());
        figure.unit = QStringLiteral("ms");
        figure.ours = BenchClock::median(times[i]);
        const double scale = double(Sizes[i]) / Sizes[0];
        figure.baseline = reference * scale;
        figure.baselineWhat = QStringLiteral("%1 x the %2-item median: linear growth")
                                  .arg(scale)
                                  .arg(QLatin1String(SizeTexts[0]));
        figure.limit = LinearSlack;
        figure.chart = chart;
        figure.size = Sizes[i];
        report.add(figure);
    }
}

bool measureAppend(BenchReport& report, PlaylistBench& bench, const QAbstractItemModel& rows)
{
    Times times;
    for (int round = 0; round < Rounds; ++round) {
        for (int i = 0; i < SizeCount; ++i) {
            UlvoPlaylist* playlist = bench.createEmptyPlaylist();
            const double ms = playlist ? bench.timeAppend(rows, Sizes[i]) : -1;
            if (ms < 0 || !bench.deletePlaylist(playlist)) {
                report.fail(QStringLiteral("append"), bench.error());
                return false;
            }
            times[i] << ms;
        }
    }
    addSeries(report, QStringLiteral("append result rows to an empty playlist "
                                     "(one addToPlaylist call)"),
              QStringLiteral("playlist append"), times);
    return true;
}

bool sortedByTitle(const UlvoPlaylist* playlist)
{
    for (int i = 1; i < playlist->size(); ++i) {
        if (QString::compare(playlist->mediaInfo(i - 1).title(), playlist->mediaInfo(i).title(),
                             Qt::CaseInsensitive) > 0)
            return false;
    }
    return !playlist->isShuffled();
}

// Shuffle, then sort A-Z: each sort orders a shuffled list and leaves the
// playlist unshuffled for the next shuffle.
bool measureOrdering(BenchReport& report, PlaylistBench& bench, const QAbstractItemModel& rows)
{
    UlvoPlaylist* playlists[SizeCount] = {};
    for (int i = 0; i < SizeCount; ++i) {
        playlists[i] = bench.createEmptyPlaylist();
        if (!playlists[i] || bench.timeAppend(rows, Sizes[i]) < 0) {
            report.fail(QStringLiteral("sort and shuffle"), bench.error());
            return false;
        }
    }
    Times shuffles, sorts;
    for (int round = 0; round < Rounds; ++round) {
        for (int i = 0; i < SizeCount; ++i) {
            if (!bench.makeCurrent(playlists[i])) {
                report.fail(QStringLiteral("sort and shuffle"), bench.error());
                return false;
            }
            const double shuffle = bench.timeAction("m_actionShuffle");
            const bool shuffled = playlists[i]->isShuffled() && bench.shows(Sizes[i]);
            const double sort = bench.timeAction("m_actionAtoZ");
            if (shuffle < 0 || sort < 0 || !shuffled || !sortedByTitle(playlists[i])
                || !bench.shows(Sizes[i])) {
                report.fail(QStringLiteral("sort and shuffle"),
                            bench.error().isEmpty()
                                ? QStringLiteral("the playlist was not shuffled, then sorted")
                                : bench.error());
                return false;
            }
            shuffles[i] << shuffle;
            sorts[i] << sort;
        }
    }
    addSeries(report, QStringLiteral("\"A-Z\" on a shuffled playlist"),
              QStringLiteral("playlist sort"), sorts);
    addSeries(report, QStringLiteral("\"Shuffle\""), QStringLiteral("playlist shuffle"),
              shuffles);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    int childExit = 0;
    if (GeneratedStores::runChild(argc, argv, &childExit))
        return childExit;
    QApplication app(argc, argv);
    BenchReport report(QStringLiteral("playlist"));

    QTemporaryDir dir;
    const QString storePath = dir.filePath(QStringLiteral("media.db"));
    QString error;
    if (!GeneratedStores::make({ { storePath, Songs } }, &error)) {
        report.fail(QStringLiteral("10,000 generated songs"), error);
        return report.exitCode();
    }
    qputenv("ULVO_STORE", QFile::encodeName(storePath));

    GuiSession gui;
    if (!gui.waitUntilQueryable(TimeoutMs) || !gui.runQuery(AllSongsQuery, TimeoutMs)) {
        report.fail(QStringLiteral("\"All songs\""), QStringLiteral("the query did not end"));
        return report.exitCode();
    }
    const QAbstractItemModel* rows = gui.hub()->sources()->queryModel();
    if (!rows || rows->rowCount() != Songs) {
        report.fail(QStringLiteral("\"All songs\""),
                    QStringLiteral("%1 rows").arg(rows ? rows->rowCount() : 0));
        return report.exitCode();
    }
    // The playlist view is laid out only while it shows.
    gui.showTab("tab_music");

    PlaylistBench bench(gui);
    if (measureAppend(report, bench, *rows))
        measureOrdering(report, bench, *rows);
    return report.exitCode();
}
