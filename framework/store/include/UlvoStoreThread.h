#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class UlvoMediaStore;

// A worker thread with its own connection to the media index. Jobs run one
// after another, in the order posted, on that thread; the connection is made,
// used and closed there only. Results go back to GUI-thread objects through
// queued signals of an object that outlives this thread.
class UlvoStoreThread
{
public:
    using Job = std::function<void(UlvoMediaStore& store)>;

    // The store is not opened here: the first job decides (usually open()).
    UlvoStoreThread();
    // Runs the jobs still queued, closes the connection and joins the thread.
    ~UlvoStoreThread();
    UlvoStoreThread(const UlvoStoreThread&) = delete;
    UlvoStoreThread& operator=(const UlvoStoreThread&) = delete;

    void post(Job job);
    // Runs what is queued (jobs may still post more
    // while it drains), then ends the thread. Idempotent.
    void finish();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping;
    std::thread m_thread;
};
