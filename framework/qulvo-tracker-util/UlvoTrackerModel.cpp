#include "UlvoTrackerModel.h"

#include "UlvoTrackerModelPrivate.h"

#include "UlvoMediaStore.h"
#include "UlvoStoreCursor.h"


UlvoTrackerModel::Private::Private(UlvoTrackerModel* model)
    : q(model)
    , type(AllSongs)
    , ticket(0)
    , streamingBlockSize(0)
    , completed(false)
    , failed(false)
    , fetching(false)
{
}

void UlvoTrackerModel::Private::start(const QSharedPointer<UlvoQueryEngine>& queryEngine,
                                      const UlvoQueryRequest& request, int firstBlockSize,
                                      int streamingSize)
{
    engine = queryEngine;
    streamingBlockSize = streamingSize;
    // Queued: the engine emits on its reader thread, and the model must only
    // change on its own (the GUI) thread. The connections end with the model.
    QObject::connect(engine.data(), &UlvoQueryEngine::rowsReady, q,
                     [this](quint64 t, const UlvoRowBlock& block, bool atEnd) {
                         receive(t, block, atEnd);
                     },
                     Qt::QueuedConnection);
    QObject::connect(engine.data(), &UlvoQueryEngine::failed, q,
                     [this](quint64 t, const QString& message) { fail(t, message); },
                     Qt::QueuedConnection);
    ticket = engine->start(
        [request](UlvoMediaStore& store, QString* error) {
            return store.openCursor(request, error);
        },
        firstBlockSize);
}

void UlvoTrackerModel::Private::cancel()
{
    if (!engine)
        return;
    QObject::disconnect(engine.data(), nullptr, q, nullptr);
    engine->cancel(ticket);
}

void UlvoTrackerModel::Private::receive(quint64 t, const UlvoRowBlock& block, bool atEnd)
{
    if (t != ticket || completed || failed)
        return;
    const int count = block.rowCount();
    if (count > 0) {
        const int first = rows.rowCount();
        q->beginInsertRows(QModelIndex(), first, first + count - 1);
        rows.append(block);
        q->endInsertRows();
    }
    if (atEnd) {
        completed = true;
        emit q->completed();
    }
}

void UlvoTrackerModel::Private::fail(quint64 t, const QString& message)
{
    if (t != ticket || completed || failed)
        return;
    failed = true;
    emit q->error(message);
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
    if (d->completed || d->failed || d->fetching || !d->engine)
        return;
    d->fetching = true;
    d->engine->fetchRest(d->ticket, d->streamingBlockSize);
}

QModelIndex UlvoTrackerModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= d->rows.rowCount() || column < 0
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
    return parent.isValid() ? 0 : d->rows.rowCount();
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
    return d->rows.value(index.row(), index.column());
}

QVariant UlvoTrackerModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < d->headers.size())
        return d->headers.at(section);
    return QAbstractItemModel::headerData(section, orientation, role);
}
