#include "UlvoShared.h"

#include "UlvoPlaylistStore_p.h"

#include "UlvoPlaylist.h"
#include "UlvoRegistry.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QSet>

#include <memory>

class UlvoShared::Private
{
public:
    // A published playlist gets a stored copy, kept in step with its items;
    // an unpublished one loses it. Without a store (initTracking could not
    // open it) publishing goes on without persistence.
    void storePlaylist(UlvoPlaylist* playlist)
    {
        if (m_store)
            m_store->track(playlist);
    }
    void removeStoredPlaylist(const QString& id)
    {
        if (m_store)
            m_store->forget(id);
    }

    QPointer<UlvoRegistry> m_registry;
    QSet<QString> m_published;
    QMetaObject::Connection m_removedWatch;
    std::unique_ptr<UlvoPlaylistStore> m_store;
};

UlvoShared::UlvoShared(QObject* parent)
    : QObject(parent)
    , d(new Private)
{
}

UlvoShared::~UlvoShared()
{
    QObject::disconnect(d->m_removedWatch);
    // The store finishes its queued writes before it goes.
    d->m_store.reset();
    delete d;
}

UlvoShared* UlvoShared::instance()
{
    static QPointer<UlvoShared> shared;
    if (!shared)
        shared = new UlvoShared(QCoreApplication::instance());
    return shared.data();
}

bool UlvoShared::initTracking(UlvoRegistry* registry)
{
    if (!registry) {
        qWarning() << "UlvoShared: tracking refused: no registry";
        return false;
    }
    QObject::disconnect(d->m_removedWatch);
    d->m_registry = registry;
    // A published playlist withdrawn or destroyed by someone else is no longer
    // published: forget it, so its id can be published again.
    d->m_removedWatch = connect(registry, &UlvoRegistry::playlistRemoved, this,
                                [this](const QString& uuid) { d->m_published.remove(uuid); });
    qDebug() << "UlvoShared: tracking published playlists in" << registry;
    if (d->m_store)
        return true;
    auto store = std::make_unique<UlvoPlaylistStore>();
    QString why;
    if (!store->open(&why)) {
        qWarning().noquote() << "UlvoShared: published playlists will not be kept:" << why;
        return false;
    }
    d->m_store = std::move(store);
    // Stored playlists come back from the event loop, once read off this
    // thread, through the same publishing as new ones.
    d->m_store->restore(this, [this](UlvoPlaylist* playlist) {
        if (!publishPlaylist(playlist))
            delete playlist;
    });
    return true;
}

bool UlvoShared::publishPlaylist(UlvoPlaylist* playlist)
{
    if (!playlist) {
        qWarning() << "UlvoShared: refused to publish a null playlist";
        return false;
    }
    if (playlist->name().isEmpty()) {
        qWarning() << "UlvoShared: refused to publish playlist" << playlist->id()
                   << "- it has no name";
        return false;
    }
    if (d->m_published.contains(playlist->id())) {
        qWarning() << "UlvoShared: refused to publish playlist" << playlist->id()
                   << "- that id is already published";
        return false;
    }
    // Publishing before initTracking still reaches the process's registry
    // (and without a store, still publishes).
    if (!d->m_registry)
        initTracking(UlvoRegistry::instance());
    if (!d->m_registry)
        return false;
    // The registry refuses an id it already knows; the caller then keeps the
    // playlist.
    if (!d->m_registry->addPlaylist(playlist))
        return false;
    d->m_published.insert(playlist->id());
    d->storePlaylist(playlist);
    qDebug() << "UlvoShared: published playlist" << playlist->id() << playlist->name();
    return true;
}

bool UlvoShared::unPublishPlaylist(const QString& id)
{
    if (!d->m_published.contains(id)) {
        qWarning() << "UlvoShared: cannot unpublish" << id << "- not published";
        return false;
    }
    d->m_published.remove(id);
    d->removeStoredPlaylist(id);
    qDebug() << "UlvoShared: unpublished playlist" << id;
    return d->m_registry && d->m_registry->removePlaylist(id);
}

bool UlvoShared::isPublished(const QString& id) const
{
    return d->m_published.contains(id);
}
