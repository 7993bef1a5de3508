/*
 * Ties the teardown of a test bin to the default main context. The change from PAUSED to READY
 * attaches an idle source to that context and blocks until a source has run there and raised the
 * shared count; then GstBin does the real work. The mutex, condition and count are file-level, so
 * they serve all instances together.
 */
#include "UlvoGuiWaitingSink.h"

#include <gst/gst.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex g_mutex;
std::condition_variable g_servedChanged;
std::atomic<int> g_served{ 0 };

gboolean serveOnGuiThread(gpointer)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_served;
    g_servedChanged.notify_all();
    return G_SOURCE_REMOVE;
}

// Not g_main_context_invoke(): that runs the function on the calling thread
// whenever the GUI thread is not inside its loop at that moment.
void waitForTheGuiThread()
{
    std::unique_lock<std::mutex> lock(g_mutex);
    // The count is read under the mutex before the request is attached. The callback needs the
    // same mutex, so it cannot raise the count until wait() has let go of it, and no wake-up is
    // lost. With 2 served before, the wait ends at 3. Two waiters that both read 2 are both let go
    // by the first request served.
    const int before = g_served;
    GSource* request = g_idle_source_new();
    g_source_set_callback(request, &serveOnGuiThread, nullptr, nullptr);
    g_source_attach(request, g_main_context_default());
    // The context keeps its own reference to the attached source until the callback returns
    // G_SOURCE_REMOVE.
    g_source_unref(request);
    g_servedChanged.wait(lock, [before]() { return g_served > before; });
}

} // namespace

extern "C" {

struct UlvoGuiWaitingSinkBin
{
    GstBin parent;
};

struct UlvoGuiWaitingSinkBinClass
{
    GstBinClass parent_class;
};

G_DEFINE_TYPE(UlvoGuiWaitingSinkBin, ulvo_gui_waiting_sink_bin, GST_TYPE_BIN)

static GstStateChangeReturn ulvo_gui_waiting_sink_bin_change_state(GstElement* element,
                                                                   GstStateChange transition)
{
    // Other transitions pass straight through, so setting up the sink needs no running event loop.
    if (transition == GST_STATE_CHANGE_PAUSED_TO_READY)
        waitForTheGuiThread();
    return GST_ELEMENT_CLASS(ulvo_gui_waiting_sink_bin_parent_class)
        ->change_state(element, transition);
}

static void ulvo_gui_waiting_sink_bin_init(UlvoGuiWaitingSinkBin* self)
{
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    g_object_set(sink, "sync", TRUE, nullptr);
    gst_bin_add(GST_BIN(self), sink);
    GstPad* target = gst_element_get_static_pad(sink, "sink");
    gst_element_add_pad(GST_ELEMENT(self), gst_ghost_pad_new("sink", target));
    gst_object_unref(target);
}

static void ulvo_gui_waiting_sink_bin_class_init(UlvoGuiWaitingSinkBinClass* klass)
{
    GstElementClass* element = GST_ELEMENT_CLASS(klass);
    element->change_state = &ulvo_gui_waiting_sink_bin_change_state;
    gst_element_class_set_static_metadata(element, "Sink that waits on the GUI thread",
                                          "Sink/Audio", "Test sink of the ULVO suites", "ULVO");
}

} // extern "C"

bool UlvoGuiWaitingSink::registerElement()
{
    return gst_element_register(nullptr, Name, GST_RANK_NONE, ulvo_gui_waiting_sink_bin_get_type());
}

int UlvoGuiWaitingSink::served()
{
    return g_served;
}
