#pragma once

#include "UlvoMediaInfo.h"

#include <QObject>
#include <QString>

class QAbstractItemModel;

// A list of media items a renderer can play. The items keep the playlist's
// own order, which the model shows and sort rearranges. Shuffle and repeat
// are ways of playing that order: while shuffled, the renderer plays the
// items in a shuffled play order (playPosition, indexAtPlayPosition), and
// unshuffling goes back to playing them in their own order. Indexes are
// always the playlist's own order. Repeat modes: 0 all, 1 off, 2 one. Sort
// orders: 0 A-Z, 1 Z-A, 4 short to long, 5 long to short.
class UlvoPlaylist : public QObject
{
    Q_OBJECT
public:
    enum RepeatMode { RepeatAll = 0, RepeatOff = 1, RepeatOne = 2 };
    enum SortOrder { AtoZ = 0, ZtoA = 1, ShortToLong = 4, LongToShort = 5 };

    explicit UlvoPlaylist(const QString& id, const QString& name, QObject* parent = nullptr);
    ~UlvoPlaylist() override;

    QString id() const;
    QString name() const;

    // The model that shows the items, one row per item in the playlist's own
    // order; column 1 holds the text a view shows.
    virtual QAbstractItemModel* model() const = 0;

    virtual bool sort(const QString& key, int order) = 0;
    virtual bool shuffle() = 0;
    virtual bool unshuffle() = 0;
    virtual bool isShuffled() const = 0;
    virtual bool removeItem(int index) = 0;
    virtual bool removeItems(int from, int to) = 0;
    virtual bool clear() = 0;
    virtual int size() const = 0;
    virtual bool setRepeat(int mode) = 0;
    virtual int repeat() const = 0;
    // An empty info for an index out of range; -1 means no item.
    virtual UlvoMediaInfo mediaInfo(int index) const = 0;

    // The place of item `index` in the play order, and the item at place
    // `position`; both -1 when out of range. Unshuffled, the play order is
    // the playlist's own order.
    virtual int playPosition(int index) const;
    virtual int indexAtPlayPosition(int position) const;
    // The index of the item whose media info has this uuid, or -1.
    virtual int indexOfItem(const QString& uuid) const;

    // A fresh, process-wide unique playlist id.
    static QString getNewPlaylistId();

signals:
    // Items changed: starting at `from`, `removed` items went and `added`
    // items came.
    void contentsChanged(uint from, uint removed, uint added);
    // The shuffle state, the shuffled play order or the repeat mode changed;
    // the items did not.
    void playModeChanged();

private:
    QString m_id;
    QString m_name;
};
