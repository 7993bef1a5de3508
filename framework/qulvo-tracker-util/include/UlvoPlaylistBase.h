#pragma once

#include "UlvoPlaylist.h"
#include "UlvoPlaylistItem.h"

#include <QPointer>

class QAbstractItemModel;

// A playlist whose items come from an underlying item model (rows by the
// tracker model's column layout: 0 id, 1 title, 2 URL, 3 duration). The items
// are mirrored as the model fills, so the playlist never touches a model that
// has been deleted and keeps its items when the model goes. Shuffle changes
// the play order only: the items keep their own order.
class UlvoPlaylistBase : public UlvoPlaylist
{
    Q_OBJECT
public:
    UlvoPlaylistBase(const QString& id, const QString& name, QObject* parent = nullptr);
    ~UlvoPlaylistBase() override;

    void setUnderlyingModel(QAbstractItemModel* model);
    QAbstractItemModel* underlyingModel() const;
    // The items in the playlist's own order. The list shares its items, which
    // never change, so it may be read on another thread.
    UlvoPlaylistItems items() const;
    // `count` of them from `from` on.
    UlvoPlaylistItems items(int from, int count) const;

    QAbstractItemModel* model() const override;
    bool sort(const QString& key, int order) override;
    bool shuffle() override;
    bool unshuffle() override;
    bool isShuffled() const override;
    bool removeItem(int index) override;
    bool removeItems(int from, int to) override;
    bool clear() override;
    int size() const override;
    bool setRepeat(int mode) override;
    int repeat() const override;
    UlvoMediaInfo mediaInfo(int index) const override;
    int playPosition(int index) const override;
    int indexAtPlayPosition(int position) const override;
    int indexOfItem(const QString& uuid) const override;

private:
    class Private;
    Private* d;
};
