/*
 * Saves each tracked playlist to a database by watching its change signals and posting the writes
 * to a writer thread. open() has to succeed first, since restore(), track() and forget() post to
 * the thread it starts. A change goes through saveChange() to save(), which offers a copy to the
 * shared UlvoPlaylistWriter and posts a task only when none is waiting for that id. m_counts
 * predicts the item count of the writer's copy and so decides between sending an edit and sending
 * the whole playlist. Restored playlists go the other way: read on the writer thread, built on the
 * context's thread.
 */
#include "UlvoPlaylistStore_p.h"

#include "UlvoPlaylistWriter.h"

#include "UlvoGeneralSourcePlaylist.h"
#include "UlvoPlaylistCopy.h"
#include "UlvoPlaylistItem.h"
#include "UlvoTrackerModel.h"

#include "UlvoMediaStore.h"
#include "UlvoStoreThread.h"

#include <QFileInfo>
#include <QPointer>
#include <QStandardItemModel>
#include <QUrl>
#include <QtDebug>

namespace {

const char* const DefaultSource = "UlvoTrackerSource";

// A restored playlist is a general-source playlist over a standard model of
// its own, like one the GUI makes empty, so it can be appended to again.
UlvoPlaylist* rebuild(const UlvoStoredPlaylist& stored)
{
    const QString source = stored.sourceUuid.isEmpty() ? QString::fromLatin1(DefaultSource)
                                                       : stored.sourceUuid;
    // Made without a parent, so whoever receives it through restore() has to own or delete it.
    auto* playlist = new UlvoGeneralSourcePlaylist(stored.publishedId, stored.name, source);
    auto* model = new QStandardItemModel(playlist);
    for (const UlvoStoredPlaylist::Item& item : stored.items) {
        QVector<QStandardItem*> row(UlvoTrackerModel::SharedColumnCount);
        row[UlvoTrackerModel::IdColumn] = new QStandardItem(QStringLiteral("0"));
        row[UlvoTrackerModel::IdColumn]->setData(item.uuid, UlvoPlaylistItemUuidRole);
        row[UlvoTrackerModel::TextColumn] = new QStandardItem(item.title);
        row[UlvoTrackerModel::UrlColumn] = new QStandardItem(item.uri);
        // Stored as text, because the playlist reads the duration cell as a string and converts it
        // back to a number.
        row[UlvoTrackerModel::DurationColumn] = new QStandardItem(QString::number(item.duration));
        model->appendRow(row.toList());
    }
    // Set once the rows are in, so the playlist reads them in one pass and not through a signal
    // for each row.
    playlist->setUnderlyingModel(model);
    // Only the fact of being shuffled is restored; shuffle() draws new random keys, so the play
    // order may differ from the earlier one.
    if (stored.shuffled)
        playlist->shuffle();
    playlist->setRepeat(stored.repeat);
    return playlist;
}

} // namespace

UlvoPlaylistStore::UlvoPlaylistStore(QObject* parent)
    : QObject(parent)
{
}

UlvoPlaylistStore::~UlvoPlaylistStore()
{
    // Cut first, so no change signal can start another save during the shutdown.
    for (const QVector<QMetaObject::Connection>& watches : qAsConst(m_watches))
        disconnectAll(watches);
    // Writes that failed, and a store that went after the last change, get
    // their last chance after the queued writes.
    if (m_writer) {
        const std::shared_ptr<UlvoPlaylistWriter> writer = m_playlists;
        m_writer->post([writer](UlvoMediaStore& store) { writer->finish(store); });
    }
    m_writer.reset();
}

QString UlvoPlaylistStore::path() const
{
    return m_path;
}

bool UlvoPlaylistStore::open(QString* why)
{
    m_path = UlvoMediaStore::defaultPath();
    const QFileInfo file(m_path);
    const QString folder = file.absolutePath();
    // A database file that does not exist yet passes, as long as its folder can be made and
    // written; the later check is for a file already there.
    if (!UlvoMediaStore::makeFolder(folder) || !QFileInfo(folder).isWritable()) {
        *why = QStringLiteral("the folder %1 cannot be written").arg(folder);
        return false;
    }
    if (file.exists() && (!file.isFile() || !file.isReadable() || !file.isWritable())) {
        *why = QStringLiteral("%1 cannot be read and written").arg(m_path);
        return false;
    }
    m_writer = std::make_unique<UlvoStoreThread>();
    m_playlists = std::make_shared<UlvoPlaylistWriter>(m_path);
    const std::shared_ptr<UlvoPlaylistWriter> writer = m_playlists;
    // The database is opened on the writer thread, so a failure there ends in a warning and does
    // not alter the result of open().
    m_writer->post([writer](UlvoMediaStore& store) { writer->ensureOpen(store); });
    return true;
}

void UlvoPlaylistStore::restore(QObject* context, std::function<void(UlvoPlaylist*)> announce)
{
    const QString path = m_path;
    const std::shared_ptr<UlvoPlaylistWriter> writer = m_playlists;
    m_writer->post([path, writer, context, announce](UlvoMediaStore& store) {
        if (!writer->ensureOpen(store))
            return;
        bool ok = false;
        const QVector<UlvoStoredPlaylist> stored = store.publishedPlaylists(&ok);
        if (!ok) {
            qWarning().noquote() << "UlvoShared: cannot read the published playlists in"
                                 << path + QLatin1Char(':') << store.lastError();
            return;
        }
        // Playlists are QObjects and belong to the thread that builds them, so only the plain
        // stored data crosses over from the writer thread.
        QMetaObject::invokeMethod(
            context,
            [stored, announce] {
                for (const UlvoStoredPlaylist& playlist : stored)
                    announce(rebuild(playlist));
            },
            Qt::QueuedConnection);
    });
}

void UlvoPlaylistStore::track(UlvoPlaylist* playlist)
{
    const QString id = playlist->id();
    // Tracking an id again replaces its old connections, or each change would be saved twice.
    disconnectAll(m_watches.take(id));
    QPointer<UlvoPlaylist> guarded(playlist);
    m_watches.insert(id,
                     {
                         connect(playlist, &UlvoPlaylist::contentsChanged, this,
                                 [this, guarded](uint from, uint removed, uint added) {
                                     if (guarded)
                                         saveChange(guarded, int(from), int(removed), int(added));
                                 }),
                         connect(playlist, &UlvoPlaylist::playModeChanged, this,
                                 [this, guarded] {
                                     if (guarded)
                                         saveChange(guarded, 0, 0, 0);
                                 }),
                     });
    save(UlvoPlaylistCopy(*playlist));
}

void UlvoPlaylistStore::forget(const QString& id)
{
    disconnectAll(m_watches.take(id));
    m_counts.remove(id);
    const std::shared_ptr<UlvoPlaylistWriter> writer = m_playlists;
    m_writer->post([writer, id](UlvoMediaStore& store) { writer->forget(store, id); });
}

// The change alone when it takes the writer's copy to what the playlist
// holds now; the whole playlist when it would not (a change the full copy
// already holds, as a restored playlist's first one; an edit by another
// receiver of the same signal).
void UlvoPlaylistStore::saveChange(UlvoPlaylist* playlist, int from, int removed, int added)
{
    auto* base = qobject_cast<UlvoPlaylistBase*>(playlist);
    const auto known = m_counts.constFind(playlist->id());
    // With 10 items known, an edit that removes 2 and adds 3 fits only a playlist of 11. A
    // restored playlist of 3 items was already saved whole by track(), so its first signal, 3
    // added at 0, predicts 6 and is stored whole.
    if (!base || known == m_counts.constEnd()
        || known.value() - removed + added != playlist->size()) {
        save(UlvoPlaylistCopy(*playlist));
        return;
    }
    save(UlvoPlaylistCopy(*base, from, removed, added));
}

void UlvoPlaylistStore::save(const UlvoPlaylistCopy& copy)
{
    // Taken on the GUI thread, so the writer never touches the playlist.
    const QString id = copy.id();
    // Updated even when no task is posted below, because the write already waiting will take this
    // copy too.
    m_counts.insert(id, copy.isChange() ? copy.changedCount(m_counts.value(id)) : copy.count());
    const std::shared_ptr<UlvoPlaylistWriter> writer = m_playlists;
    if (!writer->offer(copy))
        return;
    m_writer->post([writer, id](UlvoMediaStore& store) { writer->saveOffered(store, id); });
}

void UlvoPlaylistStore::disconnectAll(const QVector<QMetaObject::Connection>& connections)
{
    for (const QMetaObject::Connection& connection : connections)
        disconnect(connection);
}
