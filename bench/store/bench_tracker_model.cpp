// The tracker model over a large media index: "All songs" over 100,000
// generated songs (10,000 albums, 2,000 artists), in the query tab's block
// sizes (first block 200, streaming 2,000), against a bare sqlite3 loop over
// the same rows in the same order.

#include "BareSqliteLoop.h"
#include "BenchClock.h"
#include "BenchReport.h"
#include "SongLibrary.h"
#include "StallMeter.h"

#include "UlvoMediaStore.h"
#include "UlvoQueryCatalog.h"
#include "UlvoTrackerModel.h"
#include "UlvoTrackerModelFactory.h"

#include "ui_MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QMainWindow>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int Songs = 100000;
constexpr int Albums = 10000;
constexpr int Artists = 2000;
constexpr int FirstBlock = 200;
constexpr int StreamingBlock = 2000;
constexpr int Rounds = 7;
constexpr int StallRounds = 3;
constexpr int TimeoutMs = 120000;
// Layouts a view runs after the last block still belong to the streaming.
constexpr int SettleMs = 300;
const char* const UnknownAlbum = "Unknown album";
const char* const UnknownArtist = "Unknown artist";

struct ModelRun
{
    double firstBlockMs = -1; // getModel to the first block in the model
    double restMs = -1; // fetchRemaining() to completed()
    qint64 rows = 0;
    qint64 residentGrowth = 0;
    QString error;
};

// One "All songs" model from getModel to completed(); the view, when given,
// shows it as the query view does (column 1).
ModelRun runModel(UlvoTrackerModelFactory& factory, QListView* view = nullptr,
                  StallMeter* meter = nullptr)
{
    ModelRun run;
    const qint64 residentBefore = BenchClock::residentBytes();
    QElapsedTimer clock;
    clock.start();
    if (meter)
        meter->start();
    std::unique_ptr<UlvoTrackerModel> model(
        factory.getModel(UlvoTrackerModel::AllSongs, FirstBlock, 0));
    bool completed = false;
    QObject::connect(model.get(), &QAbstractItemModel::rowsInserted, model.get(), [&] {
        if (run.firstBlockMs < 0)
            run.firstBlockMs = clock.nsecsElapsed() / 1e6;
    });
    QObject::connect(model.get(), &UlvoTrackerModel::completed, model.get(),
                     [&] { completed = true; });
    QObject::connect(model.get(), &UlvoTrackerModel::error, model.get(),
                     [&](const QString& message) { run.error = message; });
    if (view) {
        view->setModel(model.get());
        view->setModelColumn(UlvoTrackerModel::TextColumn);
    }
    if (!BenchClock::runUntil([&] { return run.firstBlockMs >= 0 || !run.error.isEmpty(); },
                              TimeoutMs)) {
        run.error = QStringLiteral("no first block");
    }
    if (!run.error.isEmpty())
        return run;
    clock.restart();
    model->fetchRemaining();
    if (!BenchClock::runUntil([&] { return completed || !run.error.isEmpty(); }, TimeoutMs))
        run.error = QStringLiteral("never completed");
    run.restMs = clock.nsecsElapsed() / 1e6;
    run.rows = model->rowCount();
    if (view) {
        QElapsedTimer settle;
        settle.start();
        BenchClock::runUntil([&] { return settle.elapsed() >= SettleMs; }, TimeoutMs);
        view->setModel(nullptr);
    }
    if (meter)
        meter->stop();
    run.residentGrowth = BenchClock::residentBytes() - residentBefore;
    return run;
}

// The GUI's main window form, shown on its query tab: the result view is
// the very one a tester watches, with every setting the form gives it.
class QueryTab
{
public:
    QueryTab()
    {
        m_ui.setupUi(&m_window);
        m_ui.m_tabs->setCurrentWidget(m_ui.tab_query);
        m_window.show();
        // The window's first paint is not part of any figure.
        QElapsedTimer settle;
        settle.start();
        BenchClock::runUntil([&] { return settle.elapsed() >= SettleMs; }, TimeoutMs);
    }
    QListView* view()
    {
        return m_ui.m_query_resultsView;
    }

private:
    QMainWindow m_window;
    Ui::MainWindow m_ui;
};

bool usable(BenchReport& report, const ModelRun& run)
{
    if (run.error.isEmpty() && run.rows == Songs)
        return true;
    report.fail(QStringLiteral("All songs model"),
                run.error.isEmpty() ? QStringLiteral("%1 rows").arg(run.rows) : run.error);
    return false;
}

// First block, completion and memory, without a view. The bare loop and the
// model take turns, so that a machine busy with other work slows both alike.
bool measureModel(BenchReport& report, UlvoTrackerModelFactory& factory, const QString& storePath)
{
    // The first run measures memory: nothing has yet been allocated and freed
    // for rows that the model could reuse without growing the process.
    const ModelRun firstRun = runModel(factory);
    if (!usable(report, firstRun))
        return false;
    BareSqliteLoop bare(storePath, UlvoQueryCatalog::sql(UlvoTrackerModel::AllSongs), FirstBlock);
    QVector<double> first{ firstRun.firstBlockMs };
    QVector<double> rest, bareFirst, bareAll;
    qint64 valueBytes = 0;
    for (int round = 0; round < Rounds; ++round) {
        const BareSqliteLoop::Result baseline = bare.run(UnknownAlbum, UnknownArtist);
        if (!baseline.error.isEmpty() || baseline.rows != Songs) {
            report.fail(QStringLiteral("bare sqlite3 loop"), baseline.error);
            return false;
        }
        const ModelRun run = runModel(factory);
        if (!usable(report, run))
            return false;
        bareFirst << baseline.firstRowsMs;
        bareAll << baseline.allRowsMs;
        valueBytes = baseline.valueBytes;
        first << run.firstBlockMs;
        rest << run.restMs;
    }
    report.add({ QStringLiteral("first block of 200 rows in the model after getModel "
                                "(worst of %1)")
                     .arg(first.size()),
                 QStringLiteral("ms"), BenchClock::maximum(first), BenchClock::median(bareFirst),
                 QStringLiteral("bare sqlite3 loop, first 200 rows, median"),
                 BenchReport::OursAtMost, 50 });
    report.add({ QStringLiteral("fetchRemaining() to completed(), 100,000 rows (median of %1)")
                     .arg(Rounds),
                 QStringLiteral("ms"), BenchClock::median(rest), BenchClock::median(bareAll),
                 QStringLiteral("bare sqlite3 loop, all rows, same order, median"),
                 BenchReport::RatioAtMost, 1.5 });
    report.add({ QStringLiteral("memory the model holds per row, above the process's baseline"),
                 QStringLiteral("bytes/row"), double(firstRun.residentGrowth) / Songs,
                 double(valueBytes) / Songs, QStringLiteral("the row values' own bytes"),
                 BenchReport::OursAtMost, 300 });
    return true;
}

// The GUI thread while the rows stream into the query tab's view, against
// the same timer over an idle event loop for as long.
void measureStall(BenchReport& report, UlvoTrackerModelFactory& factory)
{
    QueryTab tab;
    StallMeter meter;
    QVector<double> stalls, idleStalls;
    for (int round = 0; round < StallRounds; ++round) {
        QElapsedTimer streaming;
        streaming.start();
        const ModelRun viewed = runModel(factory, tab.view(), &meter);
        const qint64 streamingMs = streaming.elapsed();
        if (!usable(report, viewed))
            return;
        stalls << meter.longestGapMs();
        idleStalls << meter.idleLongestGapMs(streamingMs);
    }
    report.add({ QStringLiteral("longest GUI-thread stall while 100,000 rows stream into the "
                                "query tab's QListView, shown (1 ms timer, worst of %1)")
                     .arg(StallRounds),
                 QStringLiteral("ms"), BenchClock::maximum(stalls), BenchClock::maximum(idleStalls),
                 QStringLiteral("same timer, idle event loop, as long, worst"),
                 BenchReport::OursAtMost, 16 });
}

bool makeStore(const QString& path, QString* error)
{
    // In a process of its own, so that what the writer allocated is not in
    // this process's baseline.
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), { "--make-store", path });
    if (!child.waitForFinished(TimeoutMs) || child.exitCode() != 0) {
        *error = QStringLiteral("the generated store could not be made");
        return false;
    }
    return true;
}

int makeStoreMain(const QString& path)
{
    QString error;
    if (!SongLibrary(Songs, Albums, Artists).make(path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--make-store") == 0) {
        QCoreApplication app(argc, argv);
        return makeStoreMain(QString::fromLocal8Bit(argv[2]));
    }
    QApplication app(argc, argv);
    BenchReport report(QStringLiteral("tracker-model"));
    // "--store PATH" reuses a store made with "--make-store PATH" (for profiling).
    const bool reuse = argc == 3 && qstrcmp(argv[1], "--store") == 0;
    QTemporaryDir dir;
    const QString storePath = reuse ? QString::fromLocal8Bit(argv[2])
                                    : dir.filePath(QStringLiteral("media.db"));
    QString error;
    if (!reuse && !makeStore(storePath, &error)) {
        report.fail(QStringLiteral("100,000 generated songs"), error);
        return report.exitCode();
    }
    qputenv("ULVO_STORE", QFile::encodeName(storePath));

    UlvoTrackerModelFactory factory(UnknownAlbum, UnknownArtist, StreamingBlock);
    bool ready = false;
    QObject::connect(&factory, &UlvoTrackerModelFactory::initCompleted,
                     [&](bool ok) { ready = ok; });
    factory.init();
    if (!BenchClock::runUntil([&] { return ready; }, TimeoutMs)) {
        report.fail(QStringLiteral("factory init"), QStringLiteral("the store did not open"));
        return report.exitCode();
    }

    if (!measureModel(report, factory, storePath))
        return report.exitCode();

    measureStall(report, factory);
    return report.exitCode();
}
