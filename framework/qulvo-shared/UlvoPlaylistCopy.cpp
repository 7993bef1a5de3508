#include "UlvoPlaylistCopy.h"

#include "UlvoGeneralSourcePlaylist.h"

#include <QUrl>

UlvoPlaylistCopy::UlvoPlaylistCopy(const UlvoPlaylist& playlist)
{
    m_playlist.publishedId = playlist.id();
    m_playlist.name = playlist.name();
    m_playlist.shuffled = playlist.isShuffled();
    m_playlist.repeat = playlist.repeat();
    if (auto* general = qobject_cast<const UlvoGeneralSourcePlaylist*>(&playlist))
        m_playlist.sourceUuid = general->sourceUuid();
    if (auto* base = qobject_cast<const UlvoPlaylistBase*>(&playlist)) {
        m_items = base->items();
        m_shared = true;
        return;
    }
    for (int i = 0; i < playlist.size(); ++i) {
        const UlvoMediaInfo info = playlist.mediaInfo(i);
        m_playlist.items.append({ info.uri().toString(QUrl::FullyEncoded), info.title(),
                                  info.duration(), info.uuid() });
    }
}

QString UlvoPlaylistCopy::id() const
{
    return m_playlist.publishedId;
}

const UlvoStoredPlaylist& UlvoPlaylistCopy::header() const
{
    return m_playlist;
}

int UlvoPlaylistCopy::count() const
{
    return m_shared ? m_items.size() : m_playlist.items.size();
}

UlvoStoredPlaylist::Item UlvoPlaylistCopy::itemAt(int position) const
{
    if (!m_shared)
        return m_playlist.items.at(position);
    const UlvoPlaylistItem& item = *m_items.at(position);
    return { item.url().toString(QUrl::FullyEncoded), item.title, item.duration,
             item.uuidText() };
}
