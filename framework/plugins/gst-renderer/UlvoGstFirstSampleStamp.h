#pragma once

#include <gst/gst.h>

// With ULVO_FIRST_SAMPLE_STAMP set, the first buffer that reaches an audio
// sink in this process writes "first-sample NANOSECONDS" (CLOCK_MONOTONIC)
// to standard output: the benchmark's mark of the program's first sound.
// Unset, nothing is attached.
class UlvoGstFirstSampleStamp
{
public:
    static void watch(GstElement* audioSink);

private:
    static GstPadProbeReturn stamp(GstPad* pad, GstPadProbeInfo* info, gpointer);
};
