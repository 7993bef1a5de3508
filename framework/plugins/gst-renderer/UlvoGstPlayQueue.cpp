/*
 * Holds a playlist and a list of URIs side by side and answers what is current, next and previous
 * for the active one, which m_playlistMode picks. Callers deal in list indexes, but stepping is
 * done in play positions: currentPosition() turns the place into a position and indexAtPosition()
 * turns the result back. Asking for the next or previous index moves nothing; the caller passes
 * the answer to setCurrentIndex(). The playlist's signals keep its place up to date even while the
 * URIs are active.
 */
#include "UlvoGstPlayQueue.h"

#include "UlvoPlaylist.h"

UlvoGstPlayQueue::UlvoGstPlayQueue(QObject* parent)
    : QObject(parent)
    , m_playlistMode(false)
    , m_place(Place::Start)
    , m_playlistIndex(0)
    , m_itemPosition(0)
    , m_gapPosition(0)
    , m_uriIndex(0)
{
}

bool UlvoGstPlayQueue::setPlaylist(UlvoPlaylist* playlist, bool activate)
{
    if (playlist == m_playlist.data())
        return false;
    // Without this, edits to the old playlist would still shift the place kept for the new one,
    // and its destruction would reset it.
    if (m_playlist)
        disconnect(m_playlist, nullptr, this, nullptr);
    m_playlist = playlist;
    m_place = Place::Start;
    m_playlistIndex = 0;
    m_playlistItem = UlvoContent();
    // A null playlist ends playlist mode whatever `activate` says.
    m_playlistMode = playlist != nullptr && (activate || m_playlistMode);
    if (playlist) {
        connect(playlist, &UlvoPlaylist::contentsChanged, this,
                &UlvoGstPlayQueue::playlistContentsChanged);
        connect(playlist, &UlvoPlaylist::playModeChanged, this, &UlvoGstPlayQueue::playModeChanged);
        connect(playlist, &QObject::destroyed, this, &UlvoGstPlayQueue::forgetPlaylist);
    }
    return true;
}

UlvoPlaylist* UlvoGstPlayQueue::playlist() const
{
    return m_playlist.data();
}

bool UlvoGstPlayQueue::usePlaylist()
{
    m_playlistMode = m_playlist != nullptr;
    return m_playlistMode;
}

void UlvoGstPlayQueue::setUris(const QList<UlvoContent>& items)
{
    // The playlist's place is left as it is, so usePlaylist() can pick up from there.
    m_uris = items;
    m_uriIndex = 0;
    m_playlistMode = false;
}

bool UlvoGstPlayQueue::playsPlaylist() const
{
    return m_playlistMode;
}

bool UlvoGstPlayQueue::hasUris() const
{
    return !m_uris.isEmpty();
}

int UlvoGstPlayQueue::size() const
{
    if (!m_playlistMode)
        return m_uris.size();
    return m_playlist ? m_playlist->size() : 0;
}

int UlvoGstPlayQueue::currentIndex() const
{
    if (!m_playlistMode)
        return m_uriIndex;
    switch (m_place) {
    case Place::Start:
        return qMax(0, indexAtPosition(0));
    case Place::Item:
        return m_playlistIndex;
    case Place::Gap:
        // A gap behind the last item has no index to look up, so the result equals size(): with
        // the last of three items removed, it is 2 in a list of 2.
        return m_gapPosition < size() ? indexAtPosition(m_gapPosition) : m_gapPosition;
    }
    return 0;
}

void UlvoGstPlayQueue::setCurrentIndex(int index)
{
    if (!m_playlistMode) {
        m_uriIndex = index;
        return;
    }
    m_place = Place::Item;
    m_playlistIndex = index;
    // The copy supplies the uuid that followItem() searches for, and is what current() returns
    // once the playlist has dropped the item.
    m_playlistItem = itemAt(index);
    m_itemPosition = m_playlist ? m_playlist->playPosition(index) : -1;
}

void UlvoGstPlayQueue::rewind()
{
    if (!m_playlistMode) {
        m_uriIndex = 0;
        return;
    }
    m_place = Place::Start;
    m_playlistIndex = 0;
    m_playlistItem = UlvoContent();
}

UlvoContent UlvoGstPlayQueue::current() const
{
    if (!m_playlistMode)
        return m_uris.value(m_uriIndex);
    switch (m_place) {
    case Place::Start:
        return UlvoContent();
    case Place::Item:
        // Read afresh from the playlist, so a changed title or URI shows. A place set on an index
        // that held no item stays empty.
        return m_playlistItem.isValid() ? itemAt(m_playlistIndex) : m_playlistItem;
    case Place::Gap:
        return m_playlistItem;
    }
    return UlvoContent();
}

int UlvoGstPlayQueue::reportedIndex() const
{
    if (!m_playlistMode || m_place != Place::Item)
        return -1;
    return m_playlistIndex;
}

int UlvoGstPlayQueue::repeatMode() const
{
    if (m_playlistMode && m_playlist)
        return m_playlist->repeat();
    return UlvoPlaylist::RepeatOff;
}

int UlvoGstPlayQueue::nextIndex(bool wrap) const
{
    const int count = size();
    if (count == 0)
        return -1;
    const bool atGap = m_playlistMode && m_place == Place::Gap;
    // The gap already is the next item's position. With B of A, B, C removed, the gap is 1 and C
    // now sits there; adding one would skip it.
    const int next = atGap ? currentPosition() : currentPosition() + 1;
    if (next < count)
        return indexAtPosition(next);
    return wrap ? indexAtPosition(0) : -1;
}

int UlvoGstPlayQueue::previousIndex(bool wrap) const
{
    const int count = size();
    if (count == 0)
        return -1;
    // Clamped so that a position past the end steps back to the last item.
    const int previous = qMin(currentPosition(), count) - 1;
    if (previous >= 0)
        return indexAtPosition(previous);
    return wrap ? indexAtPosition(count - 1) : -1;
}

int UlvoGstPlayQueue::shiftedIndex(int index, uint from, uint removed, uint added)
{
    const int start = int(from);
    if (index < start)
        return index;
    // With 2 items at 2 replaced by 1, index 5 becomes 4, while index 3 was inside the range and
    // falls to 2.
    if (index >= start + int(removed))
        return index + int(added) - int(removed);
    return start;
}

int UlvoGstPlayQueue::shiftedGap(int gap, uint from, uint removed, uint added)
{
    // An insertion at gap 2 leaves it at 2, so the new item comes next; shiftedIndex() would move
    // it to 3, past that item.
    if (gap == int(from) && removed == 0)
        return gap;
    return shiftedIndex(gap, from, removed, added);
}

void UlvoGstPlayQueue::playlistContentsChanged(uint from, uint removed, uint added)
{
    if (!m_playlist)
        return;
    const int count = m_playlist->size();
    switch (m_place) {
    case Place::Start:
        // Nothing has started: Play begins at the first item, wherever the
        // edit put it.
        return;
    case Place::Item:
        followItem(from, removed, added);
        return;
    case Place::Gap:
        // A shuffled order does not move with the playlist's own order.
        if (!m_playlist->isShuffled())
            m_gapPosition = shiftedGap(m_gapPosition, from, removed, added);
        // The gap may equal the count, meaning that no item follows it.
        m_gapPosition = qBound(0, m_gapPosition, count);
        return;
    }
}

// The current item's place in a (re)shuffled order, should it be removed.
void UlvoGstPlayQueue::playModeChanged()
{
    if (m_place == Place::Item && m_playlist)
        m_itemPosition = m_playlist->playPosition(m_playlistIndex);
}

void UlvoGstPlayQueue::followItem(uint from, uint removed, uint added)
{
    const int count = m_playlist->size();
    const QString uuid = m_playlistItem.uuid();
    const int shifted = shiftedIndex(m_playlistIndex, from, removed, added);
    // This is the final answer for an item without a uuid, which can only be followed by index.
    // The inner qMax keeps the bounds valid when the playlist is empty.
    int index = qBound(0, shifted, qMax(0, count - 1));
    if (!uuid.isEmpty()) {
        // Outside the changed stretch the item is where the edit moved it.
        const bool there = shifted >= 0 && shifted < count
            && m_playlist->mediaInfo(shifted).uuid() == uuid;
        // The item may have been moved rather than removed, so the whole playlist is searched
        // before it counts as gone.
        index = there ? shifted : m_playlist->indexOfItem(uuid);
        if (index < 0) {
            m_place = Place::Gap;
            // A removed item has no play position to ask for, so the shuffled case uses the one
            // last recorded, raised to 0 if none was known. Unshuffled, the shifted index serves
            // as the position.
            m_gapPosition = m_playlist->isShuffled() ? qMin(qMax(0, m_itemPosition), count)
                                                     : qMin(shifted, count);
            return;
        }
    }
    const bool moved = index != m_playlistIndex;
    m_playlistIndex = index;
    // Refreshed even when the index stays the same, since the edit may have changed the play order
    // around it.
    m_itemPosition = m_playlist->playPosition(index);
    // Emitted last, so a slot that asks for currentIndex() gets the new one.
    if (moved && m_playlistMode)
        emit currentIndexMoved(index);
}

void UlvoGstPlayQueue::forgetPlaylist()
{
    m_playlistMode = false;
    m_place = Place::Start;
    m_playlistIndex = 0;
    // The place is reset first, so receivers find the queue already switched to its URIs.
    emit playlistDestroyed();
}

UlvoContent UlvoGstPlayQueue::itemAt(int index) const
{
    if (!m_playlist || index < 0 || index >= m_playlist->size())
        return UlvoContent();
    const UlvoMediaInfo info = m_playlist->mediaInfo(index);
    return UlvoContent(info.uuid(), info.uri(), info.title());
}

int UlvoGstPlayQueue::indexAtPosition(int position) const
{
    if (!m_playlistMode)
        return position;
    return m_playlist ? m_playlist->indexAtPlayPosition(position) : -1;
}

int UlvoGstPlayQueue::currentPosition() const
{
    if (!m_playlistMode)
        return m_uriIndex;
    switch (m_place) {
    case Place::Start:
        // Counts as standing on the first item, so nextIndex() gives the second from here.
        return 0;
    case Place::Item: {
        const int position = m_playlist ? m_playlist->playPosition(m_playlistIndex) : -1;
        return position >= 0 ? position : m_playlistIndex;
    }
    case Place::Gap:
        return m_gapPosition;
    }
    return 0;
}
