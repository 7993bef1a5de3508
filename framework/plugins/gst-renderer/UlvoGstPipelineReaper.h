#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gst/gst.h>

// Sees pipelines' state threads out, off the GUI thread: each pipeline let go
// is taken down on its own state thread, which may take long (a network
// source on a server that stalls), and joining that thread is the reaper's
// job. Each retirement gets a thread of its own, so a teardown that hangs
// holds up no other.
//
// The process-wide instance waits, bounded, for what is still pending when
// the process ends (not when the plug-in goes: that would hold up the GUI
// thread, and the module stays mapped), so no teardown runs on into
// static destruction and every pipeline is released before the leak check.
class UlvoGstPipelineReaper
{
public:
    static constexpr int ExitWaitMs = 5000;

    static UlvoGstPipelineReaper& instance();

    UlvoGstPipelineReaper() = default;
    ~UlvoGstPipelineReaper();
    UlvoGstPipelineReaper(const UlvoGstPipelineReaper&) = delete;
    UlvoGstPipelineReaper& operator=(const UlvoGstPipelineReaper&) = delete;

    // Runs `teardown` on a thread of its own, counted as pending until it
    // returns (a pipeline's state thread seen out, say).
    void retire(std::function<void()> teardown);
    // True once nothing is pending; false, with a warning, after `timeoutMs`.
    bool waitForIdle(int timeoutMs);
    int pending() const;

private:
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<bool> done;
    };

    void joinFinished();

    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    std::vector<Worker> m_workers;
    int m_pending = 0;
};
