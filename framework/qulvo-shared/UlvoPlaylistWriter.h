#pragma once

#include "UlvoPlaylistCopy.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>

class UlvoMediaStore;

// The writer thread's side of the store of published playlists: it keeps the
// latest copy of every tracked playlist, so the store can be brought back in
// step whenever it falls behind. A write that fails (a full disk, a store
// locked or read-only) is tried again once a later write works and when the
// store shuts down; a store deleted or replaced while open is made again and
// given every playlist at once. An edit of a playlist the store holds as the
// writer last wrote it is written as the edit; anything else, whole. Used on
// the writer thread only, but for offer(), which the GUI thread calls.
class UlvoPlaylistWriter
{
public:
    explicit UlvoPlaylistWriter(const QString& path);

    // Opens the store (again, when it went while open); false with a warning.
    bool ensureOpen(UlvoMediaStore& store);
    // GUI thread: hands over the playlist's latest copy or change. True when
    // the writer has to be asked to write it (saveOffered); false when a
    // write of that playlist is already asked for, which then takes this one
    // too, so a quick run of edits costs one write.
    bool offer(const UlvoPlaylistCopy& copy);
    void saveOffered(UlvoMediaStore& store, const QString& id);
    void forget(UlvoMediaStore& store, const QString& id);
    // The last chance for writes that failed.
    void finish(UlvoMediaStore& store);

private:
    bool writeEdits(UlvoMediaStore& store, const QVector<UlvoPlaylistCopy>& edits);
    bool write(UlvoMediaStore& store, const UlvoPlaylistCopy& playlist);
    void retry(UlvoMediaStore& store);
    void rewriteAll(UlvoMediaStore& store);

    QString m_path;
    QHash<QString, UlvoPlaylistCopy> m_latest;
    QSet<QString> m_unsaved;
    // Playlists the store holds as m_latest held them at their last write.
    QSet<QString> m_inStep;
    bool m_rewroteAll = false;
    QMutex m_offeredLock;
    QHash<QString, QVector<UlvoPlaylistCopy>> m_offered;
};
