/*
 * Keeps the latest copy of each playlist in memory and brings the database in line with it.
 * offer() collects copies and edits under a lock; saveOffered() takes them all at once, folds them
 * into m_latest, then writes the edits alone if the store is in step, or else the whole playlist.
 * An id stays in m_unsaved until a write of it succeeds, and a success sets off retry() for the
 * rest. A store that had to be reopened is first refilled from m_latest.
 */
#include "UlvoPlaylistWriter.h"

#include "UlvoMediaStore.h"

#include <QtDebug>

UlvoPlaylistWriter::UlvoPlaylistWriter(const QString& path)
    : m_path(path)
{
}

bool UlvoPlaylistWriter::ensureOpen(UlvoMediaStore& store)
{
    bool reopened = false;
    if (store.ensureOpen(m_path, UlvoMediaStore::Writer, &reopened)) {
        if (reopened)
            rewriteAll(store);
        return true;
    }
    qWarning().noquote() << "UlvoShared: cannot open the store of published playlists:"
                         << store.lastError();
    return false;
}

bool UlvoPlaylistWriter::offer(const UlvoPlaylistCopy& copy)
{
    const QMutexLocker lock(&m_offeredLock);
    QVector<UlvoPlaylistCopy>& offered = m_offered[copy.id()];
    // Read before the list is cleared, because the task asked for with the older copies is still
    // waiting and will take this one.
    const bool asked = !offered.isEmpty();
    // A whole copy already contains the earlier edits. Edit, edit, whole, edit leaves only the
    // whole copy and the last edit.
    if (!copy.isChange())
        offered.clear();
    offered.append(copy);
    return !asked;
}

void UlvoPlaylistWriter::saveOffered(UlvoMediaStore& store, const QString& id)
{
    QVector<UlvoPlaylistCopy> offered;
    {
        const QMutexLocker lock(&m_offeredLock);
        offered = m_offered.take(id);
    }
    // Edits alone go to a store that holds the copy they apply to.
    bool editsAlone = m_inStep.contains(id);
    for (const UlvoPlaylistCopy& copy : qAsConst(offered)) {
        editsAlone = editsAlone && copy.isChange();
        if (!copy.isChange())
            m_latest.insert(id, copy);
        else if (m_latest.contains(id))
            m_latest[id].apply(copy);
    }
    if (offered.isEmpty() || !m_latest.contains(id))
        return;
    // Marked before opening, so a store that cannot be opened leaves the playlist for a later
    // retry().
    m_unsaved.insert(id);
    m_rewroteAll = false;
    if (!ensureOpen(store)) {
        // The store has missed these edits, so later ones cannot be applied to it alone.
        m_inStep.remove(id);
        return;
    }
    // A store made again has just been given every playlist as it is now.
    if (m_rewroteAll || (editsAlone && writeEdits(store, offered))
        || write(store, m_latest.value(id)))
        retry(store);
}

bool UlvoPlaylistWriter::writeEdits(UlvoMediaStore& store, const QVector<UlvoPlaylistCopy>& edits)
{
    for (const UlvoPlaylistCopy& edit : edits) {
        const bool changed = store.changePublishedPlaylist(
            edit.header(), edit.from(), edit.removed(), edit.count(),
            [&edit](int at) { return edit.itemAt(at); });
        if (!changed) {
            qWarning().noquote() << "UlvoShared: cannot store an edit of playlist" << edit.id()
                                 << "in" << m_path + QLatin1Char(':') << store.lastError()
                                 << "- storing it whole";
            // Earlier edits of this run may already be in the store; the false result makes
            // saveOffered() write the playlist whole.
            m_inStep.remove(edit.id());
            return false;
        }
    }
    m_unsaved.remove(edits.first().id());
    return true;
}

void UlvoPlaylistWriter::forget(UlvoMediaStore& store, const QString& id)
{
    {
        const QMutexLocker lock(&m_offeredLock);
        m_offered.remove(id);
    }
    // Dropped before ensureOpen(), whose rewriteAll() would otherwise write the forgotten playlist
    // into a new store.
    m_latest.remove(id);
    m_unsaved.remove(id);
    m_inStep.remove(id);
    if (ensureOpen(store) && !store.removePublishedPlaylist(id))
        qWarning().noquote() << "UlvoShared: cannot forget playlist" << id << "in"
                             << m_path + QLatin1Char(':') << store.lastError();
}

void UlvoPlaylistWriter::finish(UlvoMediaStore& store)
{
    if (store.isOpen() && ensureOpen(store))
        retry(store);
}

bool UlvoPlaylistWriter::write(UlvoMediaStore& store, const UlvoPlaylistCopy& playlist)
{
    const bool saved = store.savePublishedPlaylist(
        playlist.header(), playlist.count(), [&playlist](int at) { return playlist.itemAt(at); });
    if (!saved) {
        qWarning().noquote() << "UlvoShared: cannot store playlist" << playlist.id() << "in"
                             << m_path + QLatin1Char(':') << store.lastError();
        m_inStep.remove(playlist.id());
        return false;
    }
    m_unsaved.remove(playlist.id());
    m_inStep.insert(playlist.id());
    return true;
}

// Whatever stopped the earlier writes has gone once a write works again.
void UlvoPlaylistWriter::retry(UlvoMediaStore& store)
{
    // A copy, since write() removes ids from m_unsaved during the loop.
    const QSet<QString> unsaved = m_unsaved;
    for (const QString& id : unsaved) {
        if (!write(store, m_latest.value(id)))
            return;
    }
}

// Otherwise only the playlists changed afterwards would be in the new store,
// and the next start would lose the others.
void UlvoPlaylistWriter::rewriteAll(UlvoMediaStore& store)
{
    m_rewroteAll = true;
    m_inStep.clear();
    // Every playlist counts as unsaved until retry() writes it, so the difference logged below is
    // the number written.
    m_unsaved = QSet<QString>(m_latest.keyBegin(), m_latest.keyEnd());
    retry(store);
    qWarning().noquote() << "UlvoShared: wrote" << m_latest.size() - m_unsaved.size() << "of"
                         << m_latest.size() << "published playlists to" << m_path << "again";
}
