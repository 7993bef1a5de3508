#include "UlvoPlaylistStore.h"

#include "UlvoGeneralSourcePlaylist.h"
#include "UlvoPlaylistItem.h"

#include "UlvoMediaStore.h"
#include "UlvoStoreThread.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardItemModel>
#include <QUrl>
#include <QtDebug>

using WrittenPlaylists = QHash<QString, UlvoStoredPlaylist>;

namespace {

const char* const DefaultSource = "UlvoTrackerSource";

// A store deleted or replaced while open is made again and given every
// tracked playlist at once: otherwise only those changed afterwards would be
// kept, and the next start would lose the others.
void rewrite(UlvoMediaStore& store, const QString& path, const WrittenPlaylists& written)
{
    int stored = 0;
    for (const UlvoStoredPlaylist& playlist : written) {
        if (store.savePublishedPlaylist(playlist))
            ++stored;
        else
            qWarning().noquote() << "UlvoShared: cannot store playlist" << playlist.publishedId
                                 << "in" << path + QLatin1Char(':') << store.lastError();
    }
    qWarning().noquote() << "UlvoShared: wrote" << stored << "of" << written.size()
                         << "published playlists to" << path << "again";
}

bool ensureOpen(UlvoMediaStore& store, const QString& path, const WrittenPlaylists& written)
{
    bool reopened = false;
    if (store.isOpen() ? store.reopenIfReplaced(&reopened) : store.open(path)) {
        if (reopened)
            rewrite(store, path, written);
        return true;
    }
    qWarning().noquote() << "UlvoShared: cannot open the store of published playlists:"
                         << store.lastError();
    return false;
}

// A restored playlist is a general-source playlist over a standard model of
// its own, like one the GUI makes empty, so it can be appended to again.
UlvoPlaylist* rebuild(const UlvoStoredPlaylist& stored)
{
    const QString source = stored.sourceUuid.isEmpty() ? QString::fromLatin1(DefaultSource)
                                                       : stored.sourceUuid;
    auto* playlist = new UlvoGeneralSourcePlaylist(stored.publishedId, stored.name, source);
    auto* model = new QStandardItemModel(playlist);
    for (const UlvoStoredPlaylist::Item& item : stored.items) {
        auto* id = new QStandardItem(QStringLiteral("0"));
        id->setData(item.uuid, UlvoPlaylistItemUuidRole);
        model->appendRow({ id, new QStandardItem(item.title), new QStandardItem(item.uri),
                           new QStandardItem(QString::number(item.duration)) });
    }
    playlist->setUnderlyingModel(model);
    return playlist;
}

} // namespace

UlvoPlaylistStore::UlvoPlaylistStore(QObject* parent)
    : QObject(parent)
{
}

UlvoPlaylistStore::~UlvoPlaylistStore()
{
    for (const QMetaObject::Connection& watch : qAsConst(m_watches))
        disconnect(watch);
    // A store that went after the last change still gets the playlists.
    if (m_writer) {
        const QString path = m_path;
        const std::shared_ptr<WrittenPlaylists> written = m_written;
        m_writer->post([path, written](UlvoMediaStore& store) {
            if (store.isOpen())
                ensureOpen(store, path, *written);
        });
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
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isWritable()) {
        *why = QStringLiteral("the folder %1 cannot be written").arg(folder);
        return false;
    }
    if (file.exists() && (!file.isFile() || !file.isReadable() || !file.isWritable())) {
        *why = QStringLiteral("%1 cannot be read and written").arg(m_path);
        return false;
    }
    m_writer = std::make_unique<UlvoStoreThread>();
    m_written = std::make_shared<WrittenPlaylists>();
    const QString path = m_path;
    const std::shared_ptr<WrittenPlaylists> written = m_written;
    m_writer->post([path, written](UlvoMediaStore& store) { ensureOpen(store, path, *written); });
    return true;
}

void UlvoPlaylistStore::restore(QObject* context, std::function<void(UlvoPlaylist*)> announce)
{
    const QString path = m_path;
    const std::shared_ptr<WrittenPlaylists> written = m_written;
    m_writer->post([path, written, context, announce](UlvoMediaStore& store) {
        if (!ensureOpen(store, path, *written))
            return;
        bool ok = false;
        const QVector<UlvoStoredPlaylist> stored = store.publishedPlaylists(&ok);
        if (!ok) {
            qWarning().noquote() << "UlvoShared: cannot read the published playlists in"
                                 << path + QLatin1Char(':') << store.lastError();
            return;
        }
        QMetaObject::invokeMethod(context, [stored, announce] {
            for (const UlvoStoredPlaylist& playlist : stored)
                announce(rebuild(playlist));
        }, Qt::QueuedConnection);
    });
}

void UlvoPlaylistStore::track(UlvoPlaylist* playlist)
{
    const QString id = playlist->id();
    disconnect(m_watches.take(id));
    QPointer<UlvoPlaylist> guarded(playlist);
    m_watches.insert(id, connect(playlist, &UlvoPlaylist::contentsChanged, this, [this, guarded] {
        if (guarded)
            save(guarded);
    }));
    save(playlist);
}

void UlvoPlaylistStore::forget(const QString& id)
{
    disconnect(m_watches.take(id));
    const QString path = m_path;
    const std::shared_ptr<WrittenPlaylists> written = m_written;
    m_writer->post([path, written, id](UlvoMediaStore& store) {
        written->remove(id);
        if (ensureOpen(store, path, *written) && !store.removePublishedPlaylist(id))
            qWarning().noquote() << "UlvoShared: cannot forget playlist" << id << "in"
                                 << path + QLatin1Char(':') << store.lastError();
    });
}

void UlvoPlaylistStore::save(UlvoPlaylist* playlist)
{
    // The snapshot is taken here, on the GUI thread, so the writer never
    // touches the playlist.
    UlvoStoredPlaylist stored;
    stored.publishedId = playlist->id();
    stored.name = playlist->name();
    if (auto* general = qobject_cast<UlvoGeneralSourcePlaylist*>(playlist))
        stored.sourceUuid = general->sourceUuid();
    for (int i = 0; i < playlist->size(); ++i) {
        const UlvoMediaInfo info = playlist->mediaInfo(i);
        stored.items.append({ info.uri().toString(QUrl::FullyEncoded), info.title(),
                              info.duration(), info.uuid() });
    }
    const QString path = m_path;
    const std::shared_ptr<WrittenPlaylists> written = m_written;
    m_writer->post([path, written, stored](UlvoMediaStore& store) {
        written->insert(stored.publishedId, stored);
        if (ensureOpen(store, path, *written) && !store.savePublishedPlaylist(stored))
            qWarning().noquote() << "UlvoShared: cannot store playlist" << stored.publishedId
                                 << "in" << path + QLatin1Char(':') << store.lastError();
    });
}
