/*
 * Runs the all-songs query through the tab's own button and times two points from the same click:
 * the first block of rows on show, and the whole result on show. Progress is read from the
 * button's text and the model's rowsInserted signal. The optional meter covers only the stretch
 * after the first block. A failure is told by the run's error text, so that has to be looked at
 * before the times are used.
 */
#include "QueryTabRun.h"

#include "BenchClock.h"
#include "EventLoopIdle.h"
#include "GuiSession.h"
#include "StallMeter.h"

#include "UlvoGUIMain.h"
#include "UlvoSourceController.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListView>

namespace {

constexpr int AllSongsQuery = 0;
constexpr int TimeoutMs = 120000;
// Compared with the button's text as a whole, line break included, so these must match the
// window's texts exactly.
const char* const FetchRestText = "Fetch\nrest";
const char* const ExecuteText = "Execute\nquery";

} // namespace

QueryTabRun QueryTabRun::run(GuiSession& gui, int songs, StallMeter* meter)
{
    QueryTabRun run;
    QAbstractButton* execute = gui.button("m_query_executeButton");
    auto* label = gui.widget<QLabel>("m_query_resultsLabel");
    auto* view = gui.widget<QListView>("m_query_resultsView");
    gui.widget<QComboBox>("m_query_queryCombo")->setCurrentIndex(AllSongsQuery);
    auto reads = [execute](const char* text) {
        return execute->text() == QLatin1String(text);
    };

    QElapsedTimer clock;
    clock.start();
    execute->click();
    QAbstractItemModel* model = gui.hub()->sources()->queryModel();
    // The view must already hold the new query's model, or the waits below would follow rows it
    // does not show.
    if (!model || view->model() != model) {
        run.error = QStringLiteral("the query view shows no new result");
        return run;
    }
    // Connected after the view and the label, so both have the block when
    // this sees it.
    bool firstBlock = false;
    const QMetaObject::Connection blocks = QObject::connect(
        model, &QAbstractItemModel::rowsInserted, [&firstBlock] { firstBlock = true; });
    // A query that ends without inserting rows also ends this wait, through the button's text, and
    // is then reported as having no first block instead of using up the timeout.
    const bool shown = BenchClock::runUntil([&] { return firstBlock || reads(ExecuteText); },
                                            TimeoutMs)
        && EventLoopIdle::run(TimeoutMs);
    // The lambda writes to a local variable, so it must not stay connected to a model that can
    // outlive this call.
    QObject::disconnect(blocks);
    run.firstBlockMs = clock.nsecsElapsed() / 1e6;
    if (!shown || !firstBlock) {
        run.error = QStringLiteral("no first block");
        return run;
    }
    if (meter)
        meter->start();
    // A result that fitted in the first block has nothing left to fetch, and clicking then would
    // start the query again.
    if (reads(FetchRestText))
        execute->click();
    const bool complete = BenchClock::runUntil([&] { return reads(ExecuteText); }, TimeoutMs)
        && EventLoopIdle::run(TimeoutMs);
    // Counted from the first click, so it includes firstBlockMs.
    run.completeMs = clock.nsecsElapsed() / 1e6;
    if (meter)
        meter->stop();
    // The number is written without group separators: 1000 songs must read "1000 results".
    const QString count = QStringLiteral("%1 results").arg(songs);
    if (!complete || model->rowCount() != songs || label->text() != count)
        run.error = QStringLiteral("ended with %1 rows, the label reading \"%2\"")
                        .arg(model->rowCount())
                        .arg(label->text());
    return run;
}
