#pragma once

#include "UlvoGstDeferredSink.h"

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QRect>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

#include <gst/gst.h>

// The video sink's side of a pipeline: the window it draws into, the render
// rectangle inside it, and the sink's own properties (colour key, autopaint,
// preroll frame). The GUI thread sets the window, the rectangle and the
// properties; the bus sync handler, on a streaming thread, answers the sink's
// request for a window from the same values. Window ids reach the sink only
// where they are real X11 windows.
//
// The sink playbin is given may build the real one later, on a streaming
// thread (a deferred sink): it is adopted then, and everything set so far is
// applied to it before it draws.
//
// What the GUI thread sets reaches the sink through the poster, on the
// pipeline's state thread: the GL sink answers a window, a rectangle or a
// redraw through its own thread and waits for it, which must never happen
// while a state change on another thread takes that thread down.
class UlvoGstVideoOutput
{
public:
    using Job = std::function<void()>;
    // Runs a job on the pipeline's state thread, after what is queued there.
    using Poster = std::function<void(Job)>;

    UlvoGstVideoOutput(GstElement* sink, bool windowHandlesAllowed);
    ~UlvoGstVideoOutput();
    UlvoGstVideoOutput(const UlvoGstVideoOutput&) = delete;
    UlvoGstVideoOutput& operator=(const UlvoGstVideoOutput&) = delete;

    // GUI thread; without a poster the sink is told at once.
    void setPoster(const Poster& poster);
    GstElement* sink() const;
    // GUI thread: a fresh sink for a fresh pipeline. It gets the window, the
    // rectangle and every sink property set so far; the old one is let go
    // (its pipeline still holds it).
    void replaceSink(GstElement* sink);
    // The same with a sink that `factory` builds only when a stream needs
    // it: the bin to give playbin (the output holds a reference).
    GstElement* installDeferredSink(const UlvoGstDeferredSink::Factory& factory);
    // True for the sink or any element inside it.
    bool contains(GstObject* object) const;

    // The window to draw into (0: none of ours) and the rectangle inside
    // it; a null rectangle fills the whole window.
    void setWindow(quintptr handle, const QRect& rectangle);
    void setRenderRectangle(const QRect& rectangle);
    // Redraws the last frame, once `playbin` holds one (PAUSED).
    void expose(GstElement* playbin);
    // Any thread: the answer to a prepare-window-handle message.
    void answerWindowRequest(GstMessage* message);

    bool hasSinkProperty(const char* name) const;
    QVariant sinkProperty(const char* name) const;
    // Applied now where the sink has the property, and kept for a sink built
    // later either way.
    bool setSinkProperty(const char* name, const QVariant& value);

private:
    struct Adoption;
    struct Guard;

    // Runs `apply` on this output through the poster, unless it is gone by
    // then.
    void post(const std::function<void(UlvoGstVideoOutput*)>& apply);
    // State thread.
    void applyWindow();
    void releaseSink();
    // Any thread, once per sink built.
    void adopt(GstElement* built);
    void updateRectangle(quintptr handle, const QRect& requested);
    void applyRenderRectangle(GstElement* overlay);
    // New references (or null) to the overlay and the sink that carry the
    // properties, taken under the lock.
    GstElement* overlay() const;
    GObject* propertyOwner(const char* name) const;
    static bool applySinkProperty(GObject* owner, const char* name, const QVariant& value);
    static GstElement* findOverlay(GstElement* sink);

    Poster m_poster;
    std::shared_ptr<Guard> m_guard;
    GstElement* m_sink;
    std::shared_ptr<Adoption> m_adoption;
    mutable QMutex m_sinkMutex;
    GstElement* m_built;
    GstElement* m_overlay;
    // The window the overlay was last given, so a rectangle alone does not
    // move the sink's window again.
    quintptr m_overlayHandle;
    QMap<QByteArray, QVariant> m_sinkSettings;
    const bool m_windowHandlesAllowed;
    std::atomic<quintptr> m_windowHandle;
    mutable QMutex m_rectangleMutex;
    QRect m_rectangle;
};
