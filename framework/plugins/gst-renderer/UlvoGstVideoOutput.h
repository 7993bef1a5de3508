#pragma once

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QRect>
#include <QVariant>

#include <atomic>

#include <gst/gst.h>

// The video sink's side of a pipeline: the window it draws into, the render
// rectangle inside it, and the sink's own properties (colour key, autopaint,
// preroll frame). The GUI thread sets the window and the rectangle; the bus
// sync handler, on a streaming thread, answers the sink's request for a
// window from the same values. Window ids reach the sink only where they are
// real X11 windows.
class UlvoGstVideoOutput
{
public:
    UlvoGstVideoOutput(GstElement* sink, bool windowHandlesAllowed);
    ~UlvoGstVideoOutput();
    UlvoGstVideoOutput(const UlvoGstVideoOutput&) = delete;
    UlvoGstVideoOutput& operator=(const UlvoGstVideoOutput&) = delete;

    GstElement* sink() const;
    // GUI thread: a fresh sink for a fresh pipeline. It gets the window, the
    // rectangle and every sink property set so far; the old one is let go
    // (its pipeline still holds it).
    void replaceSink(GstElement* sink);
    // True for the sink or any element inside it.
    bool contains(GstObject* object) const;

    // The window to draw into (0: none of ours) and the rectangle inside
    // it; a null rectangle fills the whole window.
    void setWindow(quintptr handle, const QRect& rectangle);
    void setRenderRectangle(const QRect& rectangle);
    // Redraws the last frame; only once the pipeline holds one (PAUSED).
    void expose();
    // Any thread: the answer to a prepare-window-handle message.
    void answerWindowRequest(GstMessage* message);

    bool hasSinkProperty(const char* name) const;
    QVariant sinkProperty(const char* name) const;
    bool setSinkProperty(const char* name, const QVariant& value);

private:
    void updateRectangle(quintptr handle, const QRect& requested);
    void applyRenderRectangle(GstElement* overlay);
    GObject* propertyOwner(const char* name) const;
    static GstElement* findOverlay(GstElement* sink);

    GstElement* m_sink;
    GstElement* m_overlay;
    QMap<QByteArray, QVariant> m_sinkSettings;
    const bool m_windowHandlesAllowed;
    std::atomic<quintptr> m_windowHandle;
    mutable QMutex m_rectangleMutex;
    QRect m_rectangle;
};
