/*
 * Runs a query in the background and shows its rows as a table that grows while they arrive.
 * setQuery() clears the model, translates the text and starts the engine, whose signals come back
 * through the event loop to receive() or fail(); these accept the current ticket only. Refusals
 * found before the start go through failLater(), guarded by the generation counter because no
 * ticket exists for them yet.
 */
#include "QSparqlQueryModel.h"

#include "QSparqlConnection.h"
#include "UlvoSparqlTranslator.h"

#include "UlvoMediaStore.h"
#include "UlvoQueryEngine.h"
#include "UlvoRowBlockList.h"
#include "UlvoStoreCursor.h"

#include <QSharedPointer>

namespace {

constexpr int BlockRows = 500;

} // namespace

class QSparqlQueryModel::Private
{
public:
    explicit Private(QSparqlQueryModel* model)
        : q(model)
    {
    }

    void stop();
    void failLater(const QString& message);
    void receive(quint64 t, const UlvoRowBlock& block, bool atEnd);
    void fail(quint64 t, const QString& message);

    QSparqlQueryModel* q;
    QSparqlQuery query;
    QSparqlError lastError;
    QStringList headers;
    UlvoRowBlockList rows;
    QSharedPointer<UlvoQueryEngine> engine;
    quint64 ticket = 0;
    quint64 generation = 0;
    bool finished = false;
};

void QSparqlQueryModel::Private::stop()
{
    // Makes an error still queued by failLater() stale: one queued at generation 3 finds 4 and
    // does nothing.
    ++generation;
    if (engine) {
        QObject::disconnect(engine.data(), nullptr, q, nullptr);
        engine->cancel(ticket);
        engine.reset();
    }
}

void QSparqlQueryModel::Private::failLater(const QString& message)
{
    // Errors come from the event loop too, after the caller has connected.
    const quint64 current = generation;
    // With q as the context, Qt drops the call if the model is destroyed first, so the captured
    // pointer is not used after that.
    QMetaObject::invokeMethod(
        q,
        [this, current, message] {
            if (current != generation)
                return;
            lastError = QSparqlError(message, QSparqlError::StatementError);
            emit q->error(message);
        },
        Qt::QueuedConnection);
}

void QSparqlQueryModel::Private::receive(quint64 t, const UlvoRowBlock& block, bool atEnd)
{
    // The engine may serve several models of one connection, so each must pick out its own blocks
    // by ticket.
    if (t != ticket || finished)
        return;
    // The last block may be empty, and an empty range must not be announced. The end of the range
    // is inclusive: 500 rows held and 500 arriving give 500 to 999.
    if (block.rowCount() > 0) {
        const int first = rows.rowCount();
        q->beginInsertRows(QModelIndex(), first, first + block.rowCount() - 1);
        rows.append(block);
        q->endInsertRows();
    }
    if (atEnd) {
        // Set before the signal, so a slot may start another query, which resets the flag.
        finished = true;
        emit q->finished();
    }
}

void QSparqlQueryModel::Private::fail(quint64 t, const QString& message)
{
    if (t != ticket || finished)
        return;
    // Stored before the signal, so a connected slot can already read lastError().
    lastError = QSparqlError(message, QSparqlError::BackendError);
    emit q->error(message);
}

QSparqlQueryModel::QSparqlQueryModel(QObject* parent)
    : QAbstractTableModel(parent)
    , d(new Private(this))
{
}

QSparqlQueryModel::~QSparqlQueryModel()
{
    // The engine can outlive the model and its connections reach into d, so they are cut before d
    // goes.
    d->stop();
    delete d;
}

void QSparqlQueryModel::setQuery(const QSparqlQuery& query, QSparqlConnection& connection)
{
    clear();
    // Kept before the checks, so query() returns a refused query too.
    d->query = query;
    if (!connection.isValid()) {
        d->failLater(tr("QSparqlConnection: driver \"%1\" is not available (known: %2)")
                         .arg(connection.driverName(),
                              QSparqlConnection::drivers().join(QStringLiteral(", "))));
        return;
    }
    if (query.type() != QSparqlQuery::SelectStatement) {
        d->failLater(tr("QTRACKER: only SELECT statements can be run"));
        return;
    }
    const UlvoSparqlTranslator::Result translated = UlvoSparqlTranslator::translate(query.query());
    if (!translated.isValid()) {
        d->failLater(tr("QTRACKER: cannot run the query: %1").arg(translated.error));
        return;
    }
    // The columns are known from the text alone, so they are in place before the first rows come.
    beginResetModel();
    d->headers = translated.headers;
    endResetModel();
    d->engine = connection.engine();
    // Connected before the start so no block is missed. Queued delivery runs the handlers on the
    // model's thread after this method has returned, when the ticket is already set.
    connect(
        d->engine.data(), &UlvoQueryEngine::rowsReady, this,
        [this](quint64 t, const UlvoRowBlock& block, bool atEnd) { d->receive(t, block, atEnd); },
        Qt::QueuedConnection);
    connect(
        d->engine.data(), &UlvoQueryEngine::failed, this,
        [this](quint64 t, const QString& message) { d->fail(t, message); }, Qt::QueuedConnection);
    // Copied into the job, which may run after this method's locals are gone.
    const UlvoFieldQuery fieldQuery = translated.query;
    d->ticket = d->engine->startAll(
        [fieldQuery](UlvoMediaStore& store, QString* error) {
            return fieldQuery.open(store.database(), error);
        },
        BlockRows, BlockRows);
}

QSparqlQuery QSparqlQueryModel::query() const
{
    return d->query;
}

QSparqlError QSparqlQueryModel::lastError() const
{
    return d->lastError;
}

void QSparqlQueryModel::clear()
{
    d->stop();
    beginResetModel();
    d->rows.clear();
    d->headers.clear();
    d->finished = false;
    d->lastError = QSparqlError();
    d->query = QSparqlQuery();
    endResetModel();
}

int QSparqlQueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : d->rows.rowCount();
}

int QSparqlQueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : d->headers.size();
}

QVariant QSparqlQueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return d->rows.value(index.row(), index.column());
}

QVariant QSparqlQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < d->headers.size())
        return d->headers.at(section);
    // Row headers and sections out of range get Qt's default, the section number counted from 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}
