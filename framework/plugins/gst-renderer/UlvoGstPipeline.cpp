#include "UlvoGstPipeline.h"

#include "UlvoGstBusEvent.h"
#include "UlvoGstErrorMapper.h"
#include "UlvoGstPipelineReaper.h"
#include "UlvoGstTags.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QTimer>
#include <QtDebug>

#include <gst/video/videooverlay.h>

namespace {
const qint64 NoSeek = -1;
const double NoRate = 0.0;
}

// The sync handler's way to its pipeline. Cut on the GUI thread before the
// playbin is let go; a streaming thread inside the handler holds the mutex,
// so once cut no message of that playbin reaches the pipeline object.
struct UlvoGstPipeline::BusLink
{
    explicit BusLink(UlvoGstPipeline* owner)
        : owner(owner)
    {
    }

    void cut()
    {
        QMutexLocker lock(&mutex);
        owner = nullptr;
    }

    UlvoGstPipeline* owner;
    QRecursiveMutex mutex;
};

UlvoGstPipeline::UlvoGstPipeline(const SinkFactory& makeSinks, bool windowHandlesAllowed,
                                 QObject* parent)
    : QObject(parent)
    , m_makeSinks(makeSinks)
    , m_playbin(nullptr)
    , m_audioSink(nullptr)
    , m_link(nullptr)
    , m_video(nullptr, windowHandlesAllowed)
    , m_target(GST_STATE_NULL)
    , m_live(false)
    , m_pendingSeek(NoSeek)
    , m_pendingRate(NoRate)
    , m_seeking(false)
    , m_seekAsyncDone(false)
    , m_seekTarget(0)
    , m_rate(1.0)
    , m_bufferPercent(100)
    , m_prerolledOnce(false)
    , m_prerollWatchdog(new QTimer(this))
    , m_generation(0)
{
    m_prerollWatchdog->setSingleShot(true);
    m_prerollWatchdog->setInterval(PrerollLimitMs);
    connect(m_prerollWatchdog, &QTimer::timeout, this, &UlvoGstPipeline::prerollTimedOut);
    attachPlaybin();
}

UlvoGstPipeline::~UlvoGstPipeline()
{
    if (teardownMayBlock())
        handOverPlaybin();
    else
        releasePlaybinHere();
}

void UlvoGstPipeline::replacePlaybin()
{
    const double carriedVolume = volume();
    handOverPlaybin();
    attachPlaybin();
    g_object_set(m_playbin, "volume", carriedVolume, nullptr);
}

void UlvoGstPipeline::attachPlaybin()
{
    const Sinks sinks = m_makeSinks ? m_makeSinks() : Sinks{ nullptr, nullptr };
    m_playbin = GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("playbin", nullptr)));
    m_audioSink = sinks.audio ? GST_ELEMENT(gst_object_ref_sink(sinks.audio)) : nullptr;
    m_video.replaceSink(sinks.video);
    if (m_audioSink)
        g_object_set(m_playbin, "audio-sink", m_audioSink, nullptr);
    if (m_video.sink())
        g_object_set(m_playbin, "video-sink", m_video.sink(), nullptr);
    m_link = new BusLink(this);
    GstBus* bus = gst_element_get_bus(m_playbin);
    gst_bus_set_sync_handler(bus, &UlvoGstPipeline::syncHandler, m_link, nullptr);
    gst_object_unref(bus);
}

// GUI thread. Nothing the old playbin posts from here on reaches this object;
// the reaper frees the link once the playbin is gone, when no streaming
// thread can be inside the handler any more.
void UlvoGstPipeline::handOverPlaybin()
{
    BusLink* link = m_link;
    link->cut();
    GstBus* bus = gst_element_get_bus(m_playbin);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    std::vector<GstElement*> elements{ m_playbin };
    if (m_audioSink)
        elements.push_back(m_audioSink);
    m_playbin = nullptr;
    m_audioSink = nullptr;
    m_link = nullptr;
    UlvoGstPipelineReaper::instance().reap(std::move(elements), [link]() { delete link; });
}

void UlvoGstPipeline::releasePlaybinHere()
{
    m_link->cut();
    gst_element_set_state(m_playbin, GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(m_playbin);
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    delete m_link;
    m_link = nullptr;
    if (m_audioSink)
        gst_object_unref(m_audioSink);
    m_audioSink = nullptr;
    gst_object_unref(m_playbin);
    m_playbin = nullptr;
}

// A network item whose source has started (or is starting): its threads may
// be stuck on a server that stalls, and stopping them may then wait on the
// GUI thread.
bool UlvoGstPipeline::teardownMayBlock() const
{
    if (!UlvoGstErrorMapper::isNetworkUri(m_uri))
        return false;
    GstState current = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    gst_element_get_state(m_playbin, &current, &pending, 0);
    return current > GST_STATE_READY || pending > GST_STATE_READY;
}

GstElement* UlvoGstPipeline::playbin() const
{
    return m_playbin;
}

void UlvoGstPipeline::load(const QUrl& uri)
{
    if (teardownMayBlock()) {
        replacePlaybin();
    } else {
        gst_element_set_state(m_playbin, GST_STATE_READY);
    }
    startNewGeneration();
    clearItemState();
    m_uri = uri;
    g_object_set(m_playbin, "uri", uri.toEncoded().constData(), nullptr);
}

void UlvoGstPipeline::unload()
{
    if (teardownMayBlock()) {
        replacePlaybin();
    } else {
        gst_element_set_state(m_playbin, GST_STATE_NULL);
    }
    startNewGeneration();
    clearItemState();
    m_target = GST_STATE_NULL;
    m_uri.clear();
}

QUrl UlvoGstPipeline::uri() const
{
    return m_uri;
}

bool UlvoGstPipeline::isLoaded() const
{
    return !m_uri.isEmpty();
}

// PLAYING is reached in two steps the pipeline never takes on its own: PAUSED
// until the item has prerolled (and is not buffering), then PLAYING from the
// GUI thread. GStreamer's own continuation from PAUSED to PLAYING is lost
// when another state change lands in between (a buffering pause, say), and
// the pipeline then stays PAUSED for good.
void UlvoGstPipeline::setTargetState(GstState state)
{
    m_target = state;
    GstState effective = state;
    if (state == GST_STATE_PLAYING && (!m_prerolledOnce || isBuffering()) && !m_live)
        effective = GST_STATE_PAUSED;
    const GstStateChangeReturn result = gst_element_set_state(m_playbin, effective);
    if (result == GST_STATE_CHANGE_NO_PREROLL && !m_live) {
        // Live: there is no preroll to wait for.
        m_live = true;
        if (state == GST_STATE_PLAYING)
            gst_element_set_state(m_playbin, GST_STATE_PLAYING);
    }
    const bool watch = state >= GST_STATE_PAUSED && !m_prerolledOnce && !m_live
                       && !UlvoGstErrorMapper::isNetworkUri(m_uri);
    if (!watch)
        m_prerollWatchdog->stop();
    else if (!m_prerollWatchdog->isActive())
        m_prerollWatchdog->start();
}

GstState UlvoGstPipeline::targetState() const
{
    return m_target;
}

GstState UlvoGstPipeline::currentState() const
{
    GstState current = GST_STATE_VOID_PENDING;
    gst_element_get_state(m_playbin, &current, nullptr, 0);
    return current;
}

bool UlvoGstPipeline::isSettled() const
{
    GstState current = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    gst_element_get_state(m_playbin, &current, &pending, 0);
    return current == m_target && pending == GST_STATE_VOID_PENDING && !isBuffering()
           && !m_seeking && m_pendingSeek == NoSeek && m_pendingRate == NoRate;
}

bool UlvoGstPipeline::isSeeking() const
{
    return m_seeking || m_pendingSeek != NoSeek || m_pendingRate != NoRate;
}

bool UlvoGstPipeline::isBuffering() const
{
    return !m_live && m_bufferPercent < 100;
}

qint64 UlvoGstPipeline::position() const
{
    if (m_pendingSeek != NoSeek)
        return m_pendingSeek;
    if (m_seeking)
        return m_seekTarget;
    gint64 position = -1;
    if (!gst_element_query_position(m_playbin, GST_FORMAT_TIME, &position))
        return -1;
    return position;
}

qint64 UlvoGstPipeline::duration() const
{
    gint64 duration = -1;
    if (!gst_element_query_duration(m_playbin, GST_FORMAT_TIME, &duration))
        return -1;
    return duration;
}

bool UlvoGstPipeline::seek(qint64 position)
{
    position = qMax<qint64>(0, position);
    const qint64 length = duration();
    if (length > 0)
        position = qMin(position, length);
    GstState current = currentState();
    if (current < GST_STATE_PAUSED || m_pendingSeek != NoSeek || m_pendingRate != NoRate) {
        m_pendingSeek = position;
        return true;
    }
    return doSeek(position, m_rate);
}

// Coming out of reverse playback is a reload rather than a seek: demuxers
// differ in how well they seek forwards again from there (Ogg's stalls now
// and then).
bool UlvoGstPipeline::setRate(double rate)
{
    if (currentState() < GST_STATE_PAUSED || m_pendingSeek != NoSeek) {
        m_pendingRate = rate;
        return true;
    }
    const qint64 from = qMax<qint64>(0, position());
    if (m_rate < 0 && rate > 0) {
        reload(from, rate);
        return true;
    }
    return seekAtRate(from, rate);
}

void UlvoGstPipeline::reload(qint64 position, double rate)
{
    const QUrl uri = m_uri;
    const GstState target = m_target;
    load(uri);
    if (position > 0)
        m_pendingSeek = position;
    if (rate != 1.0)
        m_pendingRate = rate;
    setTargetState(target);
}

double UlvoGstPipeline::rate() const
{
    return m_pendingRate != NoRate ? m_pendingRate : m_rate;
}

void UlvoGstPipeline::setVolume(double volume)
{
    g_object_set(m_playbin, "volume", volume, nullptr);
}

double UlvoGstPipeline::volume() const
{
    double volume = 0.0;
    g_object_get(m_playbin, "volume", &volume, nullptr);
    return volume;
}

UlvoGstVideoOutput* UlvoGstPipeline::videoOutput()
{
    return &m_video;
}

const UlvoGstVideoOutput* UlvoGstPipeline::videoOutput() const
{
    return &m_video;
}

void UlvoGstPipeline::expose()
{
    if (currentState() >= GST_STATE_PAUSED)
        m_video.expose();
}

bool UlvoGstPipeline::event(QEvent* event)
{
    if (event->type() != UlvoGstBusEvent::eventType())
        return QObject::event(event);
    auto* busEvent = static_cast<UlvoGstBusEvent*>(event);
    if (busEvent->generation() != m_generation.load())
        return true;
    // A preroll that still makes progress is slow, not broken (a loaded
    // machine, an instrumented build): the limit counts from the item's
    // latest message, not from the start.
    if (m_prerollWatchdog->isActive())
        m_prerollWatchdog->start();
    handleMessage(busEvent->message());
    return true;
}

// Streaming or application thread. Only the window request is answered here,
// from values the GUI thread cached; everything else crosses to the GUI thread.
GstBusSyncReply UlvoGstPipeline::syncHandler(GstBus*, GstMessage* message, gpointer link)
{
    auto* busLink = static_cast<BusLink*>(link);
    QMutexLocker lock(&busLink->mutex);
    UlvoGstPipeline* pipeline = busLink->owner;
    if (!pipeline) {
        // Cut off: the message belongs to a playbin on its way out.
    } else if (gst_is_video_overlay_prepare_window_handle_message(message)) {
        pipeline->m_video.answerWindowRequest(message);
    } else {
        QCoreApplication::postEvent(pipeline,
                                    new UlvoGstBusEvent(message, pipeline->m_generation.load()));
    }
    return GST_BUS_DROP;
}

void UlvoGstPipeline::handleMessage(GstMessage* message)
{
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ERROR:
        handleError(message);
        break;
    case GST_MESSAGE_WARNING: {
        GError* error = nullptr;
        gst_message_parse_warning(message, &error, nullptr);
        const QString text = QString::fromUtf8(error ? error->message : "");
        qWarning() << "UlvoGstPipeline: warning from" << GST_MESSAGE_SRC_NAME(message) << ":"
                   << qUtf8Printable(UlvoGstErrorMapper::withoutPassword(text, m_uri));
        g_clear_error(&error);
        break;
    }
    case GST_MESSAGE_EOS:
        emit endOfStream();
        break;
    case GST_MESSAGE_STATE_CHANGED:
        handleStateChanged(message);
        break;
    case GST_MESSAGE_ASYNC_DONE:
        handleAsyncDone();
        break;
    case GST_MESSAGE_TAG: {
        GstTagList* tags = nullptr;
        gst_message_parse_tag(message, &tags);
        const QMap<QString, QList<QVariant>> metadata = UlvoGstTags::toMetadata(tags);
        gst_tag_list_unref(tags);
        if (!metadata.isEmpty())
            emit tagsReceived(metadata);
        break;
    }
    case GST_MESSAGE_DURATION_CHANGED:
        emit durationChanged();
        break;
    case GST_MESSAGE_BUFFERING:
        handleBuffering(message);
        break;
    case GST_MESSAGE_CLOCK_LOST:
        if (m_target == GST_STATE_PLAYING) {
            gst_element_set_state(m_playbin, GST_STATE_PAUSED);
            gst_element_set_state(m_playbin, GST_STATE_PLAYING);
        }
        break;
    default:
        break;
    }
}

// The item is over: everything it still posts is dropped, and the pipeline is
// released before anyone hears of the failure.
void UlvoGstPipeline::handleError(GstMessage* message)
{
    GError* error = nullptr;
    gchar* debug = nullptr;
    gst_message_parse_error(message, &error, &debug);
    GstObject* source = GST_MESSAGE_SRC(message);
    UlvoGstErrorMapper::Origin origin = UlvoGstErrorMapper::FromStream;
    if (m_video.contains(source))
        origin = UlvoGstErrorMapper::FromVideoSink;
    else if (m_audioSink && (source == GST_OBJECT(m_audioSink)
                             || gst_object_has_as_ancestor(source, GST_OBJECT(m_audioSink))))
        origin = UlvoGstErrorMapper::FromAudioSink;
    else if (GST_IS_ELEMENT(source) && GST_OBJECT_FLAG_IS_SET(source, GST_ELEMENT_FLAG_SOURCE))
        origin = UlvoGstErrorMapper::FromSource;
    const UlvoError mapped = UlvoGstErrorMapper::map(error, origin, m_uri);
    const QString text = QString::fromUtf8(error ? error->message : "");
    const QString details = QString::fromUtf8(debug ? debug : "");
    qWarning() << "UlvoGstPipeline: error from" << GST_OBJECT_NAME(source) << ":"
               << qUtf8Printable(UlvoGstErrorMapper::withoutPassword(text, m_uri))
               << qUtf8Printable(UlvoGstErrorMapper::withoutPassword(details, m_uri));
    g_clear_error(&error);
    g_free(debug);
    unload();
    emit errorOccurred(mapped);
}

void UlvoGstPipeline::handleAsyncDone()
{
    m_prerolledOnce = true;
    m_prerollWatchdog->stop();
    if (m_pendingSeek != NoSeek || m_pendingRate != NoRate) {
        const double rate = m_pendingRate != NoRate ? m_pendingRate : m_rate;
        qint64 target = m_pendingSeek;
        if (target == NoSeek) {
            gint64 now = 0;
            gst_element_query_position(m_playbin, GST_FORMAT_TIME, &now);
            target = now;
        }
        m_pendingSeek = NoSeek;
        m_pendingRate = NoRate;
        if (seekAtRate(target, rate))
            return;
    }
    if (m_seeking)
        m_seekAsyncDone = true;
    applyPlayingTarget();
    finishSeekIfSettled();
    emit prerolled();
    emit stateChanged();
}

void UlvoGstPipeline::handleBuffering(GstMessage* message)
{
    if (m_live)
        return;
    gint percent = 100;
    gst_message_parse_buffering(message, &percent);
    if (percent == m_bufferPercent)
        return;
    m_bufferPercent = percent;
    emit bufferingChanged(percent);
    applyPlayingTarget();
    emit stateChanged();
}

void UlvoGstPipeline::handleStateChanged(GstMessage* message)
{
    if (GST_MESSAGE_SRC(message) != GST_OBJECT(m_playbin))
        return;
    finishSeekIfSettled();
    emit stateChanged();
}

// With PLAYING asked for, the pipeline plays while it is not buffering and
// waits PAUSED while it is. Only from a settled state: in the middle of a
// state change the next ASYNC_DONE decides.
void UlvoGstPipeline::applyPlayingTarget()
{
    if (m_target != GST_STATE_PLAYING || !m_prerolledOnce || m_live)
        return;
    GstState current = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    gst_element_get_state(m_playbin, &current, &pending, 0);
    if (pending != GST_STATE_VOID_PENDING)
        return;
    const GstState wanted = isBuffering() ? GST_STATE_PAUSED : GST_STATE_PLAYING;
    if (current != wanted)
        gst_element_set_state(m_playbin, wanted);
}

// A flushing seek while playing drops the pipeline to PAUSED until the new
// position has prerolled; the seek is over once it is back at its target.
void UlvoGstPipeline::finishSeekIfSettled()
{
    if (!m_seeking || !m_seekAsyncDone)
        return;
    GstState current = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    gst_element_get_state(m_playbin, &current, &pending, 0);
    if (current == m_target && pending == GST_STATE_VOID_PENDING)
        m_seeking = false;
}

bool UlvoGstPipeline::doSeek(qint64 position, double rate)
{
    const GstSeekFlags flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    const bool done = rate > 0
        ? gst_element_seek(m_playbin, rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, position,
                           GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE)
        : gst_element_seek(m_playbin, rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET, 0,
                           GST_SEEK_TYPE_SET, position);
    if (!done)
        return false;
    m_rate = rate;
    m_seeking = true;
    m_seekAsyncDone = false;
    m_seekTarget = position;
    return true;
}

bool UlvoGstPipeline::seekAtRate(qint64 position, double rate)
{
    const double before = m_rate;
    if (doSeek(position, rate))
        return true;
    if (rate != before)
        emit rateRefused(rate);
    return false;
}

void UlvoGstPipeline::startNewGeneration()
{
    m_generation.fetch_add(1);
}

void UlvoGstPipeline::clearItemState()
{
    m_live = false;
    m_pendingSeek = NoSeek;
    m_pendingRate = NoRate;
    m_seeking = false;
    m_seekAsyncDone = false;
    m_seekTarget = 0;
    m_rate = 1.0;
    m_bufferPercent = 100;
    m_prerolledOnce = false;
    m_prerollWatchdog->stop();
}

// decodebin swallows an error that a demuxer raises while being plugged in
// (a file cut short inside its headers does that now and then); the preroll
// then waits for ever. A local item that has not prerolled in time is broken.
void UlvoGstPipeline::prerollTimedOut()
{
    // Prerolled already, with the message still queued behind a busy GUI
    // thread: that message ends the wait.
    GstState current = GST_STATE_NULL;
    if (gst_element_get_state(m_playbin, &current, nullptr, 0) == GST_STATE_CHANGE_SUCCESS
        && current >= GST_STATE_PAUSED) {
        m_prerollWatchdog->start();
        return;
    }
    const UlvoError error(UlvoError::DecodeError,
                          QStringLiteral("The stream does not start; the file may be damaged (%1)")
                              .arg(m_uri.toDisplayString()));
    qWarning() << "UlvoGstPipeline:" << error.message();
    unload();
    emit errorOccurred(error);
}
