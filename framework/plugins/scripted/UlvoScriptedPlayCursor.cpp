#include "UlvoScriptedPlayCursor.h"

#include "UlvoPlaylist.h"

UlvoScriptedPlayCursor::UlvoScriptedPlayCursor(QObject* parent)
    : QObject(parent)
    , m_playsUri(false)
    , m_index(0)
{
}

bool UlvoScriptedPlayCursor::setPlaylist(UlvoPlaylist* playlist)
{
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
    if (!m_playsUri)
        setCurrentIndex(0);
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
        setCurrentIndex(0);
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
    return m_playsUri ? 0 : m_index;
}

void UlvoScriptedPlayCursor::setCurrentIndex(int index)
{
    if (m_playsUri)
        return;
    m_index = qMax(0, index);
    m_currentUuid = current().uuid();
}

UlvoContent UlvoScriptedPlayCursor::current() const
{
    if (m_playsUri)
        return m_uri;
    if (!m_playlist || m_index >= m_playlist->size())
        return UlvoContent();
    const UlvoMediaInfo info = m_playlist->mediaInfo(m_index);
    return UlvoContent(info.uuid(), info.uri(), info.title());
}

int UlvoScriptedPlayCursor::currentDuration() const
{
    if (m_playsUri || !m_playlist || m_index >= m_playlist->size())
        return 0;
    return qMax(0, m_playlist->mediaInfo(m_index).duration());
}

int UlvoScriptedPlayCursor::reportedIndex() const
{
    return m_playsUri ? -1 : m_index;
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
    if (currentIndex() + 1 < count)
        return currentIndex() + 1;
    return wrap ? 0 : -1;
}

int UlvoScriptedPlayCursor::previousIndex(bool wrap) const
{
    const int count = size();
    if (count == 0)
        return -1;
    if (currentIndex() > 0)
        return qMin(currentIndex(), count) - 1;
    return wrap ? count - 1 : -1;
}

void UlvoScriptedPlayCursor::followCurrentItem()
{
    const int found = indexOfUuid(m_currentUuid);
    const int index = found >= 0 ? found : qBound(0, m_index, qMax(0, size() - 1));
    const bool moved = index != m_index;
    m_index = index;
    m_currentUuid = current().uuid();
    if (moved && !m_playsUri)
        emit currentIndexMoved(index);
}

void UlvoScriptedPlayCursor::forgetPlaylist()
{
    m_index = 0;
    m_currentUuid.clear();
    emit playlistDestroyed();
}

int UlvoScriptedPlayCursor::indexOfUuid(const QString& uuid) const
{
    if (uuid.isEmpty() || !m_playlist)
        return -1;
    for (int i = 0; i < m_playlist->size(); ++i) {
        if (m_playlist->mediaInfo(i).uuid() == uuid)
            return i;
    }
    return -1;
}
