#pragma once

#include "UlvoContent.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class UlvoPlaylist;

// What the renderer plays next: either the assigned playlist, in its own
// order (shuffle and sort rearrange that order), or a list of URIs from
// playUri or a playlist file. Lives on the GUI thread.
//
// The current playlist item is followed by its uuid, so edits while it plays
// keep it current at its new index. When it is removed it keeps playing; the
// item that took its place is the one that comes next.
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
    int currentIndex() const;
    void setCurrentIndex(int index);
    // The item at the current index, or the removed one still playing.
    UlvoContent current() const;
    // The index mediaChanged carries: the playlist's, or -1 for URIs.
    int reportedIndex() const;
    // Repeat mode of the active list; URI lists never repeat.
    int repeatMode() const;

    // -1 when there is none.
    int nextIndex(bool wrap) const;
    int previousIndex(bool wrap) const;

    static int shiftedIndex(int index, uint from, uint removed, uint added);

signals:
    // An edit of the playlist moved the current item to another index.
    void currentIndexMoved(int index);
    void playlistDestroyed();

private slots:
    void playlistContentsChanged(uint from, uint removed, uint added);
    void forgetPlaylist();

private:
    UlvoContent itemAt(int index) const;
    int indexOfUuid(const QString& uuid) const;

    QPointer<UlvoPlaylist> m_playlist;
    bool m_playlistMode;
    int m_playlistIndex;
    UlvoContent m_playlistItem;
    bool m_detached;
    QList<UlvoContent> m_uris;
    int m_uriIndex;
};
