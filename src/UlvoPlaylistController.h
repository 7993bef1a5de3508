#pragma once

#include <QObject>
#include <QString>

class UlvoGUIMain;
class UlvoMainWindow;
class UlvoShared;

// Mirrors the framework's playlists into the window and edits them. Until the
// playlists land, this is the wiring alone: the window's widgets reach these
// slots, which only log.
class UlvoPlaylistController : public QObject
{
    Q_OBJECT
public:
    UlvoPlaylistController(UlvoGUIMain* guiMain, UlvoMainWindow* mainWindow, UlvoShared* shared);
    ~UlvoPlaylistController() override;

public slots:
    void playlistChanged(const QString& uuid);
    void createNewModelPlaylist();
    void createNewEmptyPlaylist();
    void showLoadPlaylistDialog();
    void deletePersistentPlaylist();
    void deletePlaylist();
    void clearPlaylist();
    void removeCurrentItem();
    void removeSeveralItems();
    void invokeGetPlaylistUris();
    void shufflePlaylist();
    void repeatPlaylist();
    void sortPlaylistAtoZ();
    void sortPlaylistZtoA();
    void sortPlaylistShortToLong();
    void sortPlaylistLongToShort();

private:
    UlvoGUIMain* m_guiMain;
    UlvoMainWindow* m_mainWindow;
    UlvoShared* m_shared;
};
