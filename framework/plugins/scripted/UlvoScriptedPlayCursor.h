#pragma once

#include "UlvoContent.h"

#include <QObject>
#include <QPointer>

class UlvoPlaylist;

// Which item a scripted renderer plays: one of the assigned playlist's items,
// in the playlist's play order (shuffled or its own), or a single URI given
// to play-uri. Indexes are the playlist's own. The current playlist item is
// followed by its uuid through edits of the list; when it is removed, the
// item that took its place becomes current.
class UlvoScriptedPlayCursor : public QObject
{
    Q_OBJECT
public:
    explicit UlvoScriptedPlayCursor(QObject* parent = nullptr);

    // False when `playlist` is the one already assigned. The playlist starts
    // at the first item of its play order; it is played once usePlaylist()
    // is called.
    bool setPlaylist(UlvoPlaylist* playlist);
    UlvoPlaylist* playlist() const;
    bool usePlaylist();
    void setUri(const UlvoContent& item);
    bool playsUri() const;

    int size() const;
    int currentIndex() const;
    void setCurrentIndex(int index);
    // Back to the first item of the play order, whichever it is by then.
    void rewind();
    UlvoContent current() const;
    // Seconds, 0 when not known.
    int currentDuration() const;
    // The index mediaChanged carries: the playlist's, or -1 for a URI.
    int reportedIndex() const;
    int repeatMode() const;
    // -1 when there is none.
    int nextIndex(bool wrap) const;
    int previousIndex(bool wrap) const;

signals:
    void currentIndexMoved(int index);
    void playlistDestroyed();

private slots:
    void followCurrentItem();
    void forgetPlaylist();

private:
    int playPosition(int index) const;
    int indexAtPlayPosition(int position) const;

    QPointer<UlvoPlaylist> m_playlist;
    bool m_playsUri;
    UlvoContent m_uri;
    int m_index;
    bool m_atStart;
    QString m_currentUuid;
};
