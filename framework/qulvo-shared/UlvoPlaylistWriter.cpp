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

void UlvoPlaylistWriter::save(UlvoMediaStore& store, const UlvoStoredPlaylist& playlist)
{
    m_latest.insert(playlist.publishedId, playlist);
    m_unsaved.insert(playlist.publishedId);
    if (ensureOpen(store) && write(store, playlist))
        retry(store);
}

void UlvoPlaylistWriter::forget(UlvoMediaStore& store, const QString& id)
{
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

bool UlvoPlaylistWriter::write(UlvoMediaStore& store, const UlvoStoredPlaylist& playlist)
{
    if (!store.savePublishedPlaylist(playlist)) {
        qWarning().noquote() << "UlvoShared: cannot store playlist" << playlist.publishedId
                             << "in" << m_path + QLatin1Char(':') << store.lastError();
        return false;
    }
    m_unsaved.remove(playlist.publishedId);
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
