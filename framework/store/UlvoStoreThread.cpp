/*
 * Runs posted jobs one at a time, in posting order, on a single thread that owns its store. The
 * mutex guards the queue and the stop flag, and finish() sets the flag, then joins.
 */
#include "UlvoStoreThread.h"

#include "UlvoMediaStore.h"

UlvoStoreThread::UlvoStoreThread()
    : m_stopping(false)
    , m_thread(&UlvoStoreThread::run, this)
{
}

UlvoStoreThread::~UlvoStoreThread()
{
    finish();
}

void UlvoStoreThread::finish()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void UlvoStoreThread::post(Job job)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void UlvoStoreThread::run()
{
    UlvoMediaStore store;
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            // Stopping alone does not end the loop: jobs still queued run first.
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Runs unlocked, so post() need not wait for a job.
        job(store);
    }
}
