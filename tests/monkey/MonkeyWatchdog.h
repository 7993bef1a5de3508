#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

// Guards a run against a GUI thread that stops for good, where no check on
// that thread can ever report: when no beat arrives for `stallSeconds`, it
// names the last action on standard error and aborts the process, so the
// action log and that line tell what to replay. Beats come from the GUI
// thread; the watch runs on a thread of its own.
class MonkeyWatchdog
{
public:
    explicit MonkeyWatchdog(int stallSeconds);
    ~MonkeyWatchdog();
    MonkeyWatchdog(const MonkeyWatchdog&) = delete;
    MonkeyWatchdog& operator=(const MonkeyWatchdog&) = delete;

    void beat(const QString& lastAction);

private:
    void watch();

    const int m_stallSeconds;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::chrono::steady_clock::time_point m_lastBeat;
    std::string m_lastAction;
    std::thread m_thread;
};
