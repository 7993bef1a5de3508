#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// One thread that carries out a pipeline's state changes, in the order they
// were asked for, so that none of them waits on the GUI thread: bringing a
// playbin down stops its streaming threads and frees the sinks' windows and
// devices, and bringing it up opens them; either takes from milliseconds to
// seconds. The thread lives as long as the object; destruction runs what is
// queued, then ends the thread.
class UlvoGstStateWorker
{
public:
    using Job = std::function<void()>;

    UlvoGstStateWorker();
    ~UlvoGstStateWorker();
    UlvoGstStateWorker(const UlvoGstStateWorker&) = delete;
    UlvoGstStateWorker& operator=(const UlvoGstStateWorker&) = delete;

    // Any thread.
    void post(Job job);
    // True on the worker's own thread (for assertions and tests).
    bool isWorkerThread() const;

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};
