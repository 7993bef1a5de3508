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
    if (store.isOpen() ? store.reopenIfReplaced(&reopened) : store.open(m_path)) {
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
    const bool asked = m_offered.contains(copy.id());
    m_offered.insert(copy.id(), copy);
    return !asked;
}

void UlvoPlaylistWriter::saveOffered(UlvoMediaStore& store, const QString& id)
{
    UlvoPlaylistCopy copy;
    {
        const QMutexLocker lock(&m_offeredLock);
        if (!m_offered.contains(id))
            return;
        copy = m_offered.take(id);
    }
    save(store, copy);
}

void UlvoPlaylistWriter::save(UlvoMediaStore& store, const UlvoPlaylistCopy& playlist)
{
    m_latest.insert(playlist.id(), playlist);
    m_unsaved.insert(playlist.id());
    if (ensureOpen(store) && write(store, playlist))
        retry(store);
}

void UlvoPlaylistWriter::forget(UlvoMediaStore& store, const QString& id)
{
    {
        const QMutexLocker lock(&m_offeredLock);
        m_offered.remove(id);
    }
    m_latest.remove(id);
    m_unsaved.remove(id);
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
        return false;
    }
    m_unsaved.remove(playlist.id());
    return true;
}

// Whatever stopped the earlier writes has gone once a write works again.
void UlvoPlaylistWriter::retry(UlvoMediaStore& store)
{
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
    m_unsaved = QSet<QString>(m_latest.keyBegin(), m_latest.keyEnd());
    retry(store);
    qWarning().noquote() << "UlvoShared: wrote" << m_latest.size() - m_unsaved.size() << "of"
                         << m_latest.size() << "published playlists to" << m_path << "again";
}
