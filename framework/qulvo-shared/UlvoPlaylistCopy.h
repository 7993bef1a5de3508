#pragma once

#include "UlvoPlaylistItem.h"
#include "UlvoStoredPlaylist.h"

class UlvoPlaylist;
class UlvoPlaylistBase;

// What the store keeps of a published playlist, taken on the GUI thread and
// written on the writer's: the whole playlist, or one (coalesced) change of
// a model-backed playlist's items, which the writer applies to the whole copy
// it keeps, so that an edit of a long playlist costs the GUI thread only the
// items it brought. A model-backed playlist's items are shared, not copied,
// and turned into stored items one at a time as they are written; another
// kind of playlist is read item by item into its stored form.
class UlvoPlaylistCopy
{
public:
    UlvoPlaylistCopy() = default;
    // The whole playlist.
    explicit UlvoPlaylistCopy(const UlvoPlaylist& playlist);
    // How it plays and, from `from` on, `removed` items replaced by the
    // playlist's `added` items there now.
    UlvoPlaylistCopy(const UlvoPlaylistBase& playlist, int from, int removed, int added);

    QString id() const;
    bool isChange() const;
    // Of a change: where it starts and how many items it removed there.
    int from() const;
    int removed() const;
    // The item count the change leaves.
    int changedCount(int countBefore) const;
    // Brings this whole copy up to `change`.
    void apply(const UlvoPlaylistCopy& change);

    // Name, source, how it plays; items only for other kinds of playlists.
    const UlvoStoredPlaylist& header() const;
    // The items: all of them, or those a change brought.
    int count() const;
    UlvoStoredPlaylist::Item itemAt(int position) const;

private:
    void copyHeader(const UlvoPlaylist& playlist);

    UlvoStoredPlaylist m_playlist;
    UlvoPlaylistItems m_items;
    bool m_shared = false;
    bool m_change = false;
    int m_from = 0;
    int m_removed = 0;
};
