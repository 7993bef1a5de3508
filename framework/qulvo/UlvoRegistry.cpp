#include "UlvoRegistry.h"

#include "UlvoPlaylist.h"
#include "UlvoPluginInterface.h"
#include "UlvoPluginPath.h"
#include "UlvoPluginPreloader.h"
#include "UlvoRenderer.h"
#include "UlvoSource.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPluginLoader>
#include <QPointer>

#include <memory>

namespace {

enum Kind { RendererKind, SourceKind, PlaylistKind, KindCount };

const char* kindName(Kind kind)
{
    switch (kind) {
    case RendererKind:
        return "renderer";
    case SourceKind:
        return "source";
    case PlaylistKind:
        return "playlist";
    case KindCount:
        break;
    }
    return "object";
}

// One announced object. `object` is raw so that the entry can still be found
// from its destroyed() signal, when every QPointer to it is already null.
struct Entry
{
    QObject* object = nullptr;
    QString uuid;
    QString name;
    UlvoPluginInterface* owner = nullptr;
    QMetaObject::Connection watch;
};

// A loaded library. `objects` holds everything it ever announced, withdrawn
// ones included: each must be gone before the library's code is unmapped.
struct Plugin
{
    QString path;
    QPluginLoader* loader = nullptr;
    UlvoPluginInterface* iface = nullptr;
    QList<QPointer<QObject>> objects;
    bool reportedLoaded = false;
};

int indexOfPlugin(const QList<Plugin>& plugins, const QString& path)
{
    for (int i = 0; i < plugins.size(); ++i) {
        if (plugins.at(i).path == path)
            return i;
    }
    return -1;
}

int indexOfPlugin(const QList<Plugin>& plugins, const UlvoPluginInterface* iface)
{
    for (int i = 0; i < plugins.size(); ++i) {
        if (plugins.at(i).iface == iface)
            return i;
    }
    return -1;
}

} // namespace

class UlvoRegistry::Private
{
public:
    explicit Private(UlvoRegistry* registry)
        : q(registry)
    {
    }

    int indexOf(Kind kind, const QString& uuid) const;
    QObject* find(Kind kind, const QString& uuid) const;
    template <class T> QList<T*> all(Kind kind) const;
    QString currentName(Kind kind, QObject* object) const;

    bool announce(Kind kind, QObject* object, const QString& uuid, const QString& name,
                  UlvoPluginInterface* owner);
    QObject* withdraw(Kind kind, const QString& uuid);
    bool withdrawAndDelete(Kind kind, const QString& uuid);
    void dropDestroyed(Kind kind, QObject* object);
    void withdrawOwnedBy(const UlvoPluginInterface* owner);
    void emitAdded(Kind kind, const QString& uuid, const QString& name);
    void emitRemoved(Kind kind, const QString& uuid, const QString& name);

    bool loadPlugin(const QString& path);
    void beginUnload(const QString& path, bool callUnload);
    void finishUnload(const QString& path);
    void startDefaultPlugins();
    void defaultPluginPreloaded(const QString& path, bool prepared);
    void loadReadyDefaultPlugins();

    UlvoRegistry* q;
    // The default plug-ins, loading and preparing since the registry was
    // made, until they are loaded here.
    std::unique_ptr<UlvoPluginPreloader> preloader;
    // The default plug-ins not yet loaded, and those of them that are
    // preloaded (true: prepared itself, so its load is quick).
    QStringList defaultPlugins;
    QMap<QString, bool> preloadedDefaults;
    bool eventLoopTurned = false;
    bool defaultsHeld = false;
    bool slowDefaultsReleased = false;
    bool defaultsDone = false;
    QList<Entry> lists[KindCount];
    QList<Plugin> loaded;
    // Withdrawn, waiting for the event-loop turn that deletes their objects
    // and unmaps their code.
    QList<Plugin> unloading;
};

int UlvoRegistry::Private::indexOf(Kind kind, const QString& uuid) const
{
    const QList<Entry>& list = lists[kind];
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).uuid == uuid)
            return i;
    }
    return -1;
}

QObject* UlvoRegistry::Private::find(Kind kind, const QString& uuid) const
{
    const int i = indexOf(kind, uuid);
    return i < 0 ? nullptr : lists[kind].at(i).object;
}

template <class T> QList<T*> UlvoRegistry::Private::all(Kind kind) const
{
    QList<T*> out;
    for (const Entry& entry : lists[kind])
        out << static_cast<T*>(entry.object);
    return out;
}

QString UlvoRegistry::Private::currentName(Kind kind, QObject* object) const
{
    switch (kind) {
    case RendererKind:
        return static_cast<UlvoRenderer*>(object)->name();
    case SourceKind:
        return static_cast<UlvoSource*>(object)->name();
    case PlaylistKind:
        return static_cast<UlvoPlaylist*>(object)->name();
    case KindCount:
        break;
    }
    return QString();
}

bool UlvoRegistry::Private::announce(Kind kind, QObject* object, const QString& uuid,
                                     const QString& name, UlvoPluginInterface* owner)
{
    if (!object || uuid.isEmpty()) {
        qWarning() << "UlvoRegistry: refused a" << kindName(kind) << "without object or uuid";
        return false;
    }
    if (indexOf(kind, uuid) >= 0) {
        qWarning() << "UlvoRegistry: refused" << kindName(kind) << uuid
                   << "- that uuid is already announced";
        return false;
    }
    if (indexOfPlugin(unloading, owner) >= 0) {
        qWarning() << "UlvoRegistry: refused" << kindName(kind) << uuid
                   << "- its plug-in is being unloaded";
        return false;
    }
    object->setParent(q);
    Entry entry;
    entry.object = object;
    entry.uuid = uuid;
    entry.name = name;
    entry.owner = owner;
    entry.watch = QObject::connect(object, &QObject::destroyed, q,
                                   [this, kind, object]() { dropDestroyed(kind, object); });
    const int plugin = indexOfPlugin(loaded, owner);
    if (owner && plugin >= 0)
        loaded[plugin].objects << object;
    lists[kind].append(entry);
    qDebug() << "UlvoRegistry: announced" << kindName(kind) << uuid << name;
    emitAdded(kind, uuid, name);
    return true;
}

QObject* UlvoRegistry::Private::withdraw(Kind kind, const QString& uuid)
{
    const int i = indexOf(kind, uuid);
    if (i < 0) {
        qWarning() << "UlvoRegistry: no" << kindName(kind) << uuid << "to withdraw";
        return nullptr;
    }
    const Entry entry = lists[kind].takeAt(i);
    QObject::disconnect(entry.watch);
    const QString name = currentName(kind, entry.object);
    qDebug() << "UlvoRegistry: withdrew" << kindName(kind) << uuid << name;
    emitRemoved(kind, uuid, name);
    return entry.object;
}

bool UlvoRegistry::Private::withdrawAndDelete(Kind kind, const QString& uuid)
{
    QObject* object = withdraw(kind, uuid);
    // Later, not now: the withdrawal may come from inside one of the object's
    // own signals, and the Removed slots may still look at it.
    if (object)
        object->deleteLater();
    return object != nullptr;
}

void UlvoRegistry::Private::dropDestroyed(Kind kind, QObject* object)
{
    QList<Entry>& list = lists[kind];
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).object != object)
            continue;
        const Entry entry = list.takeAt(i);
        qWarning() << "UlvoRegistry:" << kindName(kind) << entry.uuid
                   << "was destroyed while announced; withdrawn";
        emitRemoved(kind, entry.uuid, entry.name);
        return;
    }
}

void UlvoRegistry::Private::withdrawOwnedBy(const UlvoPluginInterface* owner)
{
    for (int kind = 0; kind < KindCount; ++kind) {
        // Uuids first: the Removed slots may add or withdraw objects meanwhile.
        QStringList uuids;
        for (const Entry& entry : lists[kind]) {
            if (entry.owner == owner)
                uuids << entry.uuid;
        }
        for (const QString& uuid : uuids) {
            if (indexOf(Kind(kind), uuid) >= 0)
                withdrawAndDelete(Kind(kind), uuid);
        }
    }
}

void UlvoRegistry::Private::emitAdded(Kind kind, const QString& uuid, const QString& name)
{
    switch (kind) {
    case RendererKind:
        emit q->rendererAdded(uuid, name);
        break;
    case SourceKind:
        emit q->sourceAdded(uuid, name);
        break;
    case PlaylistKind:
        emit q->playlistAdded(uuid, name);
        break;
    case KindCount:
        break;
    }
}

void UlvoRegistry::Private::emitRemoved(Kind kind, const QString& uuid, const QString& name)
{
    switch (kind) {
    case RendererKind:
        emit q->rendererRemoved(uuid, name);
        break;
    case SourceKind:
        emit q->sourceRemoved(uuid, name);
        break;
    case PlaylistKind:
        emit q->playlistRemoved(uuid, name);
        break;
    case KindCount:
        break;
    }
}

bool UlvoRegistry::Private::loadPlugin(const QString& path)
{
    if (indexOfPlugin(loaded, path) >= 0)
        return true;
    // Only what the registry found itself: no caller can make the process
    // load a library from a path of its choosing.
    if (!UlvoPluginPath::plugins(UlvoPluginPath::folders()).contains(path)) {
        qWarning() << "UlvoRegistry: refused to load" << path
                   << "- not a plug-in on the plug-in path";
        return false;
    }
    // Checked before the library is mapped: code built against another
    // interface must not even run its static initialisers here.
    const QString version = UlvoPluginPath::interfaceVersion(path);
    if (version != QLatin1String(ULVO_PLUGIN_INTERFACE_VERSION)) {
        qWarning() << "UlvoRegistry: refused to load" << path
                   << "- it was built for plug-in interface" << version << "and this framework has"
                   << QStringLiteral(ULVO_PLUGIN_INTERFACE_VERSION);
        return false;
    }
    if (indexOfPlugin(unloading, path) >= 0)
        finishUnload(path);

    QPluginLoader* loader = preloader ? preloader->take(path) : nullptr;
    if (loader)
        loader->setParent(q);
    else
        loader = new QPluginLoader(path, q);
    // Every symbol resolved now, so a plug-in with a missing dependency fails
    // here rather than at a call; and without Qt's default PreventUnloadHint,
    // so that unloading unmaps the library.
    loader->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!loader->load()) {
        qWarning() << "UlvoRegistry: cannot load plug-in" << path << ":" << loader->errorString();
        delete loader;
        return false;
    }
    auto* iface = qobject_cast<UlvoPluginInterface*>(loader->instance());
    if (!iface) {
        qWarning() << "UlvoRegistry: cannot load plug-in" << path << ": it does not implement"
                   << UlvoPluginInterface_iid;
        loader->unload();
        delete loader;
        return false;
    }
    Plugin plugin;
    plugin.path = path;
    plugin.loader = loader;
    plugin.iface = iface;
    loaded.append(plugin);
    if (!iface->load(q)) {
        qWarning() << "UlvoRegistry: plug-in" << path << "failed to load itself";
        beginUnload(path, false);
        return false;
    }
    qInfo() << "UlvoRegistry: loaded plug-in" << path;
    const int index = indexOfPlugin(loaded, path);
    if (index >= 0)
        loaded[index].reportedLoaded = true;
    emit q->pluginLoaded(path);
    return true;
}

void UlvoRegistry::Private::beginUnload(const QString& path, bool callUnload)
{
    const Plugin plugin = loaded.takeAt(indexOfPlugin(loaded, path));
    unloading.append(plugin);
    if (callUnload)
        plugin.iface->unload(q);
    withdrawOwnedBy(plugin.iface);
    QMetaObject::invokeMethod(
        q, [this, path]() { finishUnload(path); }, Qt::QueuedConnection);
}

void UlvoRegistry::Private::finishUnload(const QString& path)
{
    const int i = indexOfPlugin(unloading, path);
    if (i < 0)
        return;
    const Plugin plugin = unloading.takeAt(i);
    for (const QPointer<QObject>& object : plugin.objects)
        delete object.data();
    if (!plugin.loader->unload()) {
        qWarning() << "UlvoRegistry: library of plug-in" << path
                   << "stays loaded:" << plugin.loader->errorString();
    }
    delete plugin.loader;
    qInfo() << "UlvoRegistry: unloaded plug-in" << path;
    if (plugin.reportedLoaded)
        emit q->pluginUnloaded(path);
}

void UlvoRegistry::Private::startDefaultPlugins()
{
    defaultPlugins = UlvoPluginPath::defaultPlugins(
        UlvoPluginPath::plugins(UlvoPluginPath::folders()));
    if (defaultPlugins.isEmpty())
        return;
    preloader.reset(
        new UlvoPluginPreloader(defaultPlugins, q, [this](const QString& path, bool prepared) {
            defaultPluginPreloaded(path, prepared);
        }));
}

void UlvoRegistry::Private::defaultPluginPreloaded(const QString& path, bool prepared)
{
    preloadedDefaults.insert(path, prepared);
    loadReadyDefaultPlugins();
}

// A plug-in that prepared itself loads as soon as the event loop turns: its
// load is quick, and what it starts (the first item playing) runs beside
// the window's first paint. The others wait for that paint, when the client
// holds them (holdDefaultPlugins()): their load takes longer.
void UlvoRegistry::Private::loadReadyDefaultPlugins()
{
    if (!eventLoopTurned || defaultsDone)
        return;
    const QStringList waiting = defaultPlugins;
    for (const QString& path : waiting) {
        const auto preloaded = preloadedDefaults.constFind(path);
        if (preloaded == preloadedDefaults.constEnd()
            || (!preloaded.value() && !slowDefaultsReleased))
            continue;
        defaultPlugins.removeOne(path);
        loadPlugin(path);
    }
    if (!defaultPlugins.isEmpty())
        return;
    preloader.reset();
    defaultsDone = true;
    emit q->defaultPluginsLoaded();
}

UlvoRegistry::UlvoRegistry(QObject* parent)
    : QObject(parent)
    , d(new Private(this))
{
}

UlvoRegistry::~UlvoRegistry()
{
    // The announced objects go with the QObject children; they must not call
    // back into a Private that is already gone.
    for (const QList<Entry>& list : d->lists) {
        for (const Entry& entry : list)
            QObject::disconnect(entry.watch);
    }
    delete d;
}

UlvoRegistry* UlvoRegistry::instance()
{
    static QPointer<UlvoRegistry> registry;
    if (!registry) {
        registry = new UlvoRegistry(QCoreApplication::instance());
        // The default plug-ins announce themselves once the caller's set-up
        // has run and its event loop turns, the slower ones after the windows
        // it showed meanwhile have first painted if it holds them. Their code
        // is loaded, and what of their set-up needs no GUI done, on a thread
        // from now on.
        UlvoRegistry* created = registry.data();
        created->d->startDefaultPlugins();
        QMetaObject::invokeMethod(
            created,
            [created]() {
                created->d->eventLoopTurned = true;
                if (!created->d->defaultsHeld)
                    created->d->slowDefaultsReleased = true;
                created->d->loadReadyDefaultPlugins();
            },
            Qt::QueuedConnection);
    }
    return registry.data();
}

void UlvoRegistry::holdDefaultPlugins()
{
    d->defaultsHeld = true;
}

void UlvoRegistry::releaseDefaultPlugins()
{
    d->defaultsHeld = false;
    d->slowDefaultsReleased = true;
    d->loadReadyDefaultPlugins();
}

UlvoSource* UlvoRegistry::source(const QString& uuid) const
{
    return static_cast<UlvoSource*>(d->find(SourceKind, uuid));
}

QList<UlvoSource*> UlvoRegistry::sources() const
{
    return d->all<UlvoSource>(SourceKind);
}

UlvoRenderer* UlvoRegistry::renderer(const QString& uuid) const
{
    return static_cast<UlvoRenderer*>(d->find(RendererKind, uuid));
}

QList<UlvoRenderer*> UlvoRegistry::renderers() const
{
    return d->all<UlvoRenderer>(RendererKind);
}

UlvoPlaylist* UlvoRegistry::playlist(const QString& uuid) const
{
    return static_cast<UlvoPlaylist*>(d->find(PlaylistKind, uuid));
}

QList<UlvoPlaylist*> UlvoRegistry::playlists() const
{
    return d->all<UlvoPlaylist>(PlaylistKind);
}

// A default plug-in loaded or unloaded by hand before its preparation was
// done is the caller's from then on: the registry no longer loads it itself.
bool UlvoRegistry::loadPlugin(const QString& name)
{
    d->defaultPlugins.removeOne(name);
    const bool loaded = d->loadPlugin(name);
    d->loadReadyDefaultPlugins();
    return loaded;
}

bool UlvoRegistry::unloadPlugin(const QString& name)
{
    if (d->defaultPlugins.removeOne(name))
        d->loadReadyDefaultPlugins();
    if (indexOfPlugin(d->loaded, name) < 0) {
        qWarning() << "UlvoRegistry: cannot unload" << name << "- not loaded";
        return false;
    }
    qInfo() << "UlvoRegistry: unloading plug-in" << name;
    d->beginUnload(name, true);
    return true;
}

QStringList UlvoRegistry::loadedPlugins() const
{
    QStringList out;
    for (const Plugin& plugin : d->loaded)
        out << plugin.path;
    return out;
}

QStringList UlvoRegistry::availablePlugins() const
{
    return UlvoPluginPath::plugins(pluginPath());
}

QStringList UlvoRegistry::pluginPath() const
{
    return UlvoPluginPath::folders();
}

bool UlvoRegistry::addRenderer(UlvoRenderer* renderer, UlvoPluginInterface* owner)
{
    return d->announce(RendererKind, renderer, renderer ? renderer->uuid() : QString(),
                       renderer ? renderer->name() : QString(), owner);
}

bool UlvoRegistry::removeRenderer(const QString& uuid)
{
    return d->withdrawAndDelete(RendererKind, uuid);
}

bool UlvoRegistry::addSource(UlvoSource* source, UlvoPluginInterface* owner)
{
    return d->announce(SourceKind, source, source ? source->uuid() : QString(),
                       source ? source->name() : QString(), owner);
}

bool UlvoRegistry::removeSource(const QString& uuid)
{
    return d->withdrawAndDelete(SourceKind, uuid);
}

bool UlvoRegistry::addPlaylist(UlvoPlaylist* playlist, UlvoPluginInterface* owner)
{
    return d->announce(PlaylistKind, playlist, playlist ? playlist->id() : QString(),
                       playlist ? playlist->name() : QString(), owner);
}

bool UlvoRegistry::removePlaylist(const QString& uuid, bool deleteLater)
{
    if (deleteLater)
        return d->withdrawAndDelete(PlaylistKind, uuid);
    QObject* playlist = d->withdraw(PlaylistKind, uuid);
    if (playlist)
        playlist->setParent(nullptr);
    return playlist != nullptr;
}
