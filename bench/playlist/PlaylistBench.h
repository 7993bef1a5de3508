#pragma once

#include <QString>

class GuiSession;
class QAbstractItemModel;
class UlvoPlaylist;

// Drives the playlist side of a running GUI session as a tester does: makes
// empty playlists with "Create new...", picks them in the playlist combo,
// appends result rows through the playlist controller, and times the menu
// actions until the event loop is idle (the playlist view rebuilt and
// repainted). GUI thread only.
class PlaylistBench
{
public:
    explicit PlaylistBench(GuiSession& gui);

    // A new empty playlist, published and current; null on failure.
    UlvoPlaylist* createEmptyPlaylist();
    bool makeCurrent(UlvoPlaylist* playlist);
    // Unpublishes the playlist with the "Delete" action.
    bool deletePlaylist(UlvoPlaylist* playlist);

    // Milliseconds of one addToPlaylist(model, 0, rows - 1) on the current
    // playlist, the view's rebuilds included; -1 when the rows did not all
    // arrive in the playlist and its view.
    double timeAppend(const QAbstractItemModel& model, int rows);
    // Milliseconds of one menu action on the current playlist, until idle.
    double timeAction(const char* name);

    // Whether the current playlist and the view show `rows` items.
    bool shows(int rows) const;
    QString error() const;

private:
    GuiSession& m_gui;
    QString m_error;
};
