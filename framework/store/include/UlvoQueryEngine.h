#pragma once

#include "UlvoRowBlock.h"
#include "UlvoRowBlockList.h"
#include "UlvoRowDiff.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <unordered_map>

class UlvoMediaStore;
class UlvoStoreCursor;
class UlvoStoreThread;

// Runs result queries on a reader thread of its own (one connection) and
// hands the rows back in blocks. Lives on the GUI thread; its signals are
// emitted from the reader thread, so receivers connect queued and filter by
// ticket. A receiver that is deleted simply stops receiving: the engine never
// holds a pointer to one. cancel() (or the engine's end) stops a query at the
// next row block without waiting for it.
class UlvoQueryEngine : public QObject
{
    Q_OBJECT
public:
    // Runs on the reader thread and makes the cursor of one query.
    using Opener = std::function<std::unique_ptr<UlvoStoreCursor>(UlvoMediaStore&, QString*)>;

    explicit UlvoQueryEngine(const QString& storePath = QString(), QObject* parent = nullptr);
    // Cancels every query and joins the reader thread (each running query
    // stops within one block).
    ~UlvoQueryEngine() override;

    // Opens the store on the reader thread; opened() follows. Queries open it
    // on demand too.
    void open();
    QString storePath() const;

    // The first block of up to firstBlockSize rows (all rows when <= 0) comes
    // as one rowsReady; the query then waits for fetchRest().
    quint64 start(Opener opener, int firstBlockSize);
    // Streams the remaining rows in blocks of blockSize (one block when <= 0);
    // the last block carries atEnd.
    void fetchRest(quint64 ticket, int blockSize);
    // As start() followed at once by fetchRest(), without waiting in between.
    quint64 startAll(Opener opener, int firstBlockSize, int blockSize);
    void cancel(quint64 ticket);
    // Runs a query again for a result that shows `before`: the first
    // firstBlockSize rows (all when <= 0) come as one refreshReady, with the
    // runs that turn `before` into them, worked out on the reader thread.
    // Unless atEnd, the query then waits for fetchRest() as after start().
    quint64 startRefresh(Opener opener, int firstBlockSize, const UlvoRowBlockList& before);

Q_SIGNALS:
    void opened(bool ok, const QString& error);
    void rowsReady(quint64 ticket, const UlvoRowBlock& block, bool atEnd);
    void failed(quint64 ticket, const QString& message);
    void refreshReady(quint64 ticket, const UlvoRowBlock& block, const UlvoRowDiff& diff,
                      bool atEnd);

private:
    using Flag = std::shared_ptr<std::atomic_bool>;

    bool ensureOpen(UlvoMediaStore& store, quint64 ticket);
    void runFirst(UlvoMediaStore& store, quint64 ticket, const Flag& cancelled,
                  const Opener& opener, int firstBlockSize);
    void runNext(UlvoMediaStore& store, quint64 ticket, const Flag& cancelled, int blockSize);
    bool deliver(quint64 ticket, const Flag& cancelled, int rows);
    bool openCursor(UlvoMediaStore& store, quint64 ticket, const Flag& cancelled,
                    const Opener& opener);
    void runRefresh(UlvoMediaStore& store, quint64 ticket, const Flag& cancelled,
                    const Opener& opener, int firstBlockSize, const UlvoRowBlockList& before);
    quint64 newTicket(Flag* cancelled);

    QString m_storePath;
    quint64 m_nextTicket;
    // GUI thread only.
    QHash<quint64, Flag> m_flags;
    // Reader thread only.
    std::unordered_map<quint64, std::unique_ptr<UlvoStoreCursor>> m_cursors;
    std::unique_ptr<UlvoStoreThread> m_thread;
};
