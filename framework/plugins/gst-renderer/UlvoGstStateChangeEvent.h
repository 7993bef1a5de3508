#pragma once

#include <QEvent>

#include <gst/gst.h>

// Tells the pipeline wrapper on the GUI thread that its state thread has
// carried out one state change it asked for, and what came of it.
// `generation` is the wrapper's load counter when the change was asked for.
class UlvoGstStateChangeEvent : public QEvent
{
public:
    static QEvent::Type eventType();

    UlvoGstStateChangeEvent(quint64 generation, GstState state, GstStateChangeReturn result);

    quint64 generation() const;
    GstState state() const;
    GstStateChangeReturn result() const;

private:
    quint64 m_generation;
    GstState m_state;
    GstStateChangeReturn m_result;
};
