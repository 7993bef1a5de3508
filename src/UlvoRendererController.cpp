/*
 * Turns window commands into calls on one current renderer, and that renderer's signals and
 * asynchronous answers into window updates. Reported states pass through applyState, which records
 * the state handlePlay later consults and starts the position poll on Playing. The current
 * renderer can vanish at any time, so commands test the pointer first. Switching stops and
 * disconnects the old renderer before the new one is connected, asked for its properties and given
 * the window id and playlist. Metadata is recorded beside the window's display, so that a changed
 * value can be redrawn with the rest.
 */
#include "UlvoRendererController.h"

#include "UlvoGUIMain.h"
#include "UlvoMainWindow.h"
#include "UlvoPlaylist.h"
#include "UlvoPlaylistController.h"
#include "UlvoRegistry.h"
#include "UlvoRenderRectangle.h"

#include <QDebug>
#include <QMetaType>
#include <QTimer>

namespace {

// The poll asks once a second, and twice a second while fast playback is active.
const int kPositionPollMs = 1000;
const int kFastPositionPollMs = 500;
const int kFastHoldMs = 700;
const int kSeekStep = 10;

// The sign gives the direction, so rewinding is a negative speed; stopFastPlayback sends 1.0 to
// end either one.
const double kFastRewindSpeed = -2.0;
const double kFastForwardSpeed = 2.0;
const double kNormalSpeed = 1.0;

const char* const kVolume = "volume";
const char* const kPauseFrame = "current-frame-on-pause";
const char* const kColorKey = "colorkey";
const char* const kXid = "xid";
const char* const kAutoPaint = "autopaint";
const char* const kRenderRectangle = "render-rectangle";
const char* const kPlaybackSpeed = "playback-speed";

QString propertyName(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

UlvoRendererController::UlvoRendererController(UlvoGUIMain* guiMain, UlvoMainWindow* mainWindow)
    : QObject(nullptr)
    , m_guiMain(guiMain)
    , m_registry(UlvoRegistry::instance())
    , m_mainWindow(mainWindow)
    , m_renderer(nullptr)
    , m_state(UlvoRenderer::Stopped)
    , m_volume(0)
    , m_pauseFrame(false)
    , m_colorKey(0)
    , m_positionTimer(nullptr)
    , m_swallowNextSeek(false)
    , m_fastPending(false)
    , m_fastActive(false)
    , m_fastHoldTimer(nullptr)
{
    qDebug().nospace() << "UlvoRendererController::UlvoRendererController (" << this << ")";

    // Both timers are created before initRenderers, because a reported state or status leads to
    // applyState, which uses the position timer without a null test.
    m_positionTimer = new QTimer(this);
    m_positionTimer->setInterval(kPositionPollMs);
    connect(m_positionTimer, SIGNAL(timeout()), this, SLOT(invokeGetPosition()));

    // Single-shot, so one press gives at most one expiry. The timeout is connected in
    // startFastPlayback, since the slot depends on the direction pressed.
    m_fastHoldTimer = new QTimer(this);
    m_fastHoldTimer->setSingleShot(true);
    m_fastHoldTimer->setInterval(kFastHoldMs);

    // The window's selection change is not connected yet, so this call has to choose the current
    // renderer itself rather than wait for rendererChanged.
    initRenderers();

    connect(m_registry,
            SIGNAL(rendererAdded(const QString&, const QString&)), this,
                   SLOT(rendererAdded(const QString&, const QString&)));
    connect(m_registry,
            SIGNAL(rendererRemoved(const QString&, const QString&)), this,
                   SLOT(rendererRemoved(const QString&, const QString&)));

    // Last, so that filling the renderer combo above reaches no slot of ours.
    m_mainWindow->connectRendererSignals(this);
}

UlvoRendererController::~UlvoRendererController()
{
    // The window may be gone already, and renderers are the framework's.
    qDebug() << "UlvoRendererController::~UlvoRendererController";
}

UlvoRenderer* UlvoRendererController::currentRenderer()
{
    qDebug() << "UlvoRendererController::currentRenderer";
    return m_renderer;
}

// Only stores the request; renderers already present are not searched. A later call replaces the
// earlier one, and an empty renderer name switches it off, because rendererAdded tests for that.
void UlvoRendererController::setPendingPlayback(const QUrl& uri, const QString& contentType,
                                                const QString& rendererName)
{
    m_pendingUri = uri;
    m_pendingContentType = contentType;
    m_pendingRendererName = rendererName;
}

// ---- Renderer tracking ----------------------------------------------------

QString UlvoRendererController::listedName(const QString& name, int rendererCount)
{
    if (!name.isEmpty())
        return name;
    // The number is the count of renderers at that moment, not a position: an unnamed one among
    // three is listed as "empty 3".
    return QStringLiteral("empty %1").arg(rendererCount);
}

void UlvoRendererController::initRenderers()
{
    qDebug() << "UlvoRendererController::initRenderers";
    const QList<UlvoRenderer*> renderers = m_registry->renderers();
    for (UlvoRenderer* renderer : renderers) {
        m_mainWindow->showRendererName(listedName(renderer->name(), renderers.count()),
                                       renderer->uuid(), true);
        connect(renderer,
                SIGNAL(nameChanged(const QString&)), this,
                       SLOT(rendererNameChanged(const QString&)));
    }

    // The first renderer becomes current; with an empty registry the pointer stays null until one
    // is announced and selected.
    m_renderer = renderers.isEmpty() ? nullptr : renderers.first();
    if (!m_renderer)
        return;
    connectRendererSignals(m_renderer);
    // Recorded before the request, so that whenever the answer comes rendererStatusChanged can
    // tell which renderer it describes.
    m_statusAskedOf = m_renderer->uuid();
    // The answer brings the playlist, index and state the renderer already has, so the window can
    // join playback that is under way. For that reason no playlist is assigned here, unlike in
    // rendererChanged.
    m_renderer->requestStatus(this, SLOT(rendererStatusChanged(QString, uint, int, QString)));
    takeIntoUse(m_renderer);
    getRendererProperties(m_renderer);
}

void UlvoRendererController::takeIntoUse(UlvoRenderer* renderer)
{
    // The id is read from the window at this moment; later changes reach the renderer through
    // videoScreenXIDChanged.
    renderer->setRendererProperty(propertyName(kXid), QVariant(m_mainWindow->getVideoXID()));
    renderer->setRendererProperty(propertyName(kAutoPaint), QVariant(false));
}

void UlvoRendererController::rendererAdded(const QString& uuid, const QString& name)
{
    qDebug() << "UlvoRendererController::rendererAdded" << uuid << name;
    // A uuid the registry cannot resolve still gets an entry in the combo, but no nameChanged
    // connection and no pending playback. The pending name is compared with the announced name,
    // not the listed one, so "empty 2" never matches an unnamed renderer. The match is played on
    // the arriving renderer, whether or not it is the current one.
    UlvoRenderer* renderer = m_registry->renderer(uuid);
    // The first renderer in an empty combo becomes current from inside this
    // call, through the window's selection change.
    m_mainWindow->showRendererName(listedName(name, m_registry->renderers().count()), uuid, true);
    if (!renderer)
        return;
    connect(renderer,
            SIGNAL(nameChanged(const QString&)), this, SLOT(rendererNameChanged(const QString&)));
    // The pending playback stays set: every later arrival plays it again.
    if (!m_pendingRendererName.isEmpty() && name == m_pendingRendererName)
        renderer->playUriWithType(m_pendingUri, m_pendingContentType);
}

void UlvoRendererController::rendererRemoved(const QString& uuid, const QString& name)
{
    qDebug() << "UlvoRendererController::rendererRemoved " << name << uuid;
    // The framework is taking the renderer away: it is neither stopped nor
    // detached, only forgotten before the combo moves to another one.
    if (m_renderer && m_renderer->uuid() == uuid)
        m_renderer = nullptr;
    // If removing the entry moves the selection, rendererChanged runs with a null current renderer
    // and so skips stop() and both disconnects.
    m_mainWindow->showRendererName(name, uuid, false);
}

void UlvoRendererController::rendererChanged(const QString& uuid)
{
    qDebug() << "UlvoRendererController::rendererChanged " << uuid;
    // An unknown uuid gives null. The old renderer is still stopped and let go, and the controller
    // is then left without a current one.
    UlvoRenderer* newRenderer = m_registry->renderer(uuid);

    if (m_renderer) {
        UlvoRenderer* oldRenderer = m_renderer;
        // Must come before m_renderer is replaced, because stop() sends the command to whatever
        // m_renderer points at.
        stop();
        disconnect(oldRenderer, nullptr, this, nullptr);
        // The disconnect above covers receivers in this object only. The completed signal goes
        // straight to the window, so without this line the old renderer could still open the
        // dialog.
        disconnect(oldRenderer,
                   SIGNAL(playbackCompleted()), m_mainWindow, SLOT(showPlaybackCompletedDialog()));
    }
    // Once disconnected, the old renderer can no longer report Stopped, so the state is reset by
    // hand. Otherwise handlePlay would act on the old renderer's state, and answer the first press
    // with a pause instead of a play.
    applyState(UlvoRenderer::Stopped);

    m_renderer = newRenderer;
    if (!m_renderer)
        return;
    connectRendererSignals(m_renderer);
    getRendererProperties(m_renderer);
    takeIntoUse(m_renderer);
    // The new renderer takes over the playlist the window shows; with none selected it keeps
    // whatever it has.
    UlvoPlaylist* playlist = currentPlaylist();
    if (playlist)
        m_renderer->assignPlaylist(playlist);
}

void UlvoRendererController::rendererNameChanged(const QString& name)
{
    qDebug() << "UlvoRendererController::rendererNameChanged" << name;
    // The signal carries only the new name, so the uuid has to come from sender(), which is null
    // when the slot is called directly.
    UlvoRenderer* renderer = qobject_cast<UlvoRenderer*>(sender());
    if (!renderer)
        return;
    m_mainWindow->changeRendererName(renderer->uuid(), name);
}

// Call this once each time a renderer becomes current. Qt does not merge repeated connections, so
// a second call would deliver every report twice. The two disconnects in rendererChanged undo it;
// a new connection to any receiver other than this object needs a disconnect of its own there.
void UlvoRendererController::connectRendererSignals(UlvoRenderer* renderer)
{
    qDebug() << "UlvoRendererController::connectRendererSignals";
    connect(renderer,
            SIGNAL(stateChanged(UlvoRenderer::State)), this,
                   SLOT(rendererStateChanged(UlvoRenderer::State)));
    connect(renderer,
            SIGNAL(mediaChanged(int, const UlvoContent&)), this,
                   SLOT(rendererMediaChanged(int, const UlvoContent&)));
    connect(renderer,
            SIGNAL(playbackCompleted()), m_mainWindow, SLOT(showPlaybackCompletedDialog()));
    connect(renderer,
            SIGNAL(playlistChanged(UlvoPlaylist*)), this,
                   SLOT(rendererPlaylistChanged(UlvoPlaylist*)));
    connect(renderer,
            SIGNAL(metadataChanged(const QString&, const QList<QVariant>&)), this,
                   SLOT(rendererMediaMetadataChanged(const QString&, const QList<QVariant>&)));
    connect(renderer,
            SIGNAL(ulvoPropertyChanged(const QString&, const QVariant&)), this,
                   SLOT(rendererPropertyChanged(const QString&, const QVariant&)));
    connect(renderer, SIGNAL(bufferingInfo(float)), this, SLOT(rendererBuffering(float)));
    connect(renderer, SIGNAL(scanningInfo(float)), this, SLOT(rendererScanning(float)));
    connect(renderer,
            SIGNAL(error(const UlvoError&)), this, SLOT(rendederOperationFailed(const UlvoError&)));
}

UlvoPlaylist* UlvoRendererController::currentPlaylist()
{
    // Looked up on each call instead of cached, so it follows the selection. The result is null if
    // the main object, its playlist controller or a selected playlist is absent, and callers must
    // test it.
    UlvoPlaylistController* playlists = m_guiMain ? m_guiMain->playlists() : nullptr;
    return playlists ? playlists->currentPlaylist() : nullptr;
}

// ---- Playback commands ----------------------------------------------------

void UlvoRendererController::handlePlay()
{
    qDebug() << "UlvoRendererController::handlePlay";
    if (!m_renderer)
        return;
    // The last state applied decides, not a fresh question to the renderer.
    switch (m_state) {
    case UlvoRenderer::Stopped:
        play();
        break;
    case UlvoRenderer::Playing:
    case UlvoRenderer::Transitioning:
        pause();
        // applyState leaves the poll running on Paused, so a pause from the button has to stop it
        // here. The next Playing report starts it again.
        m_positionTimer->stop();
        break;
    case UlvoRenderer::Paused:
        resume();
        break;
    default:
        break;
    }
}

void UlvoRendererController::play()
{
    qDebug() << "UlvoRendererController::play";
    if (m_renderer)
        m_renderer->play();
}

void UlvoRendererController::playUri(const QUrl& item, const QString& contentType)
{
    qDebug() << "UlvoRendererController::playUri";
    if (!m_renderer)
        return;
    if (contentType.isEmpty())
        m_renderer->playUri(item, 0);
    else
        m_renderer->playUriWithType(item, contentType);
}

void UlvoRendererController::pause()
{
    qDebug() << "UlvoRendererController::pause";
    if (m_renderer)
        m_renderer->pause();
}

void UlvoRendererController::resume()
{
    qDebug() << "UlvoRendererController::resume";
    if (m_renderer)
        m_renderer->resume();
}

void UlvoRendererController::stop()
{
    qDebug() << "UlvoRendererController::stop";
    if (!m_renderer)
        return;
    // m_state is not touched here: it changes when the renderer reports Stopped, or when
    // rendererChanged applies that state itself.
    m_positionTimer->stop();
    m_renderer->stop();
    // The display goes back at once, without waiting for the renderer's Stopped.
    m_mainWindow->showPlayButton();
    m_mainWindow->showPosition(0);
}

void UlvoRendererController::next()
{
    qDebug() << "UlvoRendererController::next";
    if (m_renderer)
        m_renderer->next();
}

void UlvoRendererController::prev()
{
    qDebug() << "UlvoRendererController::prev";
    if (m_renderer)
        m_renderer->previous();
}

void UlvoRendererController::goToIndex(uint index)
{
    qDebug() << "UlvoRendererController::goToIndex";
    if (m_renderer)
        m_renderer->goToIndex(index);
}

// ---- What the renderer reports --------------------------------------------

void UlvoRendererController::rendererStateChanged(UlvoRenderer::State state)
{
    applyState(state);
}

void UlvoRendererController::applyState(int state)
{
    qDebug() << "UlvoRendererController::rendererStateChanged";
    m_state = state;
    // Has to run before the switch, because it sets the label's colour key to 0. Playing then sets
    // the stored key; in the opposite order that key would be wiped at once.
    handleVideoPlayback();
    switch (state) {
    case UlvoRenderer::Stopped:
        qDebug() << "Stopped.";
        m_mainWindow->showPlayButton();
        m_mainWindow->showPosition(0);
        m_positionTimer->stop();
        m_mainWindow->setVideoLabelColorKey(0);
        break;
    case UlvoRenderer::Playing:
        qDebug() << "Playing.";
        m_mainWindow->setVideoLabelColorKey(m_colorKey);
        m_mainWindow->showPauseButton();
        // The first timeout comes one full interval after this, so the position is first asked for
        // about a second into playback. A repeated Playing report restarts the wait.
        m_positionTimer->start();
        break;
    case UlvoRenderer::Paused:
        // A pause the renderer reports by itself leaves the poll running.
        qDebug() << "Paused.";
        m_mainWindow->showResumeButton();
        m_mainWindow->setVideoLabelColorKey(0);
        break;
    case UlvoRenderer::Transitioning:
        qDebug() << "Transitioning.";
        // Buttons, position and poll stay as they were. handlePlay treats this state like Playing,
        // so a press pauses.
        break;
    default:
        break;
    }
}

void UlvoRendererController::rendererStatusChanged(const QString& playlistId, uint index,
                                                   int playbackState, const QString& objectId)
{
    qDebug().nospace().noquote() << "UlvoRendererController::rendererStatusChanged, "
                                 << "(playlistId, index, playbackState, objectId) = (" << playlistId
                                 << "," << index << "," << playbackState << "," << objectId << ")";
    // The note is used up by the first answer, whether or not that answer is accepted. Example:
    // the status is asked of renderer A and the user switches to B before it arrives; the uuids
    // differ, so A's state is not applied to B.
    const QString askedOf = m_statusAskedOf;
    m_statusAskedOf.clear();
    if (!askedOf.isEmpty() && (!m_renderer || m_renderer->uuid() != askedOf)) {
        qDebug() << "UlvoRendererController::rendererStatusChanged:"
                 << "status of a renderer no longer current, ignored";
        return;
    }
    UlvoPlaylist* playlist = m_registry->playlist(playlistId);
    // An id the registry does not know leaves the window's playlist and index alone, but the
    // playback state below is still applied.
    if (playlist) {
        m_mainWindow->updateCurrentPlaylist(playlist->id());
        m_mainWindow->updateCurrentPlaylistIndex(static_cast<int>(index));
    }
    applyState(playbackState);
}

void UlvoRendererController::rendererMediaChanged(int index, const UlvoContent& content)
{
    qDebug() << "UlvoRendererController::rendererMediaChanged, index" << index;
    UlvoPlaylist* playlist = currentPlaylist();
    // A negative index means the item belongs to no playlist, even if the window shows one.
    // Without a shown playlist, a valid index has nothing to refer to and is handled the same way.
    if (index < 0 || !playlist) {
        showItemOutsidePlaylist(content);
        if (playlist)
            m_mainWindow->updateCurrentPlaylistIndex(index);
        return;
    }
    // Metadata goes only when the renderer moves to another item, not when it
    // reports the same one again.
    if (m_currentItemUuid != playlist->mediaInfo(index).uuid())
        clearItemMetadata();
    // The window is updated first because the next line reads the index back from it. Swapped, the
    // uuid kept could be the previous item's, and the next report would be compared with the wrong
    // item.
    m_mainWindow->updateCurrentPlaylistIndex(index);
    m_currentItemUuid = playlist->mediaInfo(m_mainWindow->getCurrentPlaylistIndex()).uuid();
}

// A single URI or a playlist file's entry (index -1), or an item of a playlist
// the window does not show: only the renderer's own content tells one item
// from the next.
void UlvoRendererController::showItemOutsidePlaylist(const UlvoContent& content)
{
    // A plain URI may come without a uuid, so its text serves as the identity. Moving from one
    // such URI to another clears the metadata, while a repeated report of the same one keeps it.
    const QString itemId = content.uuid().isEmpty() ? content.uri().toString() : content.uuid();
    if (m_currentItemUuid != itemId)
        clearItemMetadata();
    m_currentItemUuid = itemId;
}

void UlvoRendererController::clearItemMetadata()
{
    // Record and display are cleared together. If only the window were cleared, a value sent again
    // could count as Unchanged and stay invisible.
    m_itemMetadata.clear();
    m_mainWindow->clearMetadata();
}

void UlvoRendererController::showItemMetadata(const QString& key, const QString& value)
{
    switch (m_itemMetadata.record(key, value)) {
    case UlvoItemMetadata::Unchanged:
        break;
    case UlvoItemMetadata::Added:
        m_mainWindow->showMetadata(key, value);
        break;
    case UlvoItemMetadata::Changed:
        // Lines are only appended or cleared as a whole, so one changed value means redrawing all
        // of them. If the title changes while an artist is shown, both are cleared and written
        // again from the record, which already holds the new title.
        m_mainWindow->clearMetadata();
        for (const auto& line : m_itemMetadata.lines())
            m_mainWindow->showMetadata(line.first, line.second);
        break;
    }
}

void UlvoRendererController::rendererPlaylistChanged(UlvoPlaylist* playlist)
{
    qDebug() << "UlvoRendererController::rendererPlaylistChanged";
    // Only the loss of the playlist clears the fields; with a new playlist, rendererMediaChanged
    // decides when its item arrives.
    if (!playlist)
        clearItemMetadata();
}

void UlvoRendererController::rendererMediaMetadataChanged(const QString& key,
                                                          const QList<QVariant>& values)
{
    // A key without values is still shown, with an empty value.
    if (values.isEmpty()) {
        showItemMetadata(key, QString());
        return;
    }
    // Only the first value is shown; further values of the same key are dropped.
    showItemMetadata(key, values.first().toString());
    if (key == QLatin1String("duration"))
        m_mainWindow->showDuration(values.first().toInt());
}

void UlvoRendererController::rendererBuffering(float status)
{
    m_mainWindow->showProgress(status, QString());
}

void UlvoRendererController::rendererScanning(float status)
{
    m_mainWindow->showProgress(status, QStringLiteral("Scanning"));
}

void UlvoRendererController::rendederOperationFailed(const UlvoError& error)
{
    qDebug() << "UlvoRendererController::rendererOperationFailed";
    const QString name = UlvoError::codeToString(error.code());
    // The message is shown only for codes the framework has no name for.
    if (!name.isEmpty())
        m_mainWindow->showRendererErrorLog(error.code(), name);
    else
        m_mainWindow->showRendererErrorLog(error.code(), error.message());
}

// ---- Position, seeking and fast playback ----------------------------------

void UlvoRendererController::invokeGetPosition()
{
    // The answer comes later, in rendererMediaPositionChanged, so callers must not expect the
    // display to have changed on return.
    if (m_renderer)
        m_renderer->requestPosition(this, SLOT(rendererMediaPositionChanged(uint)));
}

void UlvoRendererController::rendererMediaPositionChanged(uint position)
{
    // An answer that arrives after a stop must not overwrite the 0 it showed.
    if (m_state != UlvoRenderer::Stopped)
        m_mainWindow->showPosition(static_cast<int>(position));
}

void UlvoRendererController::seek(int position)
{
    qDebug() << "void UlvoRendererController::seek(int)";
    if (m_renderer)
        m_renderer->seek(position, UlvoRenderer::SeekAbsolute);
}

void UlvoRendererController::seekBack()
{
    qDebug() << "void UlvoRendererController::seekBack()";
    seekBy(-kSeekStep);
}

void UlvoRendererController::seekForw()
{
    qDebug() << "void UlvoRendererController::seekForw()";
    seekBy(kSeekStep);
}

void UlvoRendererController::seekBy(int step)
{
    // The click that ends a press-and-hold is not a step.
    if (m_swallowNextSeek) {
        // The flag is used up before the renderer is tested, so it cannot linger and swallow a
        // later, genuine step when no renderer is current.
        m_swallowNextSeek = false;
        return;
    }
    if (!m_renderer)
        return;
    m_renderer->seek(step, UlvoRenderer::SeekRelative);
    // Asks at once, so the display follows the step without waiting for the poll, which is stopped
    // after a pause from the button.
    invokeGetPosition();
}

void UlvoRendererController::pauseAt(uint position)
{
    qDebug().nospace() << "UlvoRendererController::pauseAt(" << position << ")";
    if (m_renderer)
        m_renderer->pauseAt(position);
}

void UlvoRendererController::startFastRewind()
{
    qDebug() << "void UlvoRendererController::startFastRewind()";
    // The slot passes its own name, so the hold timer's expiry comes back here and makes the
    // second call that startFastPlayback waits for.
    startFastPlayback(kFastRewindSpeed, SLOT(startFastRewind()));
}

void UlvoRendererController::startFastForward()
{
    qDebug() << "void UlvoRendererController::startFastForward()";
    startFastPlayback(kFastForwardSpeed, SLOT(startFastForward()));
}

// Runs twice for a full hold. A press at 0 ms finds nothing pending, arms the 700 ms timer and
// returns; the expiry calls again, finds the flag set and sends the speed. A release at 300 ms
// goes through stopFastPlayback, which clears the flag and stops the timer, so the press remains
// an ordinary step.
void UlvoRendererController::startFastPlayback(double speed, const char* expirySlot)
{
    if (!m_fastPending) {
        // Armed: the hold timer calls the same slot again unless released first.
        m_fastPending = true;
        // Removes the slot of the previous press, whichever direction it was. Without this,
        // connections would pile up and one expiry could start both directions.
        disconnect(m_fastHoldTimer, SIGNAL(timeout()), this, nullptr);
        connect(m_fastHoldTimer, SIGNAL(timeout()), this, expirySlot);
        m_fastHoldTimer->start();
        return;
    }
    // Fast playback runs from here: nothing is pending any more.
    m_fastHoldTimer->stop();
    // Set only once the hold has lasted, so the click that follows a short press still seeks.
    m_swallowNextSeek = true;
    m_fastActive = true;
    m_positionTimer->setInterval(kFastPositionPollMs);
    if (m_renderer)
        m_renderer->setRendererProperty(propertyName(kPlaybackSpeed), QVariant(speed));
}

void UlvoRendererController::stopFastPlayback()
{
    qDebug() << "void UlvoRendererController::stopFastPlayback()";
    m_fastPending = false;
    m_fastHoldTimer->stop();
    // A release before the hold expired never changed the speed or the poll, so there is nothing
    // to restore.
    if (!m_fastActive)
        return;
    // m_swallowNextSeek stays set on purpose of order: the button's click follows its release, and
    // seekBy clears the flag then.
    m_fastActive = false;
    // setInterval keeps the poll's running state.
    m_positionTimer->setInterval(kPositionPollMs);
    if (m_renderer)
        m_renderer->setRendererProperty(propertyName(kPlaybackSpeed), QVariant(kNormalSpeed));
}

// ---- Renderer properties --------------------------------------------------

void UlvoRendererController::getRendererProperties(UlvoRenderer* renderer)
{
    qDebug() << "UlvoRendererController::getRendererProperties";
    // The answers arrive at rendererPropertyChanged, like reported changes.
    renderer->requestRendererProperty(propertyName(kVolume), this,
                                      SLOT(rendererPropertyChanged(QString,QVariant)));
    // Only the volume and this property are asked for; the others handled in
    // rendererPropertyChanged are learned when the renderer reports them.
    renderer->requestRendererProperty(propertyName(kPauseFrame), this,
                                      SLOT(rendererPropertyChanged(QString,QVariant)));
}

void UlvoRendererController::rendererPropertyChanged(const QString& name, const QVariant& value)
{
    qDebug() << "UlvoRendererController::rendererPropertyChanged" << name << value;
    if (name == QLatin1String(kVolume)) {
        // Kept for adjustVolume, which opens the dialog with the last reported volume. A value
        // that is not a number becomes 0.
        m_volume = value.toUInt();
    } else if (name == QLatin1String(kPauseFrame)) {
        m_pauseFrame = value.toBool();
        m_mainWindow->showShowPauseFrame(m_pauseFrame);
    } else if (name == QLatin1String(UlvoRenderer::ULVO_RENDERER_PROPERTY_POLICY_OVERRIDE)) {
        // toBool() would accept other types too: the text "no", for instance, converts to true.
        // The type is therefore checked before the window is told.
        if (value.userType() != QMetaType::Bool) {
            qWarning() << "UlvoRendererController::rendererPropertyChanged:"
                       << "policy override value is not a Bool, ignored:" << value;
            return;
        }
        m_mainWindow->showPolicyOverride(value.toBool());
    } else if (name == QLatin1String(kColorKey)) {
        // Painted by the next Playing state, not here.
        m_colorKey = value.toUInt();
    }
}

void UlvoRendererController::adjustVolume()
{
    qDebug() << "UlvoRendererController::adjustVolume";
    // Opened also without a renderer: the dialog then sends nothing.
    m_mainWindow->showAdjustVolumeDialog(m_volume, m_renderer);
}

// Sends the opposite of the last reported value and leaves m_pauseFrame unchanged until the
// renderer's own report reaches rendererPropertyChanged.
void UlvoRendererController::showPauseFrame()
{
    qDebug() << "UlvoRendererController::showPauseFrame";
    // The check mark follows the renderer's report, not this request.
    if (m_renderer)
        m_renderer->setRendererProperty(propertyName(kPauseFrame), QVariant(!m_pauseFrame));
}

void UlvoRendererController::setAutoAdvance(bool enabled)
{
    if (m_renderer) {
        m_renderer->setRendererProperty(
            QLatin1String(UlvoRenderer::ULVO_RENDERER_PROPERTY_AUTO_ADVANCE), QVariant(enabled));
    }
}

void UlvoRendererController::videoScreenXIDChanged(uint xid)
{
    qDebug() << "UlvoRendererController::videoScreenXIDChanged, xid = " << xid;
    // The id need not be stored: a renderer that becomes current later gets it from the window in
    // takeIntoUse.
    if (m_renderer)
        m_renderer->setRendererProperty(propertyName(kXid), QVariant(xid));
}

void UlvoRendererController::handleVideoPlayback()
{
    qDebug() << "UlvoRendererController::handleVideoPlayback";
    if (m_renderer) {
        // applyState calls this for every state, so a video area that has moved or been resized is
        // sent again with the next state change.
        const QString rectangle = UlvoRenderRectangle::propertyText(m_mainWindow->videoRectangle());
        m_renderer->setRendererProperty(propertyName(kRenderRectangle), QVariant(rectangle));
    }
    m_mainWindow->setVideoLabelColorKey(0);
}
