#include "UlvoGstVideoOutput.h"

#include "UlvoGstX11Geometry.h"

#include <QMutexLocker>

#include <gst/video/videooverlay.h>

UlvoGstVideoOutput::UlvoGstVideoOutput(GstElement* sink, bool windowHandlesAllowed)
    : m_sink(nullptr)
    , m_overlay(nullptr)
    , m_windowHandlesAllowed(windowHandlesAllowed)
    , m_windowHandle(0)
{
    replaceSink(sink);
}

UlvoGstVideoOutput::~UlvoGstVideoOutput()
{
    if (m_overlay)
        gst_object_unref(m_overlay);
    if (m_sink)
        gst_object_unref(m_sink);
}

void UlvoGstVideoOutput::replaceSink(GstElement* sink)
{
    if (m_overlay)
        gst_object_unref(m_overlay);
    if (m_sink)
        gst_object_unref(m_sink);
    m_sink = sink ? GST_ELEMENT(gst_object_ref_sink(sink)) : nullptr;
    m_overlay = findOverlay(m_sink);
    // Input stays with Qt: a sink that selects events on the GUI's window
    // would take mouse presses away from it.
    if (m_overlay)
        gst_video_overlay_handle_events(GST_VIDEO_OVERLAY(m_overlay), FALSE);
    const QMap<QByteArray, QVariant> settings = m_sinkSettings;
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        setSinkProperty(it.key().constData(), it.value());
    const quintptr handle = m_windowHandle.load();
    if (m_windowHandlesAllowed && m_overlay && handle != 0) {
        applyRenderRectangle(m_overlay);
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(m_overlay), handle);
    }
}

GstElement* UlvoGstVideoOutput::sink() const
{
    return m_sink;
}

bool UlvoGstVideoOutput::contains(GstObject* object) const
{
    if (!m_sink)
        return false;
    return object == GST_OBJECT(m_sink) || gst_object_has_as_ancestor(object, GST_OBJECT(m_sink));
}

// The rectangle goes first: the sink may ask for the handle at any moment,
// and must then find the rectangle of the window it is given.
void UlvoGstVideoOutput::setWindow(quintptr handle, const QRect& rectangle)
{
    updateRectangle(handle, rectangle);
    const bool changed = m_windowHandle.exchange(handle) != handle;
    if (!m_windowHandlesAllowed || !m_overlay)
        return;
    applyRenderRectangle(m_overlay);
    if (changed)
        gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(m_overlay), handle);
}

void UlvoGstVideoOutput::setRenderRectangle(const QRect& rectangle)
{
    updateRectangle(m_windowHandle.load(), rectangle);
    if (m_windowHandlesAllowed && m_overlay)
        applyRenderRectangle(m_overlay);
}

// Sinks differ in what they make of "no rectangle": the GL sink keeps the
// size its own window had, in whatever window it is moved to. The window's
// whole size, asked of the server, means the same to every sink.
void UlvoGstVideoOutput::updateRectangle(quintptr handle, const QRect& requested)
{
    QRect effective = requested;
    if (effective.isNull() && m_windowHandlesAllowed && handle != 0) {
        const QSize whole = UlvoGstX11Geometry::windowSize(handle);
        if (!whole.isEmpty())
            effective = QRect(QPoint(0, 0), whole);
    }
    QMutexLocker lock(&m_rectangleMutex);
    m_rectangle = effective;
}

void UlvoGstVideoOutput::expose()
{
    if (m_windowHandlesAllowed && m_overlay && m_windowHandle.load() != 0)
        gst_video_overlay_expose(GST_VIDEO_OVERLAY(m_overlay));
}

void UlvoGstVideoOutput::answerWindowRequest(GstMessage* message)
{
    const quintptr handle = m_windowHandle.load();
    if (!m_windowHandlesAllowed || handle == 0)
        return;
    GstElement* overlay = GST_ELEMENT(GST_MESSAGE_SRC(message));
    applyRenderRectangle(overlay);
    gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(overlay), handle);
}

bool UlvoGstVideoOutput::hasSinkProperty(const char* name) const
{
    return propertyOwner(name) != nullptr;
}

QVariant UlvoGstVideoOutput::sinkProperty(const char* name) const
{
    GObject* owner = propertyOwner(name);
    if (!owner)
        return QVariant();
    GParamSpec* property = g_object_class_find_property(G_OBJECT_GET_CLASS(owner), name);
    if (property->value_type == G_TYPE_BOOLEAN) {
        gboolean value = FALSE;
        g_object_get(owner, name, &value, nullptr);
        return QVariant(bool(value));
    }
    if (property->value_type == G_TYPE_INT) {
        gint value = 0;
        g_object_get(owner, name, &value, nullptr);
        return QVariant(uint(value));
    }
    return QVariant();
}

bool UlvoGstVideoOutput::setSinkProperty(const char* name, const QVariant& value)
{
    GObject* owner = propertyOwner(name);
    if (!owner)
        return false;
    GParamSpec* property = g_object_class_find_property(G_OBJECT_GET_CLASS(owner), name);
    if (property->value_type == G_TYPE_BOOLEAN)
        g_object_set(owner, name, gboolean(value.toBool()), nullptr);
    else if (property->value_type == G_TYPE_INT)
        g_object_set(owner, name, gint(value.toUInt()), nullptr);
    else
        return false;
    m_sinkSettings.insert(QByteArray(name), value);
    return true;
}

// Any thread: the sync handler applies it to the element that asked for a
// window, the GUI thread to the sink it knows.
void UlvoGstVideoOutput::applyRenderRectangle(GstElement* overlay)
{
    QRect rectangle;
    {
        QMutexLocker lock(&m_rectangleMutex);
        rectangle = m_rectangle;
    }
    if (rectangle.isNull()) {
        gst_video_overlay_set_render_rectangle(GST_VIDEO_OVERLAY(overlay), -1, -1, -1, -1);
        return;
    }
    gst_video_overlay_set_render_rectangle(GST_VIDEO_OVERLAY(overlay), rectangle.x(),
                                           rectangle.y(), rectangle.width(), rectangle.height());
}

GObject* UlvoGstVideoOutput::propertyOwner(const char* name) const
{
    for (GstElement* candidate : { m_overlay, m_sink }) {
        if (candidate && g_object_class_find_property(G_OBJECT_GET_CLASS(candidate), name))
            return G_OBJECT(candidate);
    }
    return nullptr;
}

GstElement* UlvoGstVideoOutput::findOverlay(GstElement* sink)
{
    if (!sink)
        return nullptr;
    if (GST_IS_VIDEO_OVERLAY(sink))
        return GST_ELEMENT(gst_object_ref(sink));
    if (GST_IS_BIN(sink))
        return gst_bin_get_by_interface(GST_BIN(sink), GST_TYPE_VIDEO_OVERLAY);
    return nullptr;
}
