// Searching, browsing and live results in the real window, over generated
// stores, each against what a tester would otherwise wait for in the same
// run:
// - Query > Search... for song titles that hold a term, over 100,000 songs:
//   from the dialog's Execute to the first block shown (the view laid out,
//   the count label set), at most 50 ms; beside it a bare sqlite3 loop that
//   reads the first block of the same search.
// - The Browse tab's "Artists" level of a store with 10,000 artists: from the
//   Browse button to the first rows shown, at most 50 ms; beside it a bare
//   sqlite3 loop that reads the same first rows.
// - "All songs" shown complete over 100,000 songs, then 1,000 songs added by
//   another connection (as an ulvo-index run): from the refresh's start to
//   every row shown, at most 1.5 times a fresh "All songs" of the same rows
//   run to its end; and the time from the commit until the window starts
//   refreshing, at most a second.

#include "BareSqliteLoop.h"
#include "BenchClock.h"
#include "BenchReport.h"
#include "EventLoopIdle.h"
#include "GeneratedStores.h"
#include "GuiSession.h"
#include "ModalDialogCloser.h"
#include "QueryTabRun.h"

#include "UlvoMediaStore.h"
#include "UlvoQueryCatalog.h"
#include "UlvoTrackerModel.h"
#include "UlvoTransaction_p.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int SearchSongs = 100000;
// Ten songs an album, five albums an artist.
constexpr int BrowseSongs = 500000;
constexpr int BrowseArtists = 10000;
constexpr int AddedSongs = 1000;
constexpr int Rounds = 5;
constexpr int RefreshRounds = 3;
constexpr int TimeoutMs = 120000;
constexpr int FirstBlock = 200; // the query controller's and the browse levels'
constexpr int MusicPieceItem = 3;
constexpr double FirstRowsLimitMs = 50;
constexpr double RefreshLimit = 1.5;
constexpr double NoticeLimitMs = 1000;
// One title in sixteen holds it, spread over the whole title order.
const char* const SearchTerm = "Silver";
const char* const UnknownAlbum = "Unknown XQJ Album";
const char* const UnknownArtist = "Unknown XQJ Artist";
const char* const ExecuteText = "Execute\nquery";
const char* const RefreshLine = "UlvoQueryController::refreshModelSlot";

// When the window last began a refresh, on the clock below (-1: not yet).
QElapsedTimer g_clock;
qint64 g_refreshStartNs = -1;
QtMessageHandler g_previousHandler = nullptr;

void watchForRefresh(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_refreshStartNs < 0 && message.contains(QLatin1String(RefreshLine)))
        g_refreshStartNs = g_clock.nsecsElapsed();
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

std::unique_ptr<GuiSession> openSession(const QString& path)
{
    qputenv("ULVO_STORE", QFile::encodeName(path));
    auto gui = std::make_unique<GuiSession>();
    if (!gui->waitUntilQueryable(TimeoutMs))
        return nullptr;
    return gui;
}

// Waits for the first rows of `model` in the view, then for the event loop
// to be idle (the view laid out and painted, the label set).
bool firstRowsShown(QAbstractItemModel* model, int atLeast)
{
    return BenchClock::runUntil([&] { return model->rowCount() >= atLeast; }, TimeoutMs)
        && EventLoopIdle::run(TimeoutMs);
}

// Query > Search..., the term typed into the dialog, Execute: the time from
// Execute to the first block shown; -1 with `error` set when none came.
double searchOnce(GuiSession& gui, QString* error)
{
    QElapsedTimer clock;
    ModalDialogCloser closer([&clock](QWidget* dialog) {
        dialog->findChild<QComboBox*>(QStringLiteral("m_searchChoiseCombo"))
            ->setCurrentIndex(MusicPieceItem);
        dialog->findChild<QLineEdit*>(QStringLiteral("m_searchTermEdit"))
            ->setText(QLatin1String(SearchTerm));
        clock.start();
        dialog->findChild<QAbstractButton*>(QStringLiteral("m_executeButton"))->click();
    });
    gui.action("m_actionSearch")->trigger();
    QAbstractItemModel* model = gui.widget<QListView>("m_query_resultsView")->model();
    if (closer.closedCount() != 1 || !model) {
        *error = QStringLiteral("the search showed no result");
        return -1;
    }
    if (!firstRowsShown(model, FirstBlock)) {
        *error = QStringLiteral("the search's first block never showed");
        return -1;
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    // The rest streams in before the next round.
    QAbstractButton* execute = gui.button("m_query_executeButton");
    if (execute->text() != QLatin1String(ExecuteText))
        execute->click();
    BenchClock::runUntil([&] { return execute->text() == QLatin1String(ExecuteText); }, TimeoutMs);
    return ms;
}

bool measureSearch(BenchReport& report, GuiSession& gui, const QString& path)
{
    const char* sql = UlvoQueryCatalog::sql(UlvoTrackerModel::SongsWithTitle);
    BareSqliteLoop bare(path, sql, FirstBlock);
    gui.showTab("tab_query");
    QVector<double> ours, baseline;
    QString error;
    for (int round = 0; round < Rounds; ++round) {
        const BareSqliteLoop::Result loop = bare.run(UnknownAlbum, UnknownArtist,
                                                     QLatin1String(SearchTerm));
        const double ms = searchOnce(gui, &error);
        if (ms < 0 || !loop.error.isEmpty() || loop.rows < FirstBlock) {
            report.fail(QStringLiteral("search over 100,000 songs"), ms < 0 ? error : loop.error);
            return false;
        }
        ours << ms;
        baseline << loop.firstRowsMs;
    }
    return report.add(QStringLiteral("search \"%1\" in song titles, 100,000 songs: first block "
                                     "shown")
                          .arg(QLatin1String(SearchTerm)),
                      QStringLiteral("ms"), BenchClock::median(ours), BenchClock::median(baseline),
                      QStringLiteral("bare sqlite3 loop, first 200 rows of the same search"),
                      BenchReport::OursAtMost, FirstRowsLimitMs);
}

// From an empty Browse tab to the source's top level with "Artists"
// selected; then the Browse button, timed to the artists' first rows shown.
double browseArtistsOnce(GuiSession& gui, QString* error)
{
    QAbstractButton* browse = gui.button("m_browse_executeButton");
    auto* view = gui.widget<QListView>("m_browse_resultsView");
    gui.button("m_browse_clearButton")->click();
    browse->click();
    if (!view->model() || view->model()->rowCount() < 1) {
        *error = QStringLiteral("no source to browse");
        return -1;
    }
    view->setCurrentIndex(view->model()->index(0, 1));
    browse->click();
    const bool top = BenchClock::runUntil(
        [&] { return browse->text() == QLatin1String("Browse") && view->model()->rowCount() > 1; },
        TimeoutMs);
    const QModelIndex artists = top ? view->model()->index(1, 1) : QModelIndex();
    if (artists.data().toString() != QLatin1String("Artists")) {
        *error = QStringLiteral("the source's top level has no \"Artists\"");
        return -1;
    }
    view->setCurrentIndex(artists);
    EventLoopIdle::run(TimeoutMs);
    QElapsedTimer clock;
    clock.start();
    browse->click();
    // ".." and the first block.
    if (!firstRowsShown(view->model(), 1 + FirstBlock)) {
        *error = QStringLiteral("the artists never showed");
        return -1;
    }
    const double ms = clock.nsecsElapsed() / 1e6;
    BenchClock::runUntil([&] { return browse->text() == QLatin1String("Browse"); }, TimeoutMs);
    return ms;
}

bool measureBrowse(BenchReport& report, GuiSession& gui, const QString& path)
{
    BareSqliteLoop bare(path, UlvoQueryCatalog::sql(UlvoTrackerModel::AllArtists), FirstBlock);
    gui.showTab("tab_browse");
    QVector<double> ours, baseline;
    QString error;
    for (int round = 0; round < Rounds; ++round) {
        const BareSqliteLoop::Result loop = bare.run(UnknownAlbum, UnknownArtist);
        const double ms = browseArtistsOnce(gui, &error);
        if (ms < 0 || !loop.error.isEmpty() || loop.rows != BrowseArtists) {
            report.fail(QStringLiteral("browse of 10,000 artists"),
                        ms < 0 ? error
                               : QStringLiteral("the bare loop read %1 artists").arg(loop.rows));
            return false;
        }
        ours << ms;
        baseline << loop.firstRowsMs;
    }
    return report.add(QStringLiteral("browse \"Artists\", 10,000 artists: first rows shown"),
                      QStringLiteral("ms"), BenchClock::median(ours), BenchClock::median(baseline),
                      QStringLiteral("bare sqlite3 loop, first 200 artists"),
                      BenchReport::OursAtMost, FirstRowsLimitMs);
}

// 1,000 songs whose titles fall all over the title order, in one
// transaction on a connection of their own.
bool addSongs(const QString& path, int round, QString* error)
{
    UlvoMediaStore store;
    if (!store.open(path)) {
        *error = store.lastError();
        return false;
    }
    UlvoTransaction transaction(store.database());
    for (int i = 0; i < AddedSongs; ++i) {
        UlvoSongRecord song;
        const QChar letter(QLatin1Char(char('A' + i % 26)));
        song.title = QStringLiteral("%1 Added %2-%3").arg(letter).arg(round).arg(i);
        song.uri = QStringLiteral("file:///music/added/%1-%2.ogg").arg(round).arg(i);
        song.artist = QStringLiteral("Added Artist %1").arg(i % 10);
        song.album = QStringLiteral("Added Album %1").arg(i % 100);
        song.duration = 120 + i % 200;
        if (!store.putSong(song)) {
            *error = store.lastError();
            return false;
        }
    }
    if (!transaction.commit()) {
        *error = store.lastError();
        return false;
    }
    return true;
}

bool measureRefresh(BenchReport& report, GuiSession& gui, const QString& path)
{
    gui.showTab("tab_query");
    auto* view = gui.widget<QListView>("m_query_resultsView");
    auto* label = gui.widget<QLabel>("m_query_resultsLabel");
    QVector<double> refresh, fresh, notice;
    int songs = SearchSongs;
    g_clock.start();
    g_previousHandler = qInstallMessageHandler(watchForRefresh);
    QString error;
    for (int round = 0; round < RefreshRounds; ++round) {
        const QueryTabRun shown = QueryTabRun::run(gui, songs);
        if (!shown.error.isEmpty()) {
            report.fail(QStringLiteral("\"All songs\" before the refresh"), shown.error);
            return false;
        }
        EventLoopIdle::run(TimeoutMs);
        g_refreshStartNs = -1;
        if (!addSongs(path, round, &error)) {
            report.fail(QStringLiteral("adding 1,000 songs"), error);
            return false;
        }
        const qint64 committedNs = g_clock.nsecsElapsed();
        songs += AddedSongs;
        const QString count = QStringLiteral("%1 results").arg(songs);
        const bool refreshed = BenchClock::runUntil(
                                   [&] {
                                       return view->model()->rowCount() == songs
                                           && label->text() == count;
                                   },
                                   TimeoutMs)
            && EventLoopIdle::run(TimeoutMs);
        if (!refreshed || g_refreshStartNs < 0) {
            report.fail(QStringLiteral("refresh after 1,000 added songs"),
                        QStringLiteral("the view never showed %1 rows").arg(songs));
            return false;
        }
        refresh << (g_clock.nsecsElapsed() - g_refreshStartNs) / 1e6;
        notice << (g_refreshStartNs - committedNs) / 1e6;
        const QueryTabRun again = QueryTabRun::run(gui, songs);
        if (!again.error.isEmpty()) {
            report.fail(QStringLiteral("a fresh \"All songs\""), again.error);
            return false;
        }
        fresh << again.completeMs;
    }
    qInstallMessageHandler(g_previousHandler);
    const bool refreshHolds = report.add(
        QStringLiteral("refresh of \"All songs\" after 1,000 songs added to 100,000: every row "
                       "shown"),
        QStringLiteral("ms"), BenchClock::median(refresh), BenchClock::median(fresh),
        QStringLiteral("a fresh \"All songs\" of the same rows, to its end"),
        BenchReport::RatioAtMost, RefreshLimit);
    const bool noticeHolds = report.add(
        QStringLiteral("from another connection's commit to the refresh's start"),
        QStringLiteral("ms"), BenchClock::median(notice), BenchClock::median(fresh),
        QStringLiteral("a fresh \"All songs\" of the same rows, to its end"),
        BenchReport::OursAtMost, NoticeLimitMs);
    return refreshHolds && noticeHolds;
}

} // namespace

int main(int argc, char** argv)
{
    int childExit = 0;
    if (GeneratedStores::runChild(argc, argv, &childExit))
        return childExit;
    // Outlives the application object, whose shared services write the
    // store last, as it goes.
    QTemporaryDir dir;
    QApplication app(argc, argv);
    BenchReport report(QStringLiteral("bench-content"));
    const QString searchStore = dir.filePath(QStringLiteral("search.db"));
    const QString browseStore = dir.filePath(QStringLiteral("browse.db"));
    QString error;
    if (!dir.isValid()
        || !GeneratedStores::make({ { searchStore, SearchSongs }, { browseStore, BrowseSongs } },
                                  &error)) {
        report.fail(QStringLiteral("the generated stores"), error);
        return report.exitCode();
    }
    // The tracker source serves the Browse tab.
    qputenv("ULVO_AUTOLOAD", "ulvo-tracker-source");
    {
        std::unique_ptr<GuiSession> gui = openSession(searchStore);
        if (!gui) {
            report.fail(QStringLiteral("the window over 100,000 songs"),
                        QStringLiteral("never ready"));
            return report.exitCode();
        }
        measureSearch(report, *gui, searchStore);
        measureRefresh(report, *gui, searchStore);
    }
    {
        std::unique_ptr<GuiSession> gui = openSession(browseStore);
        if (!gui) {
            report.fail(QStringLiteral("the window over 10,000 artists"),
                        QStringLiteral("never ready"));
            return report.exitCode();
        }
        // The source comes with the plug-in, after the window.
        BenchClock::runUntil(
            [&] {
                gui->button("m_browse_clearButton")->click();
                gui->button("m_browse_executeButton")->click();
                auto* view = gui->widget<QListView>("m_browse_resultsView");
                return view->model() && view->model()->rowCount() > 0;
            },
            TimeoutMs);
        measureBrowse(report, *gui, browseStore);
    }
    return report.exitCode();
}
