#include "UlvoGstPipeline.h"

#include "UlvoGstBusEvent.h"
#include "UlvoGstErrorMapper.h"
#include "UlvoGstFirstSampleStamp.h"
#include "UlvoGstPipelineReaper.h"
#include "UlvoGstStateChangeEvent.h"
#include "UlvoGstStateWorker.h"
#include "UlvoGstTags.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QRecursiveMutex>
#include <QTimer>
#include <QtDebug>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include <gst/video/videooverlay.h>

namespace {
const qint64 NoSeek = -1;
const double NoRate = 0.0;
} // namespace

// The sync handler's and the state thread's way to their pipeline. Cut on
// the GUI thread before the playbin is let go; whoever posts holds the mutex,
// so once cut nothing of that playbin reaches the pipeline object. Shared by
// the pipeline, the bus and every queued state change, so it lives as long
// as any of them. `generation` is the bus's: the state thread moves it on
// once an item is down.
struct UlvoGstPipeline::BusLink
{
    BusLink(UlvoGstPipeline* owner, quint64 generation)
        : owner(owner)
        , generation(generation)
    {
    }

    void cut()
    {
        QMutexLocker lock(&mutex);
        owner = nullptr;
    }

    // Any thread; false once cut.
    bool post(QEvent* event)
    {
        QMutexLocker lock(&mutex);
        if (!owner) {
            delete event;
            return false;
        }
        QCoreApplication::postEvent(owner, event);
        return true;
    }

    // State thread, before it asks for PAUSED or PLAYING.
    void prerollStarts()
    {
        std::lock_guard<std::mutex> lock(prerollMutex);
        prerollOver = false;
    }

    // Any thread: the playbin has prerolled, failed, or is given up on.
    void prerollEnds()
    {
        {
            std::lock_guard<std::mutex> lock(prerollMutex);
            prerollOver = true;
        }
        prerollEnded.notify_all();
    }

    // State thread, before it takes the playbin down. While an item prerolls,
    // playsink may have a reconfiguration pending: the decoder has exposed
    // its streams and playbin asked for the sinks' pads, and the streams have
    // not reached them yet. Taken down then, playsink carries the pending
    // reconfiguration out in READY, as playbin releases its pads, and keeps a
    // stream synchronizer pad it requested there. NULL restarts the
    // synchronizer's pad numbers under that pad, and the next item's first
    // request collides with it: GStreamer aborts ("gst_play_sink_do_reconfigure:
    // assertion failed: (it)"). A preroll under way is let finish first; one
    // that hangs is given up after the preroll limit.
    void waitForPrerollEnd(GstElement* playbin)
    {
        if (gst_element_get_state(playbin, nullptr, nullptr, 0) != GST_STATE_CHANGE_ASYNC)
            return;
        std::unique_lock<std::mutex> lock(prerollMutex);
        prerollEnded.wait_for(lock, std::chrono::milliseconds(PrerollLimitMs),
                              [this]() { return prerollOver; });
    }

    UlvoGstPipeline* owner;
    QRecursiveMutex mutex;
    std::atomic<quint64> generation;
    std::mutex prerollMutex;
    std::condition_variable prerollEnded;
    bool prerollOver = true;
};

UlvoGstPipeline::UlvoGstPipeline(const SinkFactories& sinks, bool windowHandlesAllowed,
                                 QObject* parent)
    : QObject(parent)
    , m_sinkFactories(sinks)
    , m_worker(new UlvoGstStateWorker())
    , m_playbin(nullptr)
    , m_audioSink(nullptr)
    , m_stateChangesQueued(0)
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
    m_video.setPoster([this](UlvoGstVideoOutput::Job job) { m_worker->post(std::move(job)); });
    attachPlaybin();
}

// Nothing waits here: the playbin's state thread takes it down after
// whatever it still has to do, and the reaper sees the thread out.
UlvoGstPipeline::~UlvoGstPipeline()
{
    handOverPlaybin();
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
    m_worker.reset(new UlvoGstStateWorker());
    m_stateChangesQueued = 0;
    m_freshPlaybinNeeded = false;
    m_playbin = GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("playbin", nullptr)));
    if (m_sinkFactories.audio) {
        m_audioSink = GST_ELEMENT(gst_object_ref_sink(UlvoGstDeferredSink::create(
            "ulvo-audio-sink", "audio/x-raw(ANY)", m_sinkFactories.audio)));
        g_object_set(m_playbin, "audio-sink", m_audioSink, nullptr);
        UlvoGstFirstSampleStamp::watch(m_audioSink);
    }
    if (m_sinkFactories.video) {
        g_object_set(m_playbin, "video-sink", m_video.installDeferredSink(m_sinkFactories.video),
                     nullptr);
    } else {
        m_video.replaceSink(nullptr);
    }
    const quint64 generation = m_link ? m_link->generation.load() : 0;
    m_link = std::make_shared<BusLink>(this, generation);
    GstBus* bus = gst_element_get_bus(m_playbin);
    gst_bus_set_sync_handler(bus, &UlvoGstPipeline::syncHandler,
                             new std::shared_ptr<BusLink>(m_link), &UlvoGstPipeline::releaseLink);
    gst_object_unref(bus);
}

// GUI thread. Nothing the old playbin posts from here on reaches this object.
// It goes down on its own state thread, after every state change asked of it
// so far, and the thread goes to the reaper: a teardown that hangs (a network
// source on a server that stalls) holds up neither the GUI nor the playbin
// that comes next, which has a thread of its own.
void UlvoGstPipeline::handOverPlaybin()
{
    m_link->cut();
    GstElement* playbin = m_playbin;
    GstElement* audio = m_audioSink;
    m_playbin = nullptr;
    m_audioSink = nullptr;
    m_stateChangesQueued = 0;
    UlvoGstStateWorker* worker = m_worker.release();
    worker->post([playbin, audio]() {
        gst_element_set_state(playbin, GST_STATE_NULL);
        GstBus* bus = gst_element_get_bus(playbin);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        if (audio)
            gst_object_unref(audio);
        gst_object_unref(playbin);
    });
    UlvoGstPipelineReaper::instance().retire([worker]() { delete worker; });
}

// A network item whose source has started (or is starting, or was asked to):
// its threads may be stuck on a server that stalls, and stopping them may
// then take as long as the server does.
bool UlvoGstPipeline::teardownMayBlock() const
{
    if (!m_playbin || !UlvoGstErrorMapper::isNetworkUri(m_uri))
        return false;
    if (m_target > GST_STATE_READY)
        return true;
    GstState current = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    gst_element_get_state(m_playbin, &current, &pending, 0);
    return current > GST_STATE_READY || pending > GST_STATE_READY;
}

void UlvoGstPipeline::requestState(GstState state, bool teardown, const QUrl& uri)
{
    ++m_stateChangesQueued;
    GstElement* playbin = GST_ELEMENT(gst_object_ref(m_playbin));
    std::shared_ptr<BusLink> link = m_link;
    const quint64 generation = m_generation;
    const QByteArray encoded = uri.toEncoded();
    // A network item's preroll may stall on its server for as long as the
    // server likes: taking it down does not wait for it, and the playbin is
    // not used for another item (load() gives that one a fresh playbin).
    const bool waitForPreroll = !UlvoGstErrorMapper::isNetworkUri(m_uri);
    if (!waitForPreroll && state < GST_STATE_PAUSED)
        m_freshPlaybinNeeded = true;
    m_worker->post([playbin, link, generation, state, teardown, encoded, waitForPreroll]() {
        if (state >= GST_STATE_PAUSED)
            link->prerollStarts();
        else if (waitForPreroll)
            link->waitForPrerollEnd(playbin);
        const GstStateChangeReturn result = gst_element_set_state(playbin, state);
        if (teardown)
            link->generation.store(generation);
        if (!encoded.isEmpty())
            g_object_set(playbin, "uri", encoded.constData(), nullptr);
        gst_object_unref(playbin);
        link->post(new UlvoGstStateChangeEvent(generation, state, result));
    });
}

// The outcome of a state change comes after the bus messages it caused.
void UlvoGstPipeline::stateChangeDone(quint64 generation, GstState state,
                                      GstStateChangeReturn result)
{
    --m_stateChangesQueued;
    if (generation == m_generation && result == GST_STATE_CHANGE_NO_PREROLL && !m_live
        && state >= GST_STATE_PAUSED) {
        // Live: there is no preroll to wait for.
        m_live = true;
        m_prerollWatchdog->stop();
        if (m_target == GST_STATE_PLAYING && state != GST_STATE_PLAYING)
            requestState(GST_STATE_PLAYING);
    }
    if (!hasStateChangesQueued() && !applyPendingSeek()) {
        applyPlayingTarget();
        finishSeekIfSettled();
    }
    emit stateChanged();
}

bool UlvoGstPipeline::hasStateChangesQueued() const
{
    return m_stateChangesQueued > 0;
}

GstElement* UlvoGstPipeline::playbin() const
{
    return m_playbin;
}

// The item taken down is still m_uri while its teardown is asked for.
void UlvoGstPipeline::load(const QUrl& uri)
{
    if (teardownMayBlock() || m_freshPlaybinNeeded)
        replacePlaybin();
    startNewGeneration();
    clearItemState();
    m_target = GST_STATE_READY;
    requestState(GST_STATE_READY, true, uri);
    m_uri = uri;
}

void UlvoGstPipeline::unload()
{
    if (teardownMayBlock() || m_freshPlaybinNeeded)
        replacePlaybin();
    startNewGeneration();
    clearItemState();
    m_target = GST_STATE_NULL;
    requestState(GST_STATE_NULL, true);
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
    requestState(effective);
    const bool watch = state >= GST_STATE_PAUSED && !m_prerolledOnce && !m_live
        && !UlvoGstErrorMapper::isNetworkUri(m_uri);
    if (!watch)
        m_prerollWatchdog->stop();
    else if (!m_prerollWatchdog->isActive())
        m_prerollWatchdog->start();
}

GstState UlvoGstPipeline::currentState() const
{
    GstState current = GST_STATE_VOID_PENDING;
    gst_element_get_state(m_playbin, &current, nullptr, 0);
    return current;
}

bool UlvoGstPipeline::isSettled() const
{
    if (hasStateChangesQueued())
        return false;
    GstState current = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    gst_element_get_state(m_playbin, &current, &pending, 0);
    return current == m_target && pending == GST_STATE_VOID_PENDING && !isBuffering() && !m_seeking
        && m_pendingSeek == NoSeek && m_pendingRate == NoRate;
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
    if (hasStateChangesQueued() || currentState() < GST_STATE_PAUSED || m_pendingSeek != NoSeek
        || m_pendingRate != NoRate) {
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
    if (hasStateChangesQueued() || currentState() < GST_STATE_PAUSED || m_pendingSeek != NoSeek) {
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
    m_video.expose(m_playbin);
}

bool UlvoGstPipeline::event(QEvent* event)
{
    if (event->type() == UlvoGstStateChangeEvent::eventType()) {
        const auto* done = static_cast<UlvoGstStateChangeEvent*>(event);
        stateChangeDone(done->generation(), done->state(), done->result());
        return true;
    }
    if (event->type() != UlvoGstBusEvent::eventType())
        return QObject::event(event);
    auto* busEvent = static_cast<UlvoGstBusEvent*>(event);
    if (busEvent->generation() != m_generation)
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
    BusLink* busLink = static_cast<std::shared_ptr<BusLink>*>(link)->get();
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ASYNC_DONE
        || GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
        busLink->prerollEnds();
    QMutexLocker lock(&busLink->mutex);
    UlvoGstPipeline* pipeline = busLink->owner;
    if (!pipeline) {
        // Cut off: the message belongs to a playbin on its way out.
    } else if (gst_is_video_overlay_prepare_window_handle_message(message)) {
        pipeline->m_video.answerWindowRequest(message);
    } else {
        QCoreApplication::postEvent(pipeline,
                                    new UlvoGstBusEvent(message, busLink->generation.load()));
    }
    return GST_BUS_DROP;
}

void UlvoGstPipeline::releaseLink(gpointer link)
{
    delete static_cast<std::shared_ptr<BusLink>*>(link);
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
            requestState(GST_STATE_PAUSED);
            requestState(GST_STATE_PLAYING);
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
    else if (m_audioSink
             && (source == GST_OBJECT(m_audioSink)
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
    if (!hasStateChangesQueued() && applyPendingSeek())
        return;
    if (m_seeking)
        m_seekAsyncDone = true;
    applyPlayingTarget();
    finishSeekIfSettled();
    emit prerolled();
    emit stateChanged();
}

// A seek asked for before the item had prerolled, or while a state change
// was on its way: carried out now that neither holds. True when one started.
bool UlvoGstPipeline::applyPendingSeek()
{
    if (!m_prerolledOnce || (m_pendingSeek == NoSeek && m_pendingRate == NoRate))
        return false;
    const double rate = m_pendingRate != NoRate ? m_pendingRate : m_rate;
    qint64 target = m_pendingSeek;
    if (target == NoSeek) {
        gint64 now = 0;
        gst_element_query_position(m_playbin, GST_FORMAT_TIME, &now);
        target = now;
    }
    m_pendingSeek = NoSeek;
    m_pendingRate = NoRate;
    return seekAtRate(target, rate);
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
    if (m_target != GST_STATE_PLAYING || !m_prerolledOnce || m_live || hasStateChangesQueued())
        return;
    GstState current = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    gst_element_get_state(m_playbin, &current, &pending, 0);
    if (pending != GST_STATE_VOID_PENDING)
        return;
    const GstState wanted = isBuffering() ? GST_STATE_PAUSED : GST_STATE_PLAYING;
    if (current != wanted)
        requestState(wanted);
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
    ++m_generation;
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
    // Given up: its teardown waits no longer.
    m_link->prerollEnds();
    unload();
    emit errorOccurred(error);
}
