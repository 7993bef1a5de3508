/*
 * Keeps a bus message alive while it waits in Qt's event queue, by taking a reference on
 * construction and giving it back on destruction.
 */
#include "UlvoGstBusEvent.h"

QEvent::Type UlvoGstBusEvent::eventType()
{
    // registerEventType() hands out a new number per call, so the first is kept.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

UlvoGstBusEvent::UlvoGstBusEvent(GstMessage* message, quint64 generation)
    : QEvent(eventType())
    , m_message(gst_message_ref(message))
    , m_generation(generation)
{
}

UlvoGstBusEvent::~UlvoGstBusEvent()
{
    gst_message_unref(m_message);
}

GstMessage* UlvoGstBusEvent::message() const
{
    return m_message;
}

quint64 UlvoGstBusEvent::generation() const
{
    return m_generation;
}
