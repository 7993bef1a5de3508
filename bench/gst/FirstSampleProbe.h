#pragma once

#include <QtGlobal>

#include <atomic>

#include <gst/gst.h>

// The moment the first buffer of an item reaches a sink: a buffer probe on
// the sink's sink pad, armed before each play. Times are CLOCK_MONOTONIC
// nanoseconds, as the program's own marks are.
class FirstSampleProbe
{
public:
    FirstSampleProbe() = default;
    ~FirstSampleProbe();
    FirstSampleProbe(const FirstSampleProbe&) = delete;
    FirstSampleProbe& operator=(const FirstSampleProbe&) = delete;

    // Watches `sink` (an element or a bin with a "sink" pad) from now on.
    bool attach(GstElement* sink);
    void arm();
    // -1 until a buffer arrived since arm().
    qint64 firstNs() const;

    static qint64 nowNs();

private:
    static GstPadProbeReturn seen(GstPad* pad, GstPadProbeInfo* info, gpointer self);

    GstPad* m_pad = nullptr;
    gulong m_probe = 0;
    std::atomic<qint64> m_first{ -1 };
    std::atomic<bool> m_armed{ false };
};
