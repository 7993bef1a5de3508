#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gst/gst.h>

// Takes pipelines down to NULL and drops them off the GUI thread. Bringing a
// network pipeline down can wait on threads of GStreamer's own that, now and
// then, wait on the GUI thread's main context in turn: done there, the GUI
// would freeze for good. Each hand-over gets a thread of its own, so a
// teardown that hangs holds up no other.
//
// The process-wide instance waits, bounded, for what is still pending when
// the plug-in goes and when the process ends, so no teardown runs on into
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

    // Takes over one reference to each element: the first is set to NULL,
    // then all are dropped in order, then `afterwards` runs, on the worker.
    void reap(std::vector<GstElement*> elements, std::function<void()> afterwards = {});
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
