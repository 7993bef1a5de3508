/*
 * Records when the first buffer after arm() passes a pad. The callback may run on a streaming
 * thread, so it shares only atomics with the caller.
 */
#include "FirstSampleProbe.h"

#include <ctime>

FirstSampleProbe::~FirstSampleProbe()
{
    if (m_pad) {
        // The probe holds this object's address, so it goes before the pad reference is released.
        gst_pad_remove_probe(m_pad, m_probe);
        gst_object_unref(m_pad);
    }
}

bool FirstSampleProbe::attach(GstElement* sink)
{
    m_pad = sink ? gst_element_get_static_pad(sink, "sink") : nullptr;
    if (!m_pad)
        return false;
    m_probe = gst_pad_add_probe(m_pad, GST_PAD_PROBE_TYPE_BUFFER, &FirstSampleProbe::seen, this,
                                nullptr);
    return true;
}

void FirstSampleProbe::arm()
{
    // Cleared before arming; the other way round could erase a time just recorded.
    m_first = -1;
    m_armed = true;
}

qint64 FirstSampleProbe::firstNs() const
{
    return m_first.load();
}

qint64 FirstSampleProbe::nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

GstPadProbeReturn FirstSampleProbe::seen(GstPad*, GstPadProbeInfo*, gpointer self)
{
    auto* probe = static_cast<FirstSampleProbe*>(self);
    // exchange() lets one buffer per arm() through.
    if (probe->m_armed.exchange(false))
        probe->m_first = nowNs();
    return GST_PAD_PROBE_OK;
}
