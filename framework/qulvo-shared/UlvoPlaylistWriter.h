#pragma once

#include "UlvoStoredPlaylist.h"

#include <QHash>
#include <QSet>
#include <QString>

class UlvoMediaStore;

// The writer thread's side of the store of published playlists: it keeps the
// latest copy of every tracked playlist, so the store can be brought back in
// step whenever it falls behind. A write that fails (a full disk, a store
// locked or read-only) is tried again once a later write works and when the
// store shuts down; a store deleted or replaced while open is made again and
// given every playlist at once. Used on the writer thread only.
class UlvoPlaylistWriter
{
public:
    explicit UlvoPlaylistWriter(const QString& path);

    // Opens the store (again, when it went while open); false with a warning.
    bool ensureOpen(UlvoMediaStore& store);
    void save(UlvoMediaStore& store, const UlvoStoredPlaylist& playlist);
    void forget(UlvoMediaStore& store, const QString& id);
    // The last chance for writes that failed.
    void finish(UlvoMediaStore& store);

private:
    bool write(UlvoMediaStore& store, const UlvoStoredPlaylist& playlist);
    void retry(UlvoMediaStore& store);
    void rewriteAll(UlvoMediaStore& store);

    QString m_path;
    QHash<QString, UlvoStoredPlaylist> m_latest;
    QSet<QString> m_unsaved;
};
