/*
 * Runs queued jobs one at a time on a single thread: post() and the destructor change the shared
 * state under the mutex, then wake run().
 */
#include "UlvoGstStateWorker.h"

UlvoGstStateWorker::UlvoGstStateWorker()
    : m_thread([this]() { run(); })
{
}

UlvoGstStateWorker::~UlvoGstStateWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void UlvoGstStateWorker::post(Job job)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

bool UlvoGstStateWorker::isWorkerThread() const
{
    return std::this_thread::get_id() == m_thread.get_id();
}

void UlvoGstStateWorker::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this]() { return m_stopping || !m_jobs.empty(); });
        // Empty here means stopping: the wait ends for nothing else.
        if (m_jobs.empty())
            return;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Unlocked during the job, so a job may call post() without deadlock.
        lock.unlock();
        job();
        lock.lock();
    }
}
