#pragma once

#include "UlvoPlaylistItem.h"
#include "UlvoStoredPlaylist.h"

class UlvoPlaylist;

// What the store keeps of a published playlist at one moment, taken on the
// GUI thread and written on the writer's. A model-backed playlist's items are
// shared, not copied, so taking a copy of a long playlist costs next to
// nothing; they are turned into stored items one at a time as they are
// written. Another kind of playlist is read item by item into `playlist`.
class UlvoPlaylistCopy
{
public:
    UlvoPlaylistCopy() = default;
    explicit UlvoPlaylistCopy(const UlvoPlaylist& playlist);

    QString id() const;
    // Name, source, how it plays; items only for other kinds of playlists.
    const UlvoStoredPlaylist& header() const;
    int count() const;
    UlvoStoredPlaylist::Item itemAt(int position) const;

private:
    UlvoStoredPlaylist m_playlist;
    UlvoPlaylistItems m_items;
    bool m_shared = false;
};
