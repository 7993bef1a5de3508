/*
 * Runs read queries as jobs on a store thread and reports their rows by signals, a block at a
 * time. Starting a query returns a ticket at once; its job later opens a cursor, files it in
 * m_cursors under that ticket and delivers rows until the end, a failure or a cancel. The calling
 * side works on m_flags and the jobs on m_cursors; the atomic flag of each ticket is shared by
 * both.
 */
#include "UlvoQueryEngine.h"

#include "UlvoMediaStore.h"
#include "UlvoStoreCursor.h"
#include "UlvoStoreThread.h"

UlvoQueryEngine::UlvoQueryEngine(const QString& storePath, QObject* parent)
    : QObject(parent)
    , m_storePath(storePath)
    , m_nextTicket(1)
    , m_thread(std::make_unique<UlvoStoreThread>())
{
    qRegisterMetaType<UlvoRowBlock>("UlvoRowBlock");
    qRegisterMetaType<UlvoRowDiff>("UlvoRowDiff");
}

UlvoQueryEngine::~UlvoQueryEngine()
{
    // Raised flags make query jobs still queued return without reading, so the clearing job below
    // gets its turn soon.
    for (const Flag& flag : qAsConst(m_flags))
        flag->store(true);
    // The cursors must go on their own thread, before its connection closes.
    m_thread->post([this](UlvoMediaStore&) { m_cursors.clear(); });
    m_thread->finish();
}

QString UlvoQueryEngine::storePath() const
{
    return m_storePath;
}

void UlvoQueryEngine::open()
{
    const QString path = m_storePath;
    m_thread->post([this, path](UlvoMediaStore& store) {
        const bool ok = store.ensureOpen(path, UlvoMediaStore::Reader);
        Q_EMIT opened(ok, ok ? QString() : store.lastError());
    });
}

quint64 UlvoQueryEngine::newTicket(Flag* cancelled)
{
    const quint64 ticket = m_nextTicket++;
    *cancelled = std::make_shared<std::atomic_bool>(false);
    // The map and the jobs each hold a reference to the flag, so a job can still read it after
    // cancel() has taken it out of the map.
    m_flags.insert(ticket, *cancelled);
    return ticket;
}

// The opener is copied into the job and runs after this returns, so whatever it captures must
// still be valid then.
quint64 UlvoQueryEngine::start(Opener opener, int firstBlockSize)
{
    Flag cancelled;
    const quint64 ticket = newTicket(&cancelled);
    m_thread->post(
        [=](UlvoMediaStore& store) { runFirst(store, ticket, cancelled, opener, firstBlockSize); });
    return ticket;
}

quint64 UlvoQueryEngine::startRefresh(Opener opener, int firstBlockSize,
                                      const UlvoRowBlockList& before)
{
    Flag cancelled;
    const quint64 ticket = newTicket(&cancelled);
    m_thread->post([=](UlvoMediaStore& store) {
        runRefresh(store, ticket, cancelled, opener, firstBlockSize, before);
    });
    return ticket;
}

void UlvoQueryEngine::fetchRest(quint64 ticket, int blockSize)
{
    const Flag cancelled = m_flags.value(ticket);
    if (!cancelled)
        return;
    m_thread->post([=](UlvoMediaStore& store) { runNext(store, ticket, cancelled, blockSize); });
}

quint64 UlvoQueryEngine::startAll(Opener opener, int firstBlockSize, int blockSize)
{
    const quint64 ticket = start(std::move(opener), firstBlockSize);
    // Relies on jobs running in the order posted: a runNext ahead of its runFirst would find no
    // cursor and end the chain.
    fetchRest(ticket, blockSize);
    return ticket;
}

void UlvoQueryEngine::cancel(quint64 ticket)
{
    const Flag cancelled = m_flags.take(ticket);
    if (!cancelled)
        return;
    cancelled->store(true);
    // The flag stops jobs at their next check; the cursor is erased in a job of its own because
    // m_cursors is used on the store thread.
    m_thread->post([this, ticket](UlvoMediaStore&) { m_cursors.erase(ticket); });
}

bool UlvoQueryEngine::ensureOpen(UlvoMediaStore& store, quint64 ticket)
{
    // Cursors of a connection let go stay readable until they finish.
    if (store.ensureOpen(m_storePath, UlvoMediaStore::Reader))
        return true;
    Q_EMIT failed(ticket, tr("The media index cannot be opened: %1").arg(store.lastError()));
    return false;
}

bool UlvoQueryEngine::openCursor(UlvoMediaStore& store, quint64 ticket, const Flag& cancelled,
                                 const Opener& opener)
{
    if (cancelled->load() || !ensureOpen(store, ticket))
        return false;
    QString error;
    std::unique_ptr<UlvoStoreCursor> cursor = opener(store, &error);
    if (!cursor) {
        Q_EMIT failed(ticket, error);
        return false;
    }
    m_cursors[ticket] = std::move(cursor);
    return true;
}

void UlvoQueryEngine::runFirst(UlvoMediaStore& store, quint64 ticket, const Flag& cancelled,
                               const Opener& opener, int firstBlockSize)
{
    if (openCursor(store, ticket, cancelled, opener))
        deliver(ticket, cancelled, firstBlockSize);
}

void UlvoQueryEngine::runRefresh(UlvoMediaStore& store, quint64 ticket, const Flag& cancelled,
                                 const Opener& opener, int firstBlockSize,
                                 const UlvoRowBlockList& before)
{
    if (!openCursor(store, ticket, cancelled, opener))
        return;
    const auto found = m_cursors.find(ticket);
    UlvoRowBlock block;
    // A whole result read again is about as long as it was: room for that
    // and a little more saves growing the block step by step.
    const int expected = before.rowCount() + before.rowCount() / 16 + 64;
    // After 1600 old rows the expected size is 1600 + 100 + 64 = 1764; with no old rows it is 64.
    if (!found->second->fetch(firstBlockSize, &block, expected)) {
        Q_EMIT failed(ticket, found->second->error());
        m_cursors.erase(found);
        return;
    }
    const bool atEnd = found->second->atEnd();
    if (atEnd)
        m_cursors.erase(found);
    // The comparison sees just this block. When atEnd is false, old rows whose items come later in
    // the result show up as Remove in the diff.
    UlvoRowBlockList after;
    after.append(block);
    const UlvoRowDiff diff = UlvoRowDiff::between(before, after);
    if (!cancelled->load())
        Q_EMIT refreshReady(ticket, block, diff, atEnd);
}

void UlvoQueryEngine::runNext(UlvoMediaStore&, quint64 ticket, const Flag& cancelled, int blockSize)
{
    // One block per job, so other queries' requests get their turn between
    // the blocks of a long result.
    if (!deliver(ticket, cancelled, blockSize))
        return;
    m_thread->post([=](UlvoMediaStore& store) { runNext(store, ticket, cancelled, blockSize); });
}

// Returns true while the cursor has more rows to give, which is what keeps runNext posting itself.
// A missing cursor, a cancel, the end and a failed fetch all give false, and of these only the
// failure emits failed().
bool UlvoQueryEngine::deliver(quint64 ticket, const Flag& cancelled, int rows)
{
    const auto found = m_cursors.find(ticket);
    if (found == m_cursors.end() || cancelled->load())
        return false;
    UlvoStoreCursor& cursor = *found->second;
    if (cursor.atEnd())
        return false;
    UlvoRowBlock block;
    if (!cursor.fetch(rows, &block)) {
        Q_EMIT failed(ticket, cursor.error());
        m_cursors.erase(found);
        return false;
    }
    // Read before the erase below, which destroys the cursor that the reference points to.
    const bool atEnd = cursor.atEnd();
    if (atEnd)
        m_cursors.erase(found);
    Q_EMIT rowsReady(ticket, block, atEnd);
    return !atEnd;
}
