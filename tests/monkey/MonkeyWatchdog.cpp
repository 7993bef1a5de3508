/*
 * A thread of its own wakes about once a second and compares the age of the last beat with the
 * limit. The mutex guards the beat, the action's name and the stop flag, which both threads use.
 */
#include "MonkeyWatchdog.h"

#include <cstdio>
#include <cstdlib>

MonkeyWatchdog::MonkeyWatchdog(int stallSeconds)
    : m_stallSeconds(stallSeconds)
    , m_lastBeat(std::chrono::steady_clock::now())
    , m_lastAction("start")
{
    m_thread = std::thread([this] { watch(); });
}

MonkeyWatchdog::~MonkeyWatchdog()
{
    {
        // Set under the mutex, so the flag cannot change unseen between the watch's test and its
        // wait.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void MonkeyWatchdog::beat(const QString& lastAction)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastBeat = std::chrono::steady_clock::now();
    m_lastAction = lastAction.toStdString();
}

void MonkeyWatchdog::watch()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stopping) {
        // An early wake does no harm: the age is measured afresh.
        m_wake.wait_for(lock, std::chrono::seconds(1));
        const auto stalled = std::chrono::steady_clock::now() - m_lastBeat;
        if (m_stopping || stalled < std::chrono::seconds(m_stallSeconds))
            continue;
        std::fprintf(stderr, "monkey: the GUI thread made no progress for %d s after %s\n",
                     m_stallSeconds, m_lastAction.c_str());
        std::fflush(stderr);
        std::abort();
    }
}
