#include "UlvoGstPlayQueue.h"

#include "UlvoPlaylist.h"

UlvoGstPlayQueue::UlvoGstPlayQueue(QObject* parent)
    : QObject(parent)
    , m_playlistMode(false)
    , m_playlistIndex(0)
    , m_detached(false)
    , m_uriIndex(0)
{
}

bool UlvoGstPlayQueue::setPlaylist(UlvoPlaylist* playlist, bool activate)
{
    if (playlist == m_playlist.data())
        return false;
    if (m_playlist)
        disconnect(m_playlist, nullptr, this, nullptr);
    m_playlist = playlist;
    m_playlistIndex = 0;
    m_playlistItem = UlvoContent();
    m_detached = false;
    m_playlistMode = playlist != nullptr && (activate || m_playlistMode);
    if (playlist) {
        connect(playlist, &UlvoPlaylist::contentsChanged,
                this, &UlvoGstPlayQueue::playlistContentsChanged);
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
    return m_playlistMode ? m_playlistIndex : m_uriIndex;
}

void UlvoGstPlayQueue::setCurrentIndex(int index)
{
    if (!m_playlistMode) {
        m_uriIndex = index;
        return;
    }
    m_playlistIndex = index;
    m_playlistItem = itemAt(index);
    m_detached = false;
}

UlvoContent UlvoGstPlayQueue::current() const
{
    if (!m_playlistMode)
        return m_uris.value(m_uriIndex);
    if (m_detached || !m_playlistItem.isValid())
        return m_playlistItem;
    return itemAt(m_playlistIndex);
}

int UlvoGstPlayQueue::reportedIndex() const
{
    if (!m_playlistMode || m_detached)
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
    const bool detached = m_playlistMode && m_detached;
    const int next = detached ? currentIndex() : currentIndex() + 1;
    if (next < count)
        return next;
    return wrap ? 0 : -1;
}

int UlvoGstPlayQueue::previousIndex(bool wrap) const
{
    const int count = size();
    if (count == 0)
        return -1;
    const int previous = qMin(currentIndex(), count) - 1;
    if (previous >= 0)
        return previous;
    return wrap ? count - 1 : -1;
}

// The slot `index` after `removed` items at `from` were replaced by `added`:
// a slot inside the removed range falls to the first item now at `from`.
int UlvoGstPlayQueue::shiftedIndex(int index, uint from, uint removed, uint added)
{
    const int start = int(from);
    if (index < start)
        return index;
    if (index >= start + int(removed))
        return index + int(added) - int(removed);
    return start;
}

void UlvoGstPlayQueue::playlistContentsChanged(uint from, uint removed, uint added)
{
    const int count = size();
    const QString uuid = m_playlistItem.uuid();
    const int shifted = shiftedIndex(m_playlistIndex, from, removed, added);
    int index = qBound(0, shifted, qMax(0, count - 1));
    if (!uuid.isEmpty()) {
        const int found = indexOfUuid(uuid);
        m_detached = found < 0;
        index = m_detached ? qMin(shifted, count) : found;
    }
    const bool moved = index != m_playlistIndex;
    m_playlistIndex = index;
    if (moved && !m_detached && m_playlistMode)
        emit currentIndexMoved(index);
}

void UlvoGstPlayQueue::forgetPlaylist()
{
    m_playlistMode = false;
    m_playlistIndex = 0;
    m_detached = false;
    emit playlistDestroyed();
}

UlvoContent UlvoGstPlayQueue::itemAt(int index) const
{
    if (!m_playlist || index < 0 || index >= m_playlist->size())
        return UlvoContent();
    const UlvoMediaInfo info = m_playlist->mediaInfo(index);
    return UlvoContent(info.uuid(), info.uri(), info.title());
}

int UlvoGstPlayQueue::indexOfUuid(const QString& uuid) const
{
    const int count = m_playlist ? m_playlist->size() : 0;
    for (int i = 0; i < count; ++i) {
        if (m_playlist->mediaInfo(i).uuid() == uuid)
            return i;
    }
    return -1;
}
