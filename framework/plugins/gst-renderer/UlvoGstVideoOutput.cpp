#include "UlvoGstVideoOutput.h"

#include "UlvoGstDeferredSink.h"
#include "UlvoGstX11Geometry.h"

#include <QMutexLocker>

#include <mutex>

#include <gst/video/videooverlay.h>

// Between a deferred sink and the output that adopts what it builds: cut
// when the output lets the sink go, so a sink built afterwards (or one that
// outlives the output in a playbin on its way out) reaches nobody.
struct UlvoGstVideoOutput::Adoption
{
    std::mutex mutex;
    UlvoGstVideoOutput* owner;
};

// Between the output and the jobs it posts: a job that runs after the
// output is gone (its state thread outlives the pipeline) finds nobody.
struct UlvoGstVideoOutput::Guard
{
    std::mutex mutex;
    UlvoGstVideoOutput* owner;
};

UlvoGstVideoOutput::UlvoGstVideoOutput(GstElement* sink, bool windowHandlesAllowed)
    : m_guard(std::make_shared<Guard>())
    , m_sink(nullptr)
    , m_built(nullptr)
    , m_overlay(nullptr)
    , m_overlayHandle(0)
    , m_windowHandlesAllowed(windowHandlesAllowed)
    , m_windowHandle(0)
{
    m_guard->owner = this;
    replaceSink(sink);
}

UlvoGstVideoOutput::~UlvoGstVideoOutput()
{
    {
        std::lock_guard<std::mutex> cut(m_guard->mutex);
        m_guard->owner = nullptr;
    }
    releaseSink();
}

void UlvoGstVideoOutput::setPoster(const Poster& poster)
{
    m_poster = poster;
}

void UlvoGstVideoOutput::post(const std::function<void(UlvoGstVideoOutput*)>& apply)
{
    if (!m_poster) {
        apply(this);
        return;
    }
    std::shared_ptr<Guard> guard = m_guard;
    m_poster([guard, apply]() {
        std::lock_guard<std::mutex> lock(guard->mutex);
        if (guard->owner)
            apply(guard->owner);
    });
}

void UlvoGstVideoOutput::replaceSink(GstElement* sink)
{
    releaseSink();
    m_sink = sink ? GST_ELEMENT(gst_object_ref_sink(sink)) : nullptr;
    if (m_sink)
        adopt(m_sink);
}

GstElement* UlvoGstVideoOutput::installDeferredSink(const UlvoGstDeferredSink::Factory& factory)
{
    releaseSink();
    auto adoption = std::make_shared<Adoption>();
    adoption->owner = this;
    m_adoption = adoption;
    const auto built = [adoption](GstElement* sink) {
        std::lock_guard<std::mutex> lock(adoption->mutex);
        if (adoption->owner)
            adoption->owner->adopt(sink);
    };
    m_sink = GST_ELEMENT(gst_object_ref_sink(
        UlvoGstDeferredSink::create("ulvo-video-sink", "video/x-raw(ANY)", factory, built)));
    return m_sink;
}

void UlvoGstVideoOutput::releaseSink()
{
    if (m_adoption) {
        std::lock_guard<std::mutex> cut(m_adoption->mutex);
        m_adoption->owner = nullptr;
    }
    m_adoption.reset();
    {
        QMutexLocker lock(&m_sinkMutex);
        if (m_overlay)
            gst_object_unref(m_overlay);
        if (m_built)
            gst_object_unref(m_built);
        m_overlay = nullptr;
        m_built = nullptr;
        m_overlayHandle = 0;
    }
    if (m_sink)
        gst_object_unref(m_sink);
    m_sink = nullptr;
}

// Any thread. The settings so far go to the sink before its first frame: it
// is built on its way to PAUSED, before it prerolls.
void UlvoGstVideoOutput::adopt(GstElement* built)
{
    GstElement* overlay = findOverlay(built);
    // Input stays with Qt: a sink that selects events on the GUI's window
    // would take mouse presses away from it.
    if (overlay)
        gst_video_overlay_handle_events(GST_VIDEO_OVERLAY(overlay), FALSE);
    QMap<QByteArray, QVariant> settings;
    {
        QMutexLocker lock(&m_sinkMutex);
        if (m_built)
            gst_object_unref(m_built);
        if (m_overlay)
            gst_object_unref(m_overlay);
        m_built = GST_ELEMENT(gst_object_ref(built));
        m_overlay = overlay;
        m_overlayHandle = 0;
        settings = m_sinkSettings;
    }
    for (auto it = settings.cbegin(); it != settings.cend(); ++it) {
        if (GObject* owner = propertyOwner(it.key().constData())) {
            applySinkProperty(owner, it.key().constData(), it.value());
            g_object_unref(owner);
        }
    }
    applyWindow();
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
    m_windowHandle.store(handle);
    post([](UlvoGstVideoOutput* output) { output->applyWindow(); });
}

void UlvoGstVideoOutput::setRenderRectangle(const QRect& rectangle)
{
    updateRectangle(m_windowHandle.load(), rectangle);
    post([](UlvoGstVideoOutput* output) { output->applyWindow(); });
}

// The values in force when the job runs, which the sync handler answers
// from too: a job late behind a newer one applies the newer values.
void UlvoGstVideoOutput::applyWindow()
{
    GstElement* sink = overlay();
    if (!sink)
        return;
    const quintptr handle = m_windowHandle.load();
    if (m_windowHandlesAllowed && handle != 0) {
        applyRenderRectangle(sink);
        bool moved = false;
        {
            QMutexLocker lock(&m_sinkMutex);
            moved = m_overlayHandle != handle;
            m_overlayHandle = handle;
        }
        if (moved)
            gst_video_overlay_set_window_handle(GST_VIDEO_OVERLAY(sink), handle);
    }
    gst_object_unref(sink);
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

void UlvoGstVideoOutput::expose(GstElement* playbin)
{
    if (!m_windowHandlesAllowed || m_windowHandle.load() == 0 || !playbin)
        return;
    const std::shared_ptr<GstElement> held(GST_ELEMENT(gst_object_ref(playbin)),
                                           [](GstElement* element) { gst_object_unref(element); });
    post([held](UlvoGstVideoOutput* output) {
        GstState current = GST_STATE_VOID_PENDING;
        gst_element_get_state(held.get(), &current, nullptr, 0);
        GstElement* sink = current >= GST_STATE_PAUSED ? output->overlay() : nullptr;
        if (sink) {
            gst_video_overlay_expose(GST_VIDEO_OVERLAY(sink));
            gst_object_unref(sink);
        }
    });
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
    GObject* owner = propertyOwner(name);
    if (owner)
        g_object_unref(owner);
    return owner != nullptr;
}

QVariant UlvoGstVideoOutput::sinkProperty(const char* name) const
{
    GObject* owner = propertyOwner(name);
    if (!owner)
        return QVariant();
    QVariant result;
    GParamSpec* property = g_object_class_find_property(G_OBJECT_GET_CLASS(owner), name);
    if (property->value_type == G_TYPE_BOOLEAN) {
        gboolean value = FALSE;
        g_object_get(owner, name, &value, nullptr);
        result = QVariant(bool(value));
    } else if (property->value_type == G_TYPE_INT) {
        gint value = 0;
        g_object_get(owner, name, &value, nullptr);
        result = QVariant(uint(value));
    }
    g_object_unref(owner);
    return result;
}

bool UlvoGstVideoOutput::setSinkProperty(const char* name, const QVariant& value)
{
    {
        QMutexLocker lock(&m_sinkMutex);
        m_sinkSettings.insert(QByteArray(name), value);
    }
    GObject* owner = propertyOwner(name);
    if (!owner)
        return false;
    const bool applied = applySinkProperty(owner, name, value);
    g_object_unref(owner);
    return applied;
}

bool UlvoGstVideoOutput::applySinkProperty(GObject* owner, const char* name, const QVariant& value)
{
    GParamSpec* property = g_object_class_find_property(G_OBJECT_GET_CLASS(owner), name);
    if (property->value_type == G_TYPE_BOOLEAN)
        g_object_set(owner, name, gboolean(value.toBool()), nullptr);
    else if (property->value_type == G_TYPE_INT)
        g_object_set(owner, name, gint(value.toUInt()), nullptr);
    else
        return false;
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
    gst_video_overlay_set_render_rectangle(GST_VIDEO_OVERLAY(overlay), rectangle.x(), rectangle.y(),
                                           rectangle.width(), rectangle.height());
}

GstElement* UlvoGstVideoOutput::overlay() const
{
    QMutexLocker lock(&m_sinkMutex);
    return m_overlay ? GST_ELEMENT(gst_object_ref(m_overlay)) : nullptr;
}

GObject* UlvoGstVideoOutput::propertyOwner(const char* name) const
{
    QMutexLocker lock(&m_sinkMutex);
    for (GstElement* candidate : { m_overlay, m_built }) {
        if (candidate && g_object_class_find_property(G_OBJECT_GET_CLASS(candidate), name))
            return G_OBJECT(gst_object_ref(candidate));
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
