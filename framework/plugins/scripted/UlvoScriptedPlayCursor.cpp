/*
 * Keeps the place of playback, either in a playlist or on a single URI, and works out the
 * neighbours of the current item. Indexes are list positions; nextIndex() and previousIndex()
 * convert them to play order, step by one and convert back. The start is kept as a flag and not as
 * an index, so it follows the play order until an index is chosen. The current item's uuid is
 * stored beside its index so that the place survives edits to the playlist.
 */
#include "UlvoScriptedPlayCursor.h"

#include "UlvoPlaylist.h"

UlvoScriptedPlayCursor::UlvoScriptedPlayCursor(QObject* parent)
    : QObject(parent)
    , m_playsUri(false)
    , m_index(0)
    , m_atStart(true)
{
}

bool UlvoScriptedPlayCursor::setPlaylist(UlvoPlaylist* playlist)
{
    // Setting the same playlist again keeps the place in it.
    if (playlist == m_playlist.data())
        return false;
    if (m_playlist)
        disconnect(m_playlist, nullptr, this, nullptr);
    m_playlist = playlist;
    if (playlist) {
        connect(playlist, &UlvoPlaylist::contentsChanged, this,
                &UlvoScriptedPlayCursor::followCurrentItem);
        connect(playlist, &QObject::destroyed, this, &UlvoScriptedPlayCursor::forgetPlaylist);
    }
    // While a URI plays the place is left as it is; usePlaylist() rewinds on the way back.
    if (!m_playsUri)
        rewind();
    return true;
}

UlvoPlaylist* UlvoScriptedPlayCursor::playlist() const
{
    return m_playlist.data();
}

bool UlvoScriptedPlayCursor::usePlaylist()
{
    if (!m_playlist)
        return false;
    if (m_playsUri) {
        m_playsUri = false;
        rewind();
    }
    return true;
}

void UlvoScriptedPlayCursor::setUri(const UlvoContent& item)
{
    m_playsUri = true;
    m_uri = item;
}

bool UlvoScriptedPlayCursor::playsUri() const
{
    return m_playsUri;
}

int UlvoScriptedPlayCursor::size() const
{
    if (m_playsUri)
        return 1;
    return m_playlist ? m_playlist->size() : 0;
}

int UlvoScriptedPlayCursor::currentIndex() const
{
    if (m_playsUri)
        return 0;
    // If the playlist plays item 3 first, the start is index 3. An empty playlist may give a
    // negative index, which becomes 0.
    return m_atStart ? qMax(0, indexAtPlayPosition(0)) : m_index;
}

void UlvoScriptedPlayCursor::setCurrentIndex(int index)
{
    if (m_playsUri)
        return;
    m_atStart = false;
    // There is no upper bound: an index past the end is kept, and current() then returns an empty
    // item.
    m_index = qMax(0, index);
    // Comes last because current() reads the flag and the index set above.
    m_currentUuid = current().uuid();
}

void UlvoScriptedPlayCursor::rewind()
{
    m_atStart = true;
    m_index = 0;
    m_currentUuid.clear();
}

UlvoContent UlvoScriptedPlayCursor::current() const
{
    if (m_playsUri)
        return m_uri;
    if (!m_playlist || currentIndex() >= m_playlist->size())
        return UlvoContent();
    const UlvoMediaInfo info = m_playlist->mediaInfo(currentIndex());
    return UlvoContent(info.uuid(), info.uri(), info.title());
}

int UlvoScriptedPlayCursor::currentDuration() const
{
    if (m_playsUri || !m_playlist || currentIndex() >= m_playlist->size())
        return 0;
    return qMax(0, m_playlist->mediaInfo(currentIndex()).duration());
}

int UlvoScriptedPlayCursor::reportedIndex() const
{
    // A single URI has no place in a playlist, hence -1, whereas currentIndex() gives 0 for it.
    return m_playsUri ? -1 : currentIndex();
}

int UlvoScriptedPlayCursor::repeatMode() const
{
    if (!m_playsUri && m_playlist)
        return m_playlist->repeat();
    return 1; // off: a single URI plays once
}

int UlvoScriptedPlayCursor::nextIndex(bool wrap) const
{
    const int count = size();
    if (count == 0)
        return -1;
    // With three items and the last one in play order current, this is 3: the result is then the
    // first in play order when wrapping, else -1.
    const int next = playPosition(currentIndex()) + 1;
    if (next < count)
        return indexAtPlayPosition(next);
    return wrap ? indexAtPlayPosition(0) : -1;
}

int UlvoScriptedPlayCursor::previousIndex(bool wrap) const
{
    const int count = size();
    if (count == 0)
        return -1;
    // The limit covers a current index past the end: position 5 of 3 items is taken as 3, so the
    // previous one is 2, the last.
    const int previous = qMin(playPosition(currentIndex()), count) - 1;
    if (previous >= 0)
        return indexAtPlayPosition(previous);
    return wrap ? indexAtPlayPosition(count - 1) : -1;
}

void UlvoScriptedPlayCursor::followCurrentItem()
{
    // At the start there is no item to follow; currentIndex() asks the playlist afresh.
    if (m_atStart)
        return;
    const int found = m_currentUuid.isEmpty() || !m_playlist
        ? -1
        : m_playlist->indexOfItem(m_currentUuid);
    // An item that moved is found by its uuid. If it is gone the old index is kept within the
    // list: index 4 with 3 items left becomes 2, and the item there becomes the one followed.
    const int index = found >= 0 ? found : qBound(0, m_index, qMax(0, size() - 1));
    const bool moved = index != m_index;
    m_index = index;
    m_currentUuid = current().uuid();
    // While a URI plays the index is still kept up to date, but without a signal.
    if (moved && !m_playsUri)
        emit currentIndexMoved(index);
}

void UlvoScriptedPlayCursor::forgetPlaylist()
{
    rewind();
    emit playlistDestroyed();
}

int UlvoScriptedPlayCursor::playPosition(int index) const
{
    const int position = m_playsUri || !m_playlist ? -1 : m_playlist->playPosition(index);
    // When the playlist gives no play position, the index itself stands in for it.
    return position >= 0 ? position : index;
}

int UlvoScriptedPlayCursor::indexAtPlayPosition(int position) const
{
    if (m_playsUri || !m_playlist)
        return position;
    return m_playlist->indexAtPlayPosition(position);
}
