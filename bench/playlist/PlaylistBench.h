#pragma once

#include <QString>

class GuiSession;
class QAbstractItemModel;
class QListView;
class UlvoPlaylist;

// Drives the playlist side of a running GUI session as a tester does: makes
// empty playlists with "Create new...", picks them in the playlist combo,
// appends result rows through the playlist controller, and times the edits
// until the event loop is idle (the playlist view rebuilt and repainted, the
// stored copy of the playlist handed to its writer). GUI thread only.
class PlaylistBench
{
public:
    explicit PlaylistBench(GuiSession& gui);

    // A new empty playlist, published and current; null on failure.
    UlvoPlaylist* createEmptyPlaylist();
    bool makeCurrent(UlvoPlaylist* playlist);
    // Unpublishes the playlist with the "Delete" action.
    bool deletePlaylist(UlvoPlaylist* playlist);

    // Milliseconds of one addToPlaylist(model, from, to) on the current
    // playlist, the view's rebuilds included; -1 when the playlist and its
    // view do not then hold `expected` items.
    double timeAppend(const QAbstractItemModel& model, int from, int to, int expected);
    // Until the framework's store writer has written what the last edit left
    // (the process uses next to no CPU while the event loop idles).
    bool waitUntilStored();
    // Milliseconds of "Remove current" with `row` the view's current row; -1
    // when the playlist did not lose one item.
    double timeRemoveRow(int row);
    // Milliseconds of one menu action on the current playlist, until idle.
    double timeAction(const char* name);

    QListView* view() const;
    UlvoPlaylist* current() const;
    // Whether the current playlist and the view show `rows` items.
    bool shows(int rows) const;
    QString error() const;

private:
    GuiSession& m_gui;
    QString m_error;
};
