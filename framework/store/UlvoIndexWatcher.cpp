/*
 * Polls the index on a thread of its own and signals which songs and videos were added, removed or
 * changed. run() keeps its own store connection and reads ids and stamps again with look() when
 * another connection has committed or the store was reopened, then compares them with the previous
 * ones. The first complete read emits watching() and becomes the baseline. The signals are emitted
 * on the polling thread, which the destructor wakes and joins.
 */
#include "UlvoIndexWatcher.h"

#include "UlvoMediaStore.h"
#include "UlvoStatement.h"

#include <chrono>

namespace {

quint64 stampOf(qint64 mtime, qint64 size)
{
    // The multiplier is odd, so two different times with the same size can't give the same stamp,
    // nor can two sizes with the same time.
    return quint64(mtime) * 0x9E3779B97F4A7C15ull ^ quint64(size);
}

QString subject(const char* kind, qint64 id)
{
    return QStringLiteral("urn:ulvo:%1:%2").arg(QLatin1String(kind)).arg(id);
}

} // namespace

UlvoIndexWatcher::UlvoIndexWatcher(const QString& storePath, int intervalMs, QObject* parent)
    : QObject(parent)
    , m_storePath(storePath)
    , m_intervalMs(intervalMs)
    , m_stopping(false)
{
}

UlvoIndexWatcher::~UlvoIndexWatcher()
{
    {
        // Set under the lock, so that the change can't fall between the thread's test of
        // m_stopping and its sleep, where the wake-up would be lost.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

void UlvoIndexWatcher::start()
{
    if (!m_thread.joinable())
        m_thread = std::thread(&UlvoIndexWatcher::run, this);
}

bool UlvoIndexWatcher::waitForNextPoll()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(m_intervalMs), [this] { return m_stopping; });
    return !m_stopping;
}

void UlvoIndexWatcher::run()
{
    UlvoMediaStore store;
    Look last;
    bool seen = false;
    int version = -1;
    do {
        bool reopened = false;
        if (!store.ensureOpen(m_storePath, UlvoMediaStore::Reader, &reopened))
            continue;
        // data_version changes when another connection commits. It means something only within one
        // connection, hence the separate test of reopened. A continue in this loop still goes
        // through waitForNextPoll().
        UlvoStatement pragma = store.database().prepare("PRAGMA data_version");
        const int now = pragma.step() == UlvoStatement::Row ? pragma.integer(0) : -1;
        pragma = UlvoStatement();
        if (seen && now == version && !reopened)
            continue;
        Look current;
        if (now < 0 || !look(store, &current))
            continue;
        if (seen)
            report(last, current);
        else
            Q_EMIT watching();
        // The version was read before the rows, so a commit that came in between shows as a new
        // version at the next poll.
        last = std::move(current);
        version = now;
        seen = true;
    } while (waitForNextPoll());
}

bool UlvoIndexWatcher::look(UlvoMediaStore& store, Look* look)
{
    return readItems(store, "SELECT id, file_mtime, file_size FROM songs ORDER BY id", &look->songs)
        && readItems(store, "SELECT id, file_mtime, size FROM videos ORDER BY id", &look->videos);
}

bool UlvoIndexWatcher::readItems(UlvoMediaStore& store, const char* sql, std::vector<Item>* items)
{
    UlvoStatement statement = store.database().prepare(sql);
    UlvoStatement::StepResult step = UlvoStatement::Failed;
    while ((step = statement.step()) == UlvoStatement::Row)
        items->push_back({ statement.int64(0), stampOf(statement.int64(1), statement.int64(2)) });
    // A read that broke off must not count, or the missing rows would be reported as removed.
    return step == UlvoStatement::Done;
}

void UlvoIndexWatcher::report(const Look& before, const Look& after)
{
    QStringList added;
    QStringList removed;
    QStringList changed;
    compare(before.songs, after.songs, "song", &added, &removed, &changed);
    compare(before.videos, after.videos, "video", &added, &removed, &changed);
    if (!added.isEmpty())
        Q_EMIT subjectsAdded(added);
    if (!removed.isEmpty())
        Q_EMIT subjectsRemoved(removed);
    if (!changed.isEmpty())
        Q_EMIT subjectsChanged(changed);
}

// Both lists are ordered by id.
void UlvoIndexWatcher::compare(const std::vector<Item>& before, const std::vector<Item>& after,
                               const char* kind, QStringList* added, QStringList* removed,
                               QStringList* changed)
{
    size_t i = 0;
    size_t j = 0;
    // A merge of the two lists: with ids 1, 2, 4 before and 2, 3, 4 after, 1 is removed, 3 is
    // added, and 2 and 4 have their stamps compared.
    while (i < before.size() || j < after.size()) {
        if (j == after.size() || (i < before.size() && before[i].id < after[j].id)) {
            removed->append(subject(kind, before[i++].id));
        } else if (i == before.size() || after[j].id < before[i].id) {
            added->append(subject(kind, after[j++].id));
        } else {
            if (before[i].stamp != after[j].stamp)
                changed->append(subject(kind, after[j].id));
            ++i;
            ++j;
        }
    }
}
