#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class UlvoPlaylist;
class UlvoPluginInterface;
class UlvoRenderer;
class UlvoSource;

// The process-wide directory of renderers, sources and playlists, and the
// plug-in loader. Lives on the GUI thread. Lists come in announcement order;
// lookups by uuid are exact and give null on no match.
//
// instance() does not load plug-ins itself: it schedules loading of the
// default plug-ins (all found on the plug-in path, or those ULVO_AUTOLOAD
// names) on the event loop, so they are announced after the caller's set-up.
class UlvoRegistry : public QObject
{
    Q_OBJECT
public:
    static UlvoRegistry* instance();

    UlvoSource* source(const QString& uuid) const;
    QList<UlvoSource*> sources() const;
    UlvoRenderer* renderer(const QString& uuid) const;
    QList<UlvoRenderer*> renderers() const;
    UlvoPlaylist* playlist(const QString& uuid) const;
    QList<UlvoPlaylist*> playlists() const;

    // Plug-ins are named by the full paths availablePlugins() lists; any other
    // name is refused with a log line.
    bool loadPlugin(const QString& name);
    bool unloadPlugin(const QString& name);
    QStringList loadedPlugins() const;
    QStringList availablePlugins() const;

    // The folders searched for plug-ins: ULVO_PLUGIN_PATH (colon-separated),
    // then the framework's own plug-in folder, ulvo/plugins beside the core
    // library (in the build tree as in an installed prefix).
    QStringList pluginPath() const;

    // A default plug-in that did not prepare itself (UlvoPluginPreparation)
    // takes longer to load. A client with windows holds those back before its
    // event loop first turns and releases them once its windows have first
    // painted, so they never delay that paint; unheld, they load when the
    // event loop turns. The prepared ones load at that turn either way.
    void holdDefaultPlugins();
    void releaseDefaultPlugins();

    // Framework-internal announcements. The registry takes the object (it is
    // reparented to the registry); `owner` is the plug-in that announced it,
    // or null. Announcing an object whose uuid is already known is refused.
    // Withdrawing emits ...Removed and deletes the object later, never inside
    // its own signal.
    bool addRenderer(UlvoRenderer* renderer, UlvoPluginInterface* owner = nullptr);
    bool removeRenderer(const QString& uuid);
    bool addSource(UlvoSource* source, UlvoPluginInterface* owner = nullptr);
    bool removeSource(const QString& uuid);
    bool addPlaylist(UlvoPlaylist* playlist, UlvoPluginInterface* owner = nullptr);
    // Withdraws the playlist; with `deleteLater` false the caller keeps it.
    bool removePlaylist(const QString& uuid, bool deleteLater = true);

signals:
    void rendererAdded(const QString& uuid, const QString& name);
    void rendererRemoved(const QString& uuid, const QString& name);
    void sourceAdded(const QString& uuid, const QString& name);
    void sourceRemoved(const QString& uuid, const QString& name);
    void playlistAdded(const QString& uuid, const QString& name);
    void playlistRemoved(const QString& uuid, const QString& name);
    void pluginLoaded(const QString& name);
    void pluginUnloaded(const QString& name);
    // Once, from the event loop, when every default plug-in has been loaded
    // (or has failed to): none is announced later by itself.
    void defaultPluginsLoaded();

private:
    explicit UlvoRegistry(QObject* parent = nullptr);
    ~UlvoRegistry() override;

    class Private;
    Private* d;
};
