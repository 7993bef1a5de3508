#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAbstractItemModel;
class UlvoGUIMain;
class UlvoMainWindow;
class UlvoPlaylist;
class UlvoRegistry;
class UlvoRendererController;
class UlvoShared;
class UlvoSourceController;

// The playlist side of the GUI: mirrors the registry's playlists into the
// window's three playlist combos, keeps the current playlist in step with the
// window and the current renderer, and creates and edits playlists.
//
// Playlists belong to the framework. The registry may withdraw one at any
// moment and deletes it later, so the current one is held through a QPointer
// and never touched once gone. GUI thread only.
class UlvoPlaylistController : public QObject
{
    Q_OBJECT
public:
    UlvoPlaylistController(UlvoGUIMain* guiMain, UlvoMainWindow* mainWindow, UlvoShared* shared);
    ~UlvoPlaylistController() override;

    UlvoPlaylist* currentPlaylist();

public slots:
    void playlistAdded(const QString& uuid, const QString& name);
    void playlistRemoved(const QString& uuid, const QString& name);
    void playlistChanged(const QString& uuid);
    void playlistContentsChanged(uint from, uint remove, uint get);
    // Copies the display texts of rows `from` to `to` (both included) of
    // `model` to the end of the current playlist's own model.
    void addToPlaylist(const QAbstractItemModel& model, int from, int to);
    void createNewModelPlaylist();
    void createNewEmptyPlaylist();
    void deletePlaylist();
    void clearPlaylist();
    void removeCurrentItem();
    void removeSeveralItems();
    void shufflePlaylist();
    void repeatPlaylist();
    void showLoadPlaylistDialog();
    void deletePersistentPlaylist();
    void sortPlaylistAtoZ();
    void sortPlaylistZtoA();
    void sortPlaylistShortToLong();
    void sortPlaylistLongToShort();
    void invokeGetPlaylistUris();
    void getUriCallback(uint metaId, QStringList metaKeys, QStringList metaValues);
    void getUriErrorCallback(uint metaId, QString error);

private:
    void initPlaylists();
    void showCurrentPlaylist();
    QString showRepeatActionName(int repeatMode);
    void createPlaylist(const QString& id, const QString& name, QAbstractItemModel* model);
    QString defaultPlaylistName() const;
    // The sibling controllers through the hub; null without one (window-level
    // tests build the controllers with no hub).
    UlvoRendererController* renderers() const;
    UlvoSourceController* sources() const;
    void assignToCurrentRenderer();
    void sortPlaylist(const QString& key, int order);

    UlvoGUIMain* m_guiMain;
    UlvoRegistry* m_registry;
    UlvoMainWindow* m_mainWindow;
    UlvoShared* m_shared;
    QPointer<UlvoPlaylist> m_currentPlaylist;
};
