#include "UlvoPlayCounts.h"

#include "UlvoMediaStore.h"
#include "UlvoStoreThread.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Made on first use and joined at exit, after its last write.
UlvoStoreThread& writer()
{
    static std::mutex mutex;
    static std::unique_ptr<UlvoStoreThread> thread;
    std::lock_guard<std::mutex> lock(mutex);
    if (!thread)
        thread = std::make_unique<UlvoStoreThread>();
    return *thread;
}

} // namespace

void UlvoPlayCounts::markPlayed(const QString& uri)
{
    writer().post([uri](UlvoMediaStore& store) {
        // The store named now, so a changed ULVO_STORE (tests) is followed.
        // A play is no reason to make a new index.
        if (store.ensureOpen(UlvoMediaStore::defaultPath(), UlvoMediaStore::Reader))
            store.markPlayed(uri);
    });
}

void UlvoPlayCounts::flush()
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    writer().post([&](UlvoMediaStore&) {
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
        done.notify_one();
    });
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return finished; });
}
