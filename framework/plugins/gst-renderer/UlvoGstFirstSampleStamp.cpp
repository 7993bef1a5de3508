/*
 * Prints the monotonic time at which the first buffer reaches a watched audio sink. watch() puts a
 * probe on the sink's pad, and a process-wide flag lets one probe print.
 */
#include "UlvoGstFirstSampleStamp.h"

#include <QtGlobal>

#include <atomic>
#include <cstdio>
#include <ctime>

namespace {
std::atomic<bool> stamped{ false };
}

void UlvoGstFirstSampleStamp::watch(GstElement* audioSink)
{
    if (!audioSink || stamped || !qEnvironmentVariableIsSet("ULVO_FIRST_SAMPLE_STAMP"))
        return;
    GstPad* pad = gst_element_get_static_pad(audioSink, "sink");
    if (!pad)
        return;
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, &UlvoGstFirstSampleStamp::stamp, nullptr,
                      nullptr);
    gst_object_unref(pad);
}

GstPadProbeReturn UlvoGstFirstSampleStamp::stamp(GstPad*, GstPadProbeInfo*, gpointer)
{
    // exchange() shows false to one caller alone, even when two sinks' streaming threads arrive
    // together.
    if (!stamped.exchange(true)) {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("first-sample %lld\n", now.tv_sec * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
    }
    return GST_PAD_PROBE_REMOVE;
}
