#pragma once

#include <QEvent>

#include <gst/gst.h>

// Carries one bus message from the thread that posted it to the pipeline
// wrapper on the GUI thread. It owns a reference to the message, so a message
// whose receiver was deleted before delivery is still released (Qt deletes
// undelivered events). `generation` is the pipeline's load counter when the
// message was posted: messages of an item that has since been replaced are
// recognised by it and dropped.
class UlvoGstBusEvent : public QEvent
{
public:
    static QEvent::Type eventType();

    UlvoGstBusEvent(GstMessage* message, quint64 generation);
    ~UlvoGstBusEvent() override;
    UlvoGstBusEvent(const UlvoGstBusEvent&) = delete;
    UlvoGstBusEvent& operator=(const UlvoGstBusEvent&) = delete;

    GstMessage* message() const;
    quint64 generation() const;

private:
    GstMessage* m_message;
    quint64 m_generation;
};
