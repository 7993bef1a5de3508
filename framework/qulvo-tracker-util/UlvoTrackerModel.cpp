/*
 * Shows the result of one store query as a flat table that fills block by block and can be
 * refreshed in place. Private::start() opens the query on the engine, receive() appends its
 * blocks, and fetchRemaining() asks for those after the first. A refresh runs the same query under
 * a new ticket, and applyRefresh() turns the resulting diff into row signals instead of a reset.
 * The ticket ties each queued engine signal to its query, and requests that come too early are
 * kept as flags for runWanted().
 */
#include "UlvoTrackerModel.h"

#include "UlvoTrackerModelPrivate.h"

#include "UlvoMediaStore.h"
#include "UlvoStoreCursor.h"

UlvoTrackerModel::Private::Private(UlvoTrackerModel* model)
    : q(model)
    , type(AllSongs)
    , ticket(0)
    , streamingBlockSize(0)
    , firstBlockIn(false)
    , completed(false)
    , failed(false)
    , cancelled(false)
    , fetching(false)
    , refreshing(false)
    , refreshWanted(false)
    , fetchWanted(false)
    , applying(false)
    , taken(0)
    , consumed(0)
{
}

void UlvoTrackerModel::Private::start(const QSharedPointer<UlvoQueryEngine>& queryEngine,
                                      const UlvoQueryRequest& request, int firstBlockSize,
                                      int streamingSize)
{
    engine = queryEngine;
    streamingBlockSize = streamingSize;
    // The request is captured by value, so startRefresh() can use the same opener again long after
    // the caller's request is gone.
    opener = [request](UlvoMediaStore& store, QString* error) {
        return store.openCursor(request, error);
    };
    // Queued: the engine emits on its reader thread, and the model must only
    // change on its own (the GUI) thread. The connections end with the model.
    QObject::connect(
        engine.data(), &UlvoQueryEngine::rowsReady, q,
        [this](quint64 t, const UlvoRowBlock& block, bool atEnd) { receive(t, block, atEnd); },
        Qt::QueuedConnection);
    QObject::connect(
        engine.data(), &UlvoQueryEngine::failed, q,
        [this](quint64 t, const QString& message) { fail(t, message); }, Qt::QueuedConnection);
    QObject::connect(
        engine.data(), &UlvoQueryEngine::refreshReady, q,
        [this](quint64 t, const UlvoRowBlock& block, const UlvoRowDiff& diff, bool atEnd) {
            applyRefresh(t, block, diff, atEnd);
        },
        Qt::QueuedConnection);
    // Because delivery is queued, the ticket is stored before the first signal of this query is
    // compared with it.
    ticket = engine->start(opener, firstBlockSize);
}

void UlvoTrackerModel::Private::cancel()
{
    // The destructor comes here even for a model that was not started and so has no engine.
    if (!engine)
        return;
    QObject::disconnect(engine.data(), nullptr, q, nullptr);
    engine->cancel(ticket);
}

void UlvoTrackerModel::Private::receive(quint64 t, const UlvoRowBlock& block, bool atEnd)
{
    // Blocks of a query that a refresh has replaced may still be in the event queue; their old
    // ticket drops them here.
    if (t != ticket || completed || failed)
        return;
    firstBlockIn = true;
    const int count = block.rowCount();
    // An empty block inserts nothing but may still carry the end of the result.
    if (count > 0) {
        const int first = rows.rowCount();
        q->beginInsertRows(QModelIndex(), first, first + count - 1);
        rows.append(block);
        q->endInsertRows();
    }
    if (atEnd) {
        // Set before the signal, so that slots already see isCompleted() as true.
        completed = true;
        fetching = false;
        emit q->completed();
    }
    runWanted();
}

void UlvoTrackerModel::Private::fail(quint64 t, const QString& message)
{
    // Once the result is complete, an error matters only if it belongs to a refresh.
    if (t != ticket || failed || (completed && !refreshing))
        return;
    // A refresh that fails leaves the rows shown as they were; a later one
    // may find the index again.
    if (!refreshing)
        failed = true;
    refreshing = false;
    emit q->error(message);
}

// Not while rows are on their way: a refresh replaces the query whose
// blocks they are.
bool UlvoTrackerModel::Private::mayRefreshNow() const
{
    return firstBlockIn && !refreshing && !(fetching && !completed);
}

void UlvoTrackerModel::Private::startRefresh()
{
    // A complete result is read whole again; one still to fetch as far as
    // it is shown, its new query then waiting for fetchRemaining().
    const int firstBlock = completed ? 0 : rows.rowCount();
    // The ticket is overwritten below, so the old query has to be cancelled first. A model showing
    // 50 rows of an unfinished result asks for 50 again.
    engine->cancel(ticket);
    refreshing = true;
    ticket = engine->startRefresh(opener, firstBlock, rows);
}

void UlvoTrackerModel::Private::applyRefresh(quint64 t, const UlvoRowBlock& block,
                                             const UlvoRowDiff& diff, bool atEnd)
{
    if (t != ticket || failed || !refreshing)
        return;
    // Listeners can still read the old rows here; the first row signals come from applyRuns().
    emit q->aboutToApplyRefresh();
    fresh = UlvoRowBlockList();
    fresh.append(block);
    applyRuns(diff);
    // Only now, since value() reads from both lists while the runs are applied. No signal goes out
    // between the end of applyRuns() and this swap.
    rows = fresh;
    fresh = UlvoRowBlockList();
    refreshing = false;
    emit q->refreshApplied();
    if (atEnd && !completed) {
        completed = true;
        emit q->completed();
    }
    runWanted();
}

// Walks the diff from top to bottom, with the table made of the first taken rows of fresh followed
// by the rows left after the first consumed ones. Turning A B C into A X C by Keep 1, Remove 1,
// Insert 1, Keep 1 moves taken and consumed through 1/1, 1/2, 2/2 and 3/3, and the row count
// through 3, 2, 3 and 3. Each signal thus finds a table that matches it, and slots may read the
// model at any step.
void UlvoTrackerModel::Private::applyRuns(const UlvoRowDiff& diff)
{
    applying = true;
    taken = 0;
    consumed = 0;
    const int lastColumn = headers.size() - 1;
    for (const UlvoRowDiff::Run& run : diff.runs()) {
        switch (run.kind) {
        case UlvoRowDiff::Keep:
            taken += run.count;
            consumed += run.count;
            break;
        case UlvoRowDiff::Change:
            // The counters move before the signals, since views may read the changed cells at once
            // and must get them from fresh. The run's first row is therefore taken minus its
            // count.
            taken += run.count;
            consumed += run.count;
            emit q->dataChanged(q->index(taken - run.count, 0), q->index(taken - 1, lastColumn));
            emit q->rowsUpdated(taken - run.count, run.count, QModelIndex());
            break;
        case UlvoRowDiff::Remove:
            // The following rows slide up to the same position, so taken stays. The count changes
            // between the begin and end calls, as Qt requires.
            q->beginRemoveRows(QModelIndex(), taken, taken + run.count - 1);
            consumed += run.count;
            q->endRemoveRows();
            break;
        case UlvoRowDiff::Insert:
            q->beginInsertRows(QModelIndex(), taken, taken + run.count - 1);
            taken += run.count;
            q->endInsertRows();
            break;
        }
    }
    applying = false;
}

// What was asked for while it could not run.
void UlvoTrackerModel::Private::runWanted()
{
    // A refresh goes first if both are wanted. fetchWanted then stays set, and the call at the end
    // of applyRefresh() serves it with the new ticket.
    if (refreshWanted && mayRefreshNow()) {
        refreshWanted = false;
        startRefresh();
    } else if (fetchWanted && !refreshing) {
        fetchWanted = false;
        q->fetchRemaining();
    }
}

int UlvoTrackerModel::Private::rowCount() const
{
    // With 3 old rows, taken 1 and consumed 2, this gives 1 + 3 - 2 = 2 rows.
    return applying ? taken + rows.rowCount() - consumed : rows.rowCount();
}

QVariant UlvoTrackerModel::Private::value(int row, int column) const
{
    if (!applying)
        return rows.value(row, column);
    // With taken 1 and consumed 2, row 0 is read from fresh and row 1 from old row 2.
    return row < taken ? fresh.value(row, column) : rows.value(consumed + row - taken, column);
}

UlvoTrackerModel::UlvoTrackerModel(QueryType type, const QStringList& headers, QObject* parent)
    : QAbstractItemModel(parent)
    , d(new Private(this))
{
    d->type = type;
    d->headers = headers;
}

UlvoTrackerModel::~UlvoTrackerModel()
{
    // The private call also cancels a refresh of a completed result, for which the public cancel()
    // would return early.
    d->cancel();
    delete d;
}

UlvoTrackerModel::QueryType UlvoTrackerModel::queryType() const
{
    return d->type;
}

bool UlvoTrackerModel::isCompleted() const
{
    return d->completed;
}

void UlvoTrackerModel::fetchRemaining()
{
    if (d->completed || d->failed || d->cancelled || d->fetching || !d->engine)
        return;
    // The refresh result must be in place before more rows can be appended to it, so the wish
    // waits for runWanted().
    if (d->refreshing) {
        d->fetchWanted = true;
        return;
    }
    d->fetching = true;
    d->engine->fetchRest(d->ticket, d->streamingBlockSize);
}

void UlvoTrackerModel::refresh()
{
    if (d->failed || d->cancelled || !d->engine)
        return;
    // Requests made while one is waiting share a single flag and lead to one refresh.
    if (!d->mayRefreshNow()) {
        d->refreshWanted = true;
        return;
    }
    d->startRefresh();
}

void UlvoTrackerModel::cancel()
{
    // Cancelling a completed model changes nothing: it can still be refreshed, and a running
    // refresh goes on.
    if (d->cancelled || d->completed || d->failed)
        return;
    d->cancelled = true;
    d->refreshing = false;
    d->cancel();
}

bool UlvoTrackerModel::isRefreshing() const
{
    return d->refreshing;
}

QModelIndex UlvoTrackerModel::index(int row, int column, const QModelIndex& parent) const
{
    // The bound is the count of the moment, so indexes made by slots during applyRuns() fit the
    // half-updated table.
    if (parent.isValid() || row < 0 || row >= d->rowCount() || column < 0
        || column >= d->headers.size())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex UlvoTrackerModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int UlvoTrackerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : d->rowCount();
}

int UlvoTrackerModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : d->headers.size();
}

QVariant UlvoTrackerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return d->value(index.row(), index.column());
}

QVariant UlvoTrackerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < d->headers.size())
        return d->headers.at(section);
    return QAbstractItemModel::headerData(section, orientation, role);
}
