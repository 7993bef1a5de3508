#include "UlvoGstPipelineReaper.h"

#include <QtDebug>

#include <chrono>

UlvoGstPipelineReaper& UlvoGstPipelineReaper::instance()
{
    static UlvoGstPipelineReaper reaper;
    return reaper;
}

// Static destruction: a teardown that never ends is left behind rather than
// holding the process up.
UlvoGstPipelineReaper::~UlvoGstPipelineReaper()
{
    const bool idle = waitForIdle(ExitWaitMs);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Worker& worker : m_workers) {
        if (idle || *worker.done)
            worker.thread.join();
        else
            worker.thread.detach();
    }
    m_workers.clear();
}

void UlvoGstPipelineReaper::retire(std::function<void()> teardown)
{
    auto done = std::make_shared<bool>(false);
    std::lock_guard<std::mutex> lock(m_mutex);
    joinFinished();
    ++m_pending;
    std::thread thread([this, teardown, done]() {
        teardown();
        std::lock_guard<std::mutex> lock(m_mutex);
        *done = true;
        --m_pending;
        m_idle.notify_all();
    });
    m_workers.push_back({ std::move(thread), done });
}

bool UlvoGstPipelineReaper::waitForIdle(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const bool idle = m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                      [this]() { return m_pending == 0; });
    if (!idle) {
        qWarning() << "UlvoGstPipelineReaper:" << m_pending
                   << "pipeline teardowns still pending after" << timeoutMs << "ms";
    }
    joinFinished();
    return idle;
}

int UlvoGstPipelineReaper::pending() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pending;
}

// Called with the mutex held. A finished worker's last step is to take the
// mutex, so joining it here waits at most for it to return.
void UlvoGstPipelineReaper::joinFinished()
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (*it->done) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}
