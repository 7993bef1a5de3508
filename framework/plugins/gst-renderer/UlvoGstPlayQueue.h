#pragma once

#include "UlvoContent.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class UlvoPlaylist;

// What the renderer plays next: either the assigned playlist, in its play
// order (its own order, or its shuffled order while it is shuffled), or a
// list of URIs from playUri or a playlist file. Lives on the GUI thread.
//
// Until an item of the playlist has started, Play starts at the first item
// of the play order, however the playlist fills or changes meanwhile. Once
// one has, that item is followed by its uuid, so edits while it plays keep it
// current at its new index. When it is removed it keeps playing; the item
// that took its place in the play order is the one that comes next.
class UlvoGstPlayQueue : public QObject
{
    Q_OBJECT
public:
    explicit UlvoGstPlayQueue(QObject* parent = nullptr);

    // False when `playlist` is the one already assigned. The new playlist
    // becomes the active list, from its first item; with `activate` false a
    // list of URIs stays active and the playlist waits for usePlaylist().
    bool setPlaylist(UlvoPlaylist* playlist, bool activate = true);
    UlvoPlaylist* playlist() const;
    // Makes the playlist the active list again, from its current item.
    bool usePlaylist();
    void setUris(const QList<UlvoContent>& items);
    bool playsPlaylist() const;
    bool hasUris() const;

    int size() const;
    // The index Play starts at: the current item's, the one that comes after
    // a removed one, or the first of the play order before any has started.
    int currentIndex() const;
    void setCurrentIndex(int index);
    // Back to the start: nothing current, Play starts at the first item.
    void rewind();
    // The item at the current index, or the removed one still playing.
    UlvoContent current() const;
    // The index mediaChanged carries: the playlist's, or -1 for URIs.
    int reportedIndex() const;
    // Repeat mode of the active list; URI lists never repeat.
    int repeatMode() const;

    // -1 when there is none.
    int nextIndex(bool wrap) const;
    int previousIndex(bool wrap) const;

    // Where item `index` is after `removed` items at `from` were replaced by
    // `added`: an item inside the removed range falls to the first item now
    // at `from`.
    static int shiftedIndex(int index, uint from, uint removed, uint added);
    // The same for a gap left by a removed item, which items inserted right
    // there fill: they come next.
    static int shiftedGap(int gap, uint from, uint removed, uint added);

signals:
    // An edit of the playlist moved the current item to another index.
    void currentIndexMoved(int index);
    void playlistDestroyed();

private slots:
    void playlistContentsChanged(uint from, uint removed, uint added);
    void playModeChanged();
    void forgetPlaylist();

private:
    // Where the playlist side stands: before its first item, on an item, or
    // at the gap a removed current item left in the play order.
    enum class Place { Start, Item, Gap };

    UlvoContent itemAt(int index) const;
    int indexAtPosition(int position) const;
    // The current play position (the gap's, for Place::Gap).
    int currentPosition() const;
    void followItem(uint from, uint removed, uint added);

    QPointer<UlvoPlaylist> m_playlist;
    bool m_playlistMode;
    Place m_place;
    int m_playlistIndex; // Place::Item
    int m_itemPosition; // Place::Item: its play position when last seen
    int m_gapPosition; // Place::Gap
    UlvoContent m_playlistItem;
    QList<UlvoContent> m_uris;
    int m_uriIndex;
};
