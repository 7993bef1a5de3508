/*
 * Plays the items of a queue one at a time through a single pipeline and reports state, metadata
 * and errors by signal. Commands set an intent and load or steer the pipeline; its signals come
 * back to the handlers, which advance the queue or end the list. The public state is derived from
 * intent and pipeline in computeState(), and updateState() reports only changes. Items are started
 * through startItem(), whichever way they were chosen. m_commandSerial shows whether a slot issued
 * a command during an error signal, m_itemSerial whether a delayed failure still concerns the
 * current item.
 */
#include "UlvoGstRenderer.h"

#include "UlvoCallback.h"
#include "UlvoGstPipeline.h"
#include "UlvoGstPlaylistFileReader.h"
#include "UlvoGstSinkChooser.h"
#include "UlvoPlaylist.h"

#include <QFileInfo>

#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QtDebug>
#include <memory>

const char* const UlvoGstRenderer::DefaultUuid = "UlvoGstRenderer-0";
const char* const UlvoGstRenderer::DefaultName = "UlvoGstRenderer";

namespace {
const QString NameProperty = QStringLiteral("name");
const QString SpeedProperty = QStringLiteral("playback-speed");
const QString ColorKeyProperty = QStringLiteral("colorkey");

// Accurate seeks may land a few samples short of a whole second; whole-second
// positions must not drop a second for that.
const qint64 PositionSlack = 10 * GST_MSECOND;

// The renderer's sinks are chosen once each, when a stream first needs one,
// and every later sink is made as that one was: the choice outlives the
// renderer in any playbin still on its way out.
UlvoGstPipeline* createPipeline(QObject* parent)
{
    // Covers a renderer that is built before anything else started GStreamer. gst_init() ends the
    // process when it fails, so callers that want to survive that check beforehand.
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    const auto chooser = std::make_shared<UlvoGstSinkChooser>();
    const UlvoGstPipeline::SinkFactories sinks{ [chooser]() { return chooser->makeAudioSink(); },
                                                [chooser]() {
                                                    return chooser->makeVideoSink();
                                                } };
    return new UlvoGstPipeline(sinks, UlvoGstSinkChooser::windowIdsAreReal(), parent);
}
} // namespace

UlvoGstRenderer::UlvoGstRenderer(QObject* parent)
    : UlvoGstRenderer(QString::fromLatin1(DefaultUuid), QString::fromLatin1(DefaultName), parent)
{
}

// Members are initialised in the order the class declares them, so m_pipeline has to stay declared
// before m_properties, which is built from it.
UlvoGstRenderer::UlvoGstRenderer(const QString& uuid, const QString& name, QObject* parent)
    : UlvoRenderer(uuid, name, parent)
    , m_pipeline(createPipeline(this))
    , m_reader(new UlvoGstPlaylistFileReader(this))
    , m_properties(m_pipeline)
    , m_intent(IntentStopped)
    , m_reported(Stopped)
    , m_commandSerial(0)
    , m_itemSerial(0)
    , m_failedInRow(0)
    , m_itemRecorded(false)
    , m_colorKeyReported(false)
    , m_reportedColorKey(0)
    , m_reportedSpeed(1.0)
    , m_reportedBuffering(1.0f)
{
    connect(m_pipeline, &UlvoGstPipeline::stateChanged, this, &UlvoGstRenderer::updateState);
    connect(m_pipeline, &UlvoGstPipeline::prerolled, this, &UlvoGstRenderer::pipelinePrerolled);
    connect(m_pipeline, &UlvoGstPipeline::endOfStream, this, &UlvoGstRenderer::itemEnded);
    connect(m_pipeline, &UlvoGstPipeline::errorOccurred, this, &UlvoGstRenderer::itemFailed);
    connect(m_pipeline, &UlvoGstPipeline::tagsReceived, this, &UlvoGstRenderer::tagsReceived);
    connect(m_pipeline, &UlvoGstPipeline::durationChanged, this, &UlvoGstRenderer::reportDuration);
    connect(m_pipeline, &UlvoGstPipeline::bufferingChanged, this,
            &UlvoGstRenderer::reportBuffering);
    connect(m_pipeline, &UlvoGstPipeline::rateRefused, this, &UlvoGstRenderer::speedRefused);
    connect(m_reader, &UlvoGstPlaylistFileReader::finished, this,
            &UlvoGstRenderer::playlistFileRead);
    connect(m_reader, &UlvoGstPlaylistFileReader::failed, this,
            &UlvoGstRenderer::playlistFileFailed);
    connect(&m_queue, &UlvoGstPlayQueue::currentIndexMoved, this,
            &UlvoGstRenderer::currentIndexMoved);
    connect(&m_queue, &UlvoGstPlayQueue::playlistDestroyed, this,
            &UlvoGstRenderer::playlistDestroyed);
}

UlvoGstRenderer::~UlvoGstRenderer()
{
    // The reader is a child and outlives this body; cancelling makes a result still on its way
    // stale, so it does not reach a half-destroyed renderer.
    m_reader->cancel();
    // Gone while the renderer is whole; a network item goes to the reaper
    // rather than being unloaded here, which would build a fresh playbin.
    delete m_pipeline;
    // Deleting a child also takes it off its parent's list, so QObject's destructor does not
    // delete it again.
    m_pipeline = nullptr;
}

// May be empty, in which case plays are not recorded. It is called when an item first reaches
// Playing, not when it is started.
void UlvoGstRenderer::setPlayRecorder(const PlayRecorder& recorder)
{
    m_recorder = recorder;
}

GstElement* UlvoGstRenderer::playbin() const
{
    return m_pipeline->playbin();
}

bool UlvoGstRenderer::isSettled() const
{
    return m_pipeline->playbin() && m_pipeline->isSettled();
}

// What happens depends on the intent: paused resumes, playing does nothing and succeeds, stopped
// starts the queue's current item from its beginning.
bool UlvoGstRenderer::play()
{
    qDebug() << "UlvoGstRenderer::play";
    ++m_commandSerial;
    if (m_intent == IntentPaused)
        return resume();
    if (m_intent == IntentPlaying)
        return true;
    // usePlaylist() is asked first; queued URIs count only when it answers false.
    if (!m_queue.usePlaylist() && !m_queue.hasUris()) {
        // Reported from the event loop, so the caller has its false before the error signal
        // arrives.
        failLater(UlvoError(UlvoError::NoPlaylistAssigned, QStringLiteral("No playlist assigned")));
        return false;
    }
    if (m_queue.size() == 0) {
        failLater(UlvoError(UlvoError::InvalidArgument, QStringLiteral("The playlist is empty")));
        return false;
    }
    // A current index outside the list is pulled into it: with three items, -1 starts item 0 and 5
    // starts item 2.
    startItem(qBound(0, m_queue.currentIndex(), m_queue.size() - 1), IntentPlaying);
    return true;
}

bool UlvoGstRenderer::playUri(const QUrl& uri, int flags)
{
    qDebug() << "UlvoGstRenderer::playUri" << uri << flags;
    ++m_commandSerial;
    m_reader->cancel();
    const QUrl playable = playableUri(uri);
    if (!playable.isValid() || playable.isEmpty()) {
        // A bad address also ends what was playing, instead of letting the old item run on after a
        // failed request.
        halt();
        failLater(UlvoError(UlvoError::ResourceNotFound,
                            QStringLiteral("Not a valid URI: %1").arg(uri.toString())));
        return false;
    }
    // The queue becomes this one item, under a fresh id. `flags` has no effect on playback.
    m_queue.setUris(
        { UlvoContent(QUuid::createUuid().toString(QUuid::WithoutBraces), playable, QString()) });
    startItem(0, IntentPlaying);
    return true;
}

bool UlvoGstRenderer::playUriWithType(const QUrl& uri, const QString& contentType)
{
    if (!UlvoGstPlaylistFileReader::isPlaylistType(contentType))
        return playUri(uri, 0);
    qDebug() << "UlvoGstRenderer::playUriWithType" << uri << contentType;
    ++m_commandSerial;
    // With nothing loaded and the intent on playing, the state reads Transitioning until the file
    // has been read; playlistFileRead() then starts the first entry.
    m_pipeline->unload();
    m_reader->read(uri);
    setIntent(IntentPlaying);
    return true;
}

// The queue keeps its contents and position, so a later play() starts the same item again.
bool UlvoGstRenderer::stop()
{
    qDebug() << "UlvoGstRenderer::stop";
    ++m_commandSerial;
    halt();
    return true;
}

bool UlvoGstRenderer::pause()
{
    qDebug() << "UlvoGstRenderer::pause";
    ++m_commandSerial;
    if (m_intent != IntentPlaying)
        return false;
    // While a playlist file is still being read nothing is loaded, and only the intent changes;
    // the first entry then starts paused.
    if (m_pipeline->isLoaded())
        m_pipeline->setTargetState(GST_STATE_PAUSED);
    setIntent(IntentPaused);
    return true;
}

// From stopped, the current item is first started as paused; otherwise the loaded item is moved.
// With no item to work on it returns false and reports no error.
bool UlvoGstRenderer::pauseAt(uint seconds)
{
    qDebug() << "UlvoGstRenderer::pauseAt" << seconds;
    ++m_commandSerial;
    if (m_intent == IntentStopped) {
        if (!m_queue.usePlaylist() && !m_queue.hasUris())
            return false;
        if (m_queue.size() == 0)
            return false;
        startItem(qBound(0, m_queue.currentIndex(), m_queue.size() - 1), IntentPaused);
        // An item without a URI loads nothing and fails from the event loop;
        // the playbin still names the URI played before, which must stay down.
        if (!m_pipeline->isLoaded())
            return true;
    } else if (!m_pipeline->isLoaded()) {
        // Playing or paused in name only, for instance while a playlist file is read: there is no
        // stream to seek in.
        return false;
    }
    m_pipeline->setTargetState(GST_STATE_PAUSED);
    // The pipeline counts in nanoseconds, so 90 is passed on as 90,000,000,000.
    m_pipeline->seek(qint64(seconds) * GST_SECOND);
    setIntent(IntentPaused);
    return true;
}

// The counterpart of pause(): without a loaded item only the intent changes, and the item started
// later plays at once.
bool UlvoGstRenderer::resume()
{
    qDebug() << "UlvoGstRenderer::resume";
    ++m_commandSerial;
    if (m_intent != IntentPaused)
        return false;
    if (m_pipeline->isLoaded())
        m_pipeline->setTargetState(GST_STATE_PLAYING);
    setIntent(IntentPlaying);
    return true;
}

// Wraps from the last item to the first only with RepeatAll. With no next item, the current one
// goes on and false is returned. A paused renderer starts playing here, unlike on the automatic
// advance in startNext().
bool UlvoGstRenderer::next()
{
    qDebug() << "UlvoGstRenderer::next";
    ++m_commandSerial;
    const int index = m_queue.nextIndex(m_queue.repeatMode() == UlvoPlaylist::RepeatAll);
    if (index < 0)
        return false;
    startItem(index, IntentPlaying);
    return true;
}

bool UlvoGstRenderer::previous()
{
    qDebug() << "UlvoGstRenderer::previous";
    ++m_commandSerial;
    if (m_queue.size() == 0)
        return false;
    int index = m_queue.previousIndex(m_queue.repeatMode() == UlvoPlaylist::RepeatAll);
    // No item before this one: the current item starts over, so at item 0 without RepeatAll the
    // call restarts item 0.
    if (index < 0)
        index = qBound(0, m_queue.currentIndex(), m_queue.size() - 1);
    startItem(index, IntentPlaying);
    return true;
}

bool UlvoGstRenderer::goToIndex(uint index)
{
    qDebug() << "UlvoGstRenderer::goToIndex" << index;
    ++m_commandSerial;
    // Before the size check, so that the index is compared with the same list the item is then
    // started from.
    if (m_queue.playlist())
        m_queue.usePlaylist();
    // An empty list refuses every index, 0 included.
    if (index >= uint(m_queue.size())) {
        qWarning() << "UlvoGstRenderer::goToIndex: no item" << index << "in a list of"
                   << m_queue.size();
        return false;
    }
    startItem(int(index), IntentPlaying);
    return true;
}

bool UlvoGstRenderer::seek(int position, int mode)
{
    qDebug() << "UlvoGstRenderer::seek" << position << mode;
    ++m_commandSerial;
    if (!m_pipeline->isLoaded())
        return false;
    qint64 target = qint64(position) * GST_SECOND;
    // An unknown position is negative and counts as 0. At 30 s, a relative -10 asks for 20 s.
    if (mode == SeekRelative)
        target += qMax<qint64>(0, m_pipeline->position());
    const bool done = m_pipeline->seek(target);
    // Brings the reported state up to date at once, without waiting for the pipeline's signal.
    updateState();
    return done;
}

bool UlvoGstRenderer::assignPlaylist(UlvoPlaylist* playlist)
{
    qDebug() << "UlvoGstRenderer::assignPlaylist" << (playlist ? playlist->id() : QString());
    // Assigning the same playlist again does not interrupt it, and no signal is sent.
    if (playlist == m_queue.playlist())
        return true;
    // A single URI or a playlist file that plays goes on: the GUI assigns its
    // current playlist whenever it takes the renderer into use, which must not
    // cut short a playback asked for separately (a URL on the command line).
    // The playlist plays on the next play().
    const bool playsUris = m_reader->isReading() || (!m_queue.playsPlaylist() && m_queue.hasUris());
    if (playsUris && m_intent != IntentStopped) {
        // The command serial stays as it is, because this does not change what is playing.
        m_queue.setPlaylist(playlist, false);
        emit playlistChanged(playlist);
        return true;
    }
    ++m_commandSerial;
    // Before the queue changes, so that a slot that hears Stopped still finds the old list.
    halt();
    m_queue.setPlaylist(playlist);
    emit playlistChanged(playlist);
    return true;
}

// Answers with the state last signalled, not a newly computed one, so the reply agrees with what
// listeners have heard. The index is 0 while separate URIs play.
bool UlvoGstRenderer::requestStatus(QObject* receiver, const char* member)
{
    const UlvoPlaylist* playlist = m_queue.playlist();
    const QString playlistId = playlist ? playlist->id() : QString();
    const uint index = m_queue.playsPlaylist() ? uint(qMax(0, m_queue.currentIndex())) : 0;
    return UlvoCallback::post(receiver, member,
                              { playlistId, index, int(m_reported), m_queue.current().uuid() });
}

bool UlvoGstRenderer::requestPosition(QObject* receiver, const char* member)
{
    return UlvoCallback::post(receiver, member, { positionSeconds() });
}

// The name is handled here, everything else by m_properties. Only an applied value is signalled,
// and in the form now in force: a volume of 120 is announced as 99.
bool UlvoGstRenderer::setRendererProperty(const QString& name, const QVariant& value)
{
    qDebug() << "UlvoGstRenderer::setRendererProperty" << name << value;
    if (name == NameProperty) {
        const QString text = value.toString();
        if (value.userType() != QMetaType::QString || text.isEmpty()) {
            qWarning() << "UlvoGstRenderer: refused" << name << "value" << value;
            return false;
        }
        setName(text);
        emit ulvoPropertyChanged(name, this->name());
        return true;
    }
    QVariant applied;
    const UlvoGstProperties::Result result = m_properties.set(name, value, &applied);
    if (result == UlvoGstProperties::Unknown)
        qWarning() << "UlvoGstRenderer: no property" << name;
    if (result != UlvoGstProperties::Applied)
        return false;
    // Remembered as what listeners were told, for the comparisons in speedRefused() and
    // reportSpeedIfReset().
    if (name == SpeedProperty)
        m_reportedSpeed = applied.toDouble();
    if (name == ColorKeyProperty) {
        // Saves reportEnteringPlaying() from sending the same key again.
        m_colorKeyReported = true;
        m_reportedColorKey = applied.toUInt();
    }
    emit ulvoPropertyChanged(name, applied);
    return true;
}

bool UlvoGstRenderer::requestRendererProperty(const QString& name, QObject* receiver,
                                              const char* member)
{
    QVariant value;
    if (name == NameProperty) {
        value = this->name();
    } else if (!m_properties.get(name, &value)) {
        qWarning() << "UlvoGstRenderer: no property" << name;
        return false;
    }
    return UlvoCallback::post(receiver, member, { name, value });
}

// May be called after any change, since an unchanged state sends nothing.
void UlvoGstRenderer::updateState()
{
    const State state = computeState();
    if (state == m_reported)
        return;
    if (state == Playing)
        reportEnteringPlaying();
    m_reported = state;
    emit stateChanged(state);
}

void UlvoGstRenderer::pipelinePrerolled()
{
    // Ahead of updateState(), so the length is out before a state change reported by this call.
    reportDuration();
    m_pipeline->expose();
    updateState();
}

void UlvoGstRenderer::itemEnded()
{
    // A stream played backwards ends at its start, which is not the end of the item.
    if (m_pipeline->rate() < 0) {
        restartAtNormalSpeed();
        return;
    }
    m_failedInRow = 0;
    const int repeat = m_queue.repeatMode();
    if (!m_properties.autoAdvance()) {
        // Without auto-advance, the end of item 1 of 3 just stops; only the last item with repeat
        // off counts as completing the list.
        finishList(m_queue.nextIndex(false) < 0 && repeat == UlvoPlaylist::RepeatOff);
        return;
    }
    if (repeat == UlvoPlaylist::RepeatOne && m_queue.size() > 0) {
        startItem(m_queue.currentIndex(), IntentPlaying);
        return;
    }
    startNext(false);
}

// Reached from the bus or from failLater's turn, never inside a command. The
// pipeline has already been released.
void UlvoGstRenderer::itemFailed(const UlvoError& error)
{
    ++m_failedInRow;
    // A slot may issue a command or delete the renderer during the signal. Either one ends this
    // handler, so that it does not override the newer command or touch a deleted object.
    const quint64 serial = m_commandSerial;
    QPointer<UlvoGstRenderer> self(this);
    // `this->` is needed because the parameter hides the signal of the same name.
    emit this->error(error);
    if (!self || serial != m_commandSerial || m_intent == IntentStopped)
        return;
    // Keeps a repeating list of broken items from going round forever: with three items, failures
    // 1 and 2 move on and the third stops. Reaching Playing or an item's end resets the count.
    if (m_properties.autoAdvance() && m_failedInRow < m_queue.size())
        startNext(true);
    else
        setIntent(IntentStopped);
}

void UlvoGstRenderer::tagsReceived(const QMap<QString, QList<QVariant>>& tags)
{
    for (auto it = tags.cbegin(); it != tags.cend(); ++it)
        reportMetadata(it.key(), it.value());
}

void UlvoGstRenderer::reportDuration()
{
    const qint64 duration = m_pipeline->duration();
    // Not known, or a stream without an end: nothing is reported.
    if (duration <= 0)
        return;
    // Rounded to the nearest second, so 187.6 s is reported as 188.
    const int seconds = int(qRound64(double(duration) / GST_SECOND));
    reportMetadata(QStringLiteral("duration"), { seconds });
}

void UlvoGstRenderer::reportBuffering(int percent)
{
    const float status = float(qBound(0, percent, 100)) / 100.0f;
    // The same percentage gives exactly the same float, so plain equality finds repeats. The start
    // value of 1.0 means a first 100 is not reported.
    if (status == m_reportedBuffering)
        return;
    m_reportedBuffering = status;
    emit bufferingInfo(status);
}

void UlvoGstRenderer::playlistFileRead(const QList<UlvoContent>& entries)
{
    m_queue.setUris(entries);
    // Paused only if pause() came while the file was being read.
    startItem(0, m_intent == IntentPaused ? IntentPaused : IntentPlaying);
}

void UlvoGstRenderer::playlistFileFailed(const UlvoError& error)
{
    // The same guard as in itemFailed(), but no other item is tried: the queue was not filled from
    // this file.
    const quint64 serial = m_commandSerial;
    QPointer<UlvoGstRenderer> self(this);
    emit this->error(error);
    if (self && serial == m_commandSerial)
        setIntent(IntentStopped);
}

void UlvoGstRenderer::currentIndexMoved(int index)
{
    emit mediaChanged(index, m_queue.current());
}

void UlvoGstRenderer::playlistDestroyed()
{
    emit playlistChanged(nullptr);
}

// Playback goes on at the speed it had. A refusal of a speed asked for before
// the item prerolled comes after the speed was reported as taken.
void UlvoGstRenderer::speedRefused(double rate)
{
    const UlvoError error(UlvoError::PlaybackSpeedNotSupported,
                          QStringLiteral("The stream does not play at speed %1 (%2)")
                              .arg(rate)
                              .arg(m_pipeline->uri().toDisplayString()));
    qWarning().noquote() << "UlvoGstRenderer:" << error.message();
    const double speed = m_pipeline->rate();
    // If 2.0 was announced and the stream stays at 1.0, listeners are told 1.0 now; if they
    // already have the right speed, only the error follows.
    if (speed != m_reportedSpeed) {
        m_reportedSpeed = speed;
        emit ulvoPropertyChanged(SpeedProperty, speed);
    }
    // Reported without itemFailed(), because the item plays on and must not count as failed.
    failLater(error);
}

void UlvoGstRenderer::startItem(int index, Intent intent)
{
    // A playlist file still being read must not replace this item when it arrives.
    m_reader->cancel();
    ++m_itemSerial;
    m_queue.setCurrentIndex(index);
    const UlvoContent item = m_queue.current();
    const QUrl uri = playableUri(item.uri());
    // Forgotten per item, so that values equal to the last item's are sent again.
    m_metadata.clear();
    // Each start may be recorded once, including a repeat of the same item.
    m_itemRecorded = false;
    // Set directly rather than through setIntent(), which would report a state before the item is
    // loaded.
    m_intent = intent;
    qDebug() << "UlvoGstRenderer: item" << index << uri;
    emit mediaChanged(m_queue.reportedIndex(), item);
    if (!uri.isValid() || uri.isEmpty()) {
        m_pipeline->unload();
        // The failure waits for the event loop, so the command returns first and a run of items
        // without a URI does not nest calls. If another item has started by then, the serial
        // differs and the failure is dropped.
        const quint64 serial = m_itemSerial;
        const UlvoError error(UlvoError::ResourceNotFound,
                              QStringLiteral("Item %1 has no URI").arg(index));
        QTimer::singleShot(0, this, [this, serial, error]() {
            if (serial == m_itemSerial)
                itemFailed(error);
        });
        updateState();
        return;
    }
    m_pipeline->load(uri);
    m_pipeline->setTargetState(intent == IntentPlaying ? GST_STATE_PLAYING : GST_STATE_PAUSED);
    // Shown to the user as it is: without a password the address may carry.
    reportMetadata(QStringLiteral("uri"), { uri.toString(QUrl::RemovePassword) });
    reportSpeedIfReset();
    updateState();
}

void UlvoGstRenderer::startNext(bool afterFailure)
{
    const int index = m_queue.nextIndex(m_queue.repeatMode() == UlvoPlaylist::RepeatAll);
    if (index < 0) {
        // A list that ran out on a failed item stops without being reported as completed.
        finishList(!afterFailure && m_queue.size() > 0);
        return;
    }
    // An item that fails while paused is followed by the next one, also paused.
    startItem(index, m_intent == IntentPaused ? IntentPaused : IntentPlaying);
}

// Runs in a turn of the event loop of its own (end of stream, a failure), so
// the completion report may open a dialog; nothing here follows it.
void UlvoGstRenderer::finishList(bool completed)
{
    m_pipeline->unload();
    // Rewound before the signals, so that a slot that calls play() from them finds the queue
    // already rewound.
    if (completed)
        m_queue.rewind();
    setIntent(IntentStopped);
    if (completed)
        emit playbackCompleted();
}

// Rewound past the start: the item plays on from there at normal speed.
void UlvoGstRenderer::restartAtNormalSpeed()
{
    m_pipeline->reload(0, 1.0);
    reportSpeedIfReset();
    updateState();
}

void UlvoGstRenderer::setIntent(Intent intent)
{
    m_intent = intent;
    updateState();
}

// Unloads before the intent changes, so that listeners hearing Stopped find nothing loaded. Unlike
// stop(), it leaves the command serial alone.
void UlvoGstRenderer::halt()
{
    m_reader->cancel();
    m_pipeline->unload();
    setIntent(IntentStopped);
}

// Only reports: state and queue stay as they are. With the renderer as context, the call is
// dropped if it is destroyed first.
void UlvoGstRenderer::failLater(const UlvoError& error)
{
    QTimer::singleShot(0, this, [this, error]() { emit this->error(error); });
}

void UlvoGstRenderer::reportMetadata(const QString& key, const QList<QVariant>& values)
{
    auto known = m_metadata.constFind(key);
    if (known != m_metadata.constEnd() && known.value() == values)
        return;
    // Stored before the signal, so a repeat that arrives during it is recognised.
    m_metadata.insert(key, values);
    emit metadataChanged(key, values);
}

// Does not ask the pipeline: it is called right after a load or a reload at 1.0, where normal
// speed applies.
void UlvoGstRenderer::reportSpeedIfReset()
{
    if (m_reportedSpeed == 1.0)
        return;
    m_reportedSpeed = 1.0;
    emit ulvoPropertyChanged(SpeedProperty, 1.0);
}

// Just before Playing is reported: the GUI paints the colour key it holds when
// it hears Playing, so a changed key has to reach it first.
void UlvoGstRenderer::reportEnteringPlaying()
{
    const uint key = m_properties.colorKey();
    // The first Playing sends the key even if it is 0, unless setting the property has already
    // announced one.
    if (!m_colorKeyReported || key != m_reportedColorKey) {
        m_colorKeyReported = true;
        m_reportedColorKey = key;
        emit ulvoPropertyChanged(ColorKeyProperty, key);
    }
    m_failedInRow = 0;
    // Resuming after a pause or a stall enters Playing again, but is not a new play.
    if (!m_itemRecorded) {
        m_itemRecorded = true;
        if (m_recorder)
            m_recorder(m_pipeline->uri());
    }
}

// The intent says what is wanted, the pipeline whether it is there yet. Stopped needs no
// confirmation from the pipeline.
UlvoRenderer::State UlvoGstRenderer::computeState() const
{
    if (m_intent == IntentStopped)
        return Stopped;
    if (!m_pipeline->isLoaded())
        return Transitioning;
    const State wanted = m_intent == IntentPlaying ? Playing : Paused;
    if (m_pipeline->isSettled())
        return wanted;
    // A seek keeps the state already reported, so Playing does not flicker through Transitioning;
    // if the pipeline is buffering as well, the change is shown.
    if (m_pipeline->isSeeking() && !m_pipeline->isBuffering() && m_reported == wanted)
        return wanted;
    return Transitioning;
}

uint UlvoGstRenderer::positionSeconds() const
{
    const qint64 position = m_pipeline->isLoaded() ? m_pipeline->position() : -1;
    if (position < 0)
        return 0;
    // With the 10 ms slack, 2.995 s reads as 3, while 2.98 s still reads as 2.
    return uint((position + PositionSlack) / GST_SECOND);
}

// A bare path such as music/a.ogg becomes an absolute file URL, resolved against the working
// directory. Anything else is returned unchanged, including an empty URL, which callers have to
// reject.
QUrl UlvoGstRenderer::playableUri(const QUrl& uri)
{
    if (uri.scheme().isEmpty() && !uri.path().isEmpty())
        return QUrl::fromLocalFile(QFileInfo(uri.path()).absoluteFilePath());
    return uri;
}
