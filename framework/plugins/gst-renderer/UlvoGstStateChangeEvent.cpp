/*
 * A Qt event that carries a generation number, a GStreamer state and the result of a state change,
 * read back through getters.
 */
#include "UlvoGstStateChangeEvent.h"

QEvent::Type UlvoGstStateChangeEvent::eventType()
{
    // The static registers one type on first use; registering per call would give each event a
    // different type.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

UlvoGstStateChangeEvent::UlvoGstStateChangeEvent(quint64 generation, GstState state,
                                                 GstStateChangeReturn result)
    : QEvent(eventType())
    , m_generation(generation)
    , m_state(state)
    , m_result(result)
{
}

quint64 UlvoGstStateChangeEvent::generation() const
{
    return m_generation;
}

GstState UlvoGstStateChangeEvent::state() const
{
    return m_state;
}

GstStateChangeReturn UlvoGstStateChangeEvent::result() const
{
    return m_result;
}
