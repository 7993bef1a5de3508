/*
 * Makes the state changes of a test bin wait at a gate that the suite opens and closes. Each
 * change passes through waitIfHeld() before GstBin carries it out; hold() closes the gate and
 * restarts the record, release() opens it and wakes the waiters. The gate, the count and the first
 * thread's id are file-level state under one mutex, so all instances of the element share them.
 */
#include "UlvoBlockingSink.h"

#include <gst/gst.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex g_mutex;
std::condition_variable g_released;
bool g_holding = false;
int g_held = 0;
std::thread::id g_heldOn;

// Bounded, so that a change made on the suite's own thread (the fault the
// suites look for) holds it up but does not hang it.
void waitIfHeld()
{
    std::unique_lock<std::mutex> lock(g_mutex);
    if (!g_holding)
        return;
    // The count is not lowered when a wait ends, so the thread id stays that of the first waiter
    // until the next hold().
    if (g_held++ == 0)
        g_heldOn = std::this_thread::get_id();
    // Waiting gives up the mutex, which lets release() and held() in from another thread. After a
    // timeout the change goes ahead with the gate still closed.
    g_released.wait_for(lock, std::chrono::seconds(10), []() { return !g_holding; });
}

} // namespace

extern "C" {

struct UlvoBlockingSinkBin
{
    GstBin parent;
};

struct UlvoBlockingSinkBinClass
{
    GstBinClass parent_class;
};

G_DEFINE_TYPE(UlvoBlockingSinkBin, ulvo_blocking_sink_bin, GST_TYPE_BIN)

static GstStateChangeReturn ulvo_blocking_sink_bin_change_state(GstElement* element,
                                                                GstStateChange transition)
{
    // Waiting before chaining up means the fakesink inside has not begun the transition while it
    // is held.
    waitIfHeld();
    return GST_ELEMENT_CLASS(ulvo_blocking_sink_bin_parent_class)
        ->change_state(element, transition);
}

static void ulvo_blocking_sink_bin_init(UlvoBlockingSinkBin* self)
{
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(sink, "sync", TRUE, nullptr);
    gst_bin_add(GST_BIN(self), sink);
    GstPad* target = gst_element_get_static_pad(sink, "sink");
    gst_element_add_pad(GST_ELEMENT(self), gst_ghost_pad_new("sink", target));
    gst_object_unref(target);
}

static void ulvo_blocking_sink_bin_class_init(UlvoBlockingSinkBinClass* klass)
{
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    element->change_state = &ulvo_blocking_sink_bin_change_state;
    gst_element_class_set_static_metadata(element, "Sink whose state changes can be held",
                                          "Sink/Audio", "Test sink of the ULVO suites", "ULVO");
}

} // extern "C"

bool UlvoBlockingSink::registerElement()
{
    return gst_element_register(nullptr, Name, GST_RANK_NONE, ulvo_blocking_sink_bin_get_type());
}

void UlvoBlockingSink::hold()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_holding = true;
    g_held = 0;
    g_heldOn = std::thread::id();
}

void UlvoBlockingSink::release()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_holding = false;
    g_released.notify_all();
}

int UlvoBlockingSink::held()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_held;
}

std::thread::id UlvoBlockingSink::heldOn()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_heldOn;
}
