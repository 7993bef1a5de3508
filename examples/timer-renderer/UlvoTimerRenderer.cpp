/*
 * Plays nothing audible: a one-second timer moves m_position until it reaches the item's duration,
 * and finishItem() then picks what follows. Items come from m_uris when it is not empty and
 * otherwise from the assigned playlist; itemCount(), item() and duration() hide that choice. Every
 * item begins in start(), whoever asks for it. Signals go through reportLater(), so they are
 * emitted after the method that caused them has returned.
 */
#include "UlvoTimerRenderer.h"

#include <UlvoCallback.h>
#include <UlvoError.h>
#include <UlvoMediaInfo.h>
#include <UlvoPlaylist.h>

UlvoTimerRenderer::UlvoTimerRenderer(QObject* parent)
    : UlvoRenderer(QString::fromLatin1(Uuid), QString::fromLatin1(Name), parent)
    , m_index(0)
    , m_position(0)
    , m_state(Stopped)
{
    // One tick stands for one second of position, so a different interval would change the playing
    // speed.
    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, &UlvoTimerRenderer::tick);
    m_properties.insert(QStringLiteral("volume"), 50);
    m_properties.insert(QStringLiteral("current-frame-on-pause"), false);
    m_properties.insert(QString::fromLatin1(ULVO_RENDERER_PROPERTY_AUTO_ADVANCE), true);
    m_properties.insert(QString::fromLatin1(ULVO_RENDERER_PROPERTY_POLICY_OVERRIDE), false);
}

bool UlvoTimerRenderer::play()
{
    if (m_state == Paused)
        return resume();
    if (itemCount() == 0) {
        reportLater([this]() {
            emit error(UlvoError(UlvoError::ResourceNotFound,
                                 QStringLiteral("Nothing to play: no playlist, or it is empty")));
        });
        return false;
    }
    // The kept index may lie beyond a list that has shrunk: index 5 of 3 items becomes 2. Calling
    // play() while already playing starts the current item again from 0.
    return start(qBound(0, m_index, itemCount() - 1));
}

bool UlvoTimerRenderer::playUri(const QUrl& uri, int /*flags*/)
{
    if (!uri.isValid()) {
        reportLater([this, uri]() {
            emit error(UlvoError(UlvoError::InvalidArgument,
                                 QStringLiteral("Not a valid URI: %1").arg(uri.toString())));
        });
        return false;
    }
    // This single item hides the playlist until a different playlist is assigned. It is set before
    // start(), which checks the index against it. An invalid URI returns earlier and leaves the
    // current item alone.
    m_uris = { UlvoContent(uri.toString(), uri, uri.fileName()) };
    return start(0);
}

// A timer plays no playlist file's entries: the file is the one item.
bool UlvoTimerRenderer::playUriWithType(const QUrl& uri, const QString& /*contentType*/)
{
    return playUri(uri, 0);
}

// m_index is kept, so a later play() begins the same item from its start.
bool UlvoTimerRenderer::stop()
{
    m_clock.stop();
    m_position = 0;
    setState(Stopped);
    return true;
}

bool UlvoTimerRenderer::pause()
{
    if (m_state != Playing)
        return false;
    m_clock.stop();
    setState(Paused);
    return true;
}

bool UlvoTimerRenderer::pauseAt(uint seconds)
{
    // play() has to come first when stopped, because it chooses the item and resets the position
    // that is set below. Listeners are then told of Playing as well as Paused.
    if (m_state == Stopped && !play())
        return false;
    m_clock.stop();
    // Asking for 500 in an item of 200 seconds pauses at 200; after resume() the next tick ends
    // the item.
    m_position = qMin(seconds, duration(m_index));
    setState(Paused);
    return true;
}

bool UlvoTimerRenderer::resume()
{
    if (m_state != Paused)
        return false;
    // The timer begins a full second again, so the part of a second before the pause is not
    // counted.
    m_clock.start();
    setState(Playing);
    return true;
}

bool UlvoTimerRenderer::next()
{
    // On the last item this returns false even when the playlist repeats; only finishItem() wraps
    // round to the first.
    return goToIndex(uint(m_index + 1));
}

bool UlvoTimerRenderer::previous()
{
    return m_index > 0 && goToIndex(uint(m_index - 1));
}

bool UlvoTimerRenderer::goToIndex(uint index)
{
    if (index >= uint(itemCount()))
        return false;
    // Also leaves Paused: choosing an item then starts it. When stopped, the item is only selected
    // and reported, and the clock stays off.
    if (m_state != Stopped)
        return start(int(index));
    m_index = int(index);
    m_position = 0;
    const UlvoContent content = item(m_index);
    m_currentUuid = content.uuid();
    reportLater([this, content]() { emit mediaChanged(m_uris.isEmpty() ? m_index : -1, content); });
    return true;
}

bool UlvoTimerRenderer::seek(int position, int mode)
{
    if (m_state == Stopped)
        return false;
    // Computed in 64 bits with a sign, since the position is unsigned: 10 seconds and a relative
    // -30 give -20, which is held at 0 instead of wrapping to a huge number.
    const qint64 target = mode == SeekRelative ? qint64(m_position) + position : position;
    m_position = uint(qBound<qint64>(0, target, duration(m_index)));
    return true;
}

bool UlvoTimerRenderer::assignPlaylist(UlvoPlaylist* playlist)
{
    // The window assigns the same playlist again and again: that changes nothing.
    if (playlist == m_playlist)
        return true;
    // Without this the old playlist's changes would still move m_index, which now belongs to the
    // new one.
    if (m_playlist)
        disconnect(m_playlist, nullptr, this, nullptr);
    stop();
    m_playlist = playlist;
    // Drops an item set by playUri(), so the new playlist becomes the source. A null playlist is
    // accepted and leaves nothing to play.
    m_uris.clear();
    m_index = 0;
    m_currentUuid.clear();
    if (playlist) {
        connect(playlist, &UlvoPlaylist::contentsChanged, this,
                &UlvoTimerRenderer::playlistContentsChanged);
    }
    reportLater([this, playlist]() { emit playlistChanged(playlist); });
    return true;
}

bool UlvoTimerRenderer::requestStatus(QObject* receiver, const char* member)
{
    const QString playlistId = m_playlist ? m_playlist->id() : QString();
    return UlvoCallback::post(receiver, member,
                              { playlistId, uint(m_index), int(m_state), item(m_index).uuid() });
}

bool UlvoTimerRenderer::requestPosition(QObject* receiver, const char* member)
{
    return UlvoCallback::post(receiver, member, { m_position });
}

bool UlvoTimerRenderer::setRendererProperty(const QString& name, const QVariant& value)
{
    // Any name is stored without a check. The auto-advance value is read when an item ends, so a
    // change made during an item counts for that item's end.
    m_properties.insert(name, value);
    reportLater([this, name, value]() { emit ulvoPropertyChanged(name, value); });
    return true;
}

bool UlvoTimerRenderer::requestRendererProperty(const QString& name, QObject* receiver,
                                                const char* member)
{
    return UlvoCallback::post(receiver, member, { name, m_properties.value(name) });
}

void UlvoTimerRenderer::tick()
{
    // A 3-second item ends on its third tick. The comparison also catches a position already at or
    // past the end, after a seek or when the duration has shrunk.
    if (++m_position >= duration(m_index))
        finishItem();
}

// Keeps m_index on the item that plays, found again by its uuid: the
// playlist reports its changes later, coalesced, so the change may be one
// this renderer has already seen when it read the playlist. When the item is
// gone, the one that took its place is current.
void UlvoTimerRenderer::playlistContentsChanged(uint from, uint /*removed*/, uint /*added*/)
{
    // While a single URI is the source, m_index refers to it and not to the playlist.
    if (!m_uris.isEmpty())
        return;
    const int found = indexOfUuid(m_currentUuid);
    // If item 4 of 0 to 4 is removed, `from` is 4 and the count is 4, so the index becomes 3. An
    // emptied playlist gives -1, which is reset to 0 and stops the clock.
    m_index = found >= 0 ? found : qMin(int(from), itemCount() - 1);
    if (m_index < 0) {
        m_index = 0;
        stop();
    }
}

int UlvoTimerRenderer::indexOfUuid(const QString& uuid) const
{
    // An empty uuid matches nothing, so an item without one is not mistaken for the current item.
    for (int index = 0; !uuid.isEmpty() && index < itemCount(); ++index) {
        if (item(index).uuid() == uuid)
            return index;
    }
    return -1;
}

int UlvoTimerRenderer::itemCount() const
{
    if (!m_uris.isEmpty())
        return m_uris.size();
    return m_playlist ? m_playlist->size() : 0;
}

UlvoContent UlvoTimerRenderer::item(int index) const
{
    if (!m_uris.isEmpty())
        return m_uris.value(index);
    if (!m_playlist)
        return UlvoContent();
    const UlvoMediaInfo info = m_playlist->mediaInfo(index);
    return UlvoContent(info.uuid(), info.uri(), info.title());
}

uint UlvoTimerRenderer::duration(int index) const
{
    // A single URI has no known length, and a playlist entry may report 0 or less; both use
    // UnknownDuration, so every item ends at some point.
    const int known = m_uris.isEmpty() && m_playlist ? m_playlist->mediaInfo(index).duration() : 0;
    return known > 0 ? uint(known) : UnknownDuration;
}

bool UlvoTimerRenderer::start(int index)
{
    if (index < 0 || index >= itemCount())
        return false;
    m_index = index;
    m_position = 0;
    // Starting a running timer restarts its interval, so the new item's first second is a whole
    // one.
    m_clock.start();
    setState(Playing);
    const UlvoContent content = item(index);
    // Remembered so that playlistContentsChanged() can find the item again after it has moved.
    m_currentUuid = content.uuid();
    const uint seconds = duration(index);
    const int reported = m_uris.isEmpty() ? index : -1;
    // Captured by value, because the playlist or the index may have changed by the time the report
    // runs. An index of -1 tells listeners that the item is not from the playlist.
    reportLater([this, reported, content, seconds]() {
        emit mediaChanged(reported, content);
        emit metadataChanged(QStringLiteral("title"), { content.title() });
        emit metadataChanged(QStringLiteral("uri"), { content.uri().toString() });
        emit metadataChanged(QStringLiteral("duration"), { seconds });
    });
    return true;
}

void UlvoTimerRenderer::finishItem()
{
    const int repeat = m_uris.isEmpty() && m_playlist ? m_playlist->repeat()
                                                      : int(UlvoPlaylist::RepeatOff);
    const bool advance =
        m_properties.value(QString::fromLatin1(ULVO_RENDERER_PROPERTY_AUTO_ADVANCE)).toBool();
    // Tested first, so RepeatOne replays the item even with auto-advance off. With three items and
    // index 2, RepeatAll goes back to 0, but only if auto-advance is on.
    if (repeat == UlvoPlaylist::RepeatOne) {
        start(m_index);
    } else if (advance && m_index + 1 < itemCount()) {
        start(m_index + 1);
    } else if (advance && repeat == UlvoPlaylist::RepeatAll && itemCount() > 0) {
        start(0);
    } else {
        // Completion is reported only from the last item; with auto-advance off, an earlier item
        // just stops.
        const bool lastItem = m_index + 1 >= itemCount();
        stop();
        if (lastItem)
            reportLater([this]() { emit playbackCompleted(); });
    }
}

void UlvoTimerRenderer::setState(State state)
{
    // Moving from one playing item to the next therefore reports new media but no state change.
    if (state == m_state)
        return;
    m_state = state;
    reportLater([this, state]() { emit stateChanged(state); });
}

// A zero timer owned by the renderer: the report comes from the event loop,
// and not at all once the renderer is gone.
void UlvoTimerRenderer::reportLater(const std::function<void()>& report)
{
    QTimer::singleShot(0, this, report);
}
