#pragma once

#include "UlvoMediaInfo.h"

#include <QObject>
#include <QString>

class QAbstractItemModel;

// A list of media items a renderer can play. The order the renderer plays is
// the playlist's own order: shuffle and sort rearrange it, and the model shows
// it. Repeat modes: 0 all, 1 off, 2 one. Sort orders: 0 A-Z, 1 Z-A,
// 4 short to long, 5 long to short.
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

    // The model that shows the items, one row per item in play order;
    // column 1 holds the text a view shows.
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
    virtual UlvoMediaInfo mediaInfo(int index) const = 0;

    // A fresh, process-wide unique playlist id.
    static QString getNewPlaylistId();

signals:
    // Items changed: starting at `from`, `removed` items went and `added`
    // items came.
    void contentsChanged(uint from, uint removed, uint added);

private:
    QString m_id;
    QString m_name;
};
