/*
 * Takes a snapshot of a playlist in one of two forms, told apart by m_shared: shared item pointers
 * for a UlvoPlaylistBase, stored items for another kind. A change holds the header and the items
 * it brought, and apply() splices them into a whole copy. count() and itemAt() work with both
 * forms, while changedCount() and apply() use the shared items alone.
 */
#include "UlvoPlaylistCopy.h"

#include "UlvoGeneralSourcePlaylist.h"

#include <QUrl>

#include <algorithm>

UlvoPlaylistCopy::UlvoPlaylistCopy(const UlvoPlaylist& playlist)
{
    copyHeader(playlist);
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

// The items are read from the playlist as it is now, so `from` and `added` must describe its
// present state.
UlvoPlaylistCopy::UlvoPlaylistCopy(const UlvoPlaylistBase& playlist, int from, int removed,
                                   int added)
    : m_items(playlist.items(from, added))
    , m_shared(true)
    , m_change(true)
    , m_from(from)
    , m_removed(removed)
{
    copyHeader(playlist);
}

void UlvoPlaylistCopy::copyHeader(const UlvoPlaylist& playlist)
{
    m_playlist.publishedId = playlist.id();
    m_playlist.name = playlist.name();
    m_playlist.shuffled = playlist.isShuffled();
    m_playlist.repeat = playlist.repeat();
    if (auto* general = qobject_cast<const UlvoGeneralSourcePlaylist*>(&playlist))
        m_playlist.sourceUuid = general->sourceUuid();
}

QString UlvoPlaylistCopy::id() const
{
    return m_playlist.publishedId;
}

bool UlvoPlaylistCopy::isChange() const
{
    return m_change;
}

int UlvoPlaylistCopy::from() const
{
    return m_from;
}

int UlvoPlaylistCopy::removed() const
{
    return m_removed;
}

// With 10 items before, 3 removed and 5 brought, this gives 12.
int UlvoPlaylistCopy::changedCount(int countBefore) const
{
    return countBefore - m_removed + m_items.size();
}

void UlvoPlaylistCopy::apply(const UlvoPlaylistCopy& change)
{
    m_playlist = change.m_playlist;
    // Start and length are clamped to the items held. For 10 items and a change at 4 that removes
    // 3 and brings 5, items 4 to 6 go and the new ones take places 4 to 8.
    const int from = std::min(change.m_from, m_items.size());
    m_items.remove(from, std::min(change.m_removed, m_items.size() - from));
    // Opening the whole gap with null pointers moves the tail once; the copy below then fills each
    // of them.
    m_items.insert(from, change.m_items.size(), UlvoPlaylistItemPtr());
    std::copy(change.m_items.cbegin(), change.m_items.cend(), m_items.begin() + from);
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
    // The position must be from 0 to count() - 1; at() does not handle others.
    if (!m_shared)
        return m_playlist.items.at(position);
    const UlvoPlaylistItem& item = *m_items.at(position);
    return { item.url().toString(QUrl::FullyEncoded), item.title, item.duration, item.uuidText() };
}
