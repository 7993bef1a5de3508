#pragma once

#include "UlvoPlaylistItem.h"

#include <QAbstractTableModel>
#include <QVector>

// The model a playlist shows: its items in the playlist's own order, one row
// each; columns 0 the item's uuid, 1 its title (what views show), 2 its URL,
// 3 its duration in seconds. The playlist edits the rows only through these
// calls, each answered with the precise row signals of the edit.
class UlvoPlaylistItemModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit UlvoPlaylistItemModel(QObject* parent = nullptr);

    const UlvoPlaylistItems& items() const;
    int indexOf(const UlvoPlaylistItemPtr& item, int from = 0) const;

    void insertItems(int position, const UlvoPlaylistItems& items);
    void removeItems(int position, int count);
    void replaceItem(int row, const UlvoPlaylistItemPtr& item);
    // Row i becomes the item that was at row order[i]: every item stays and
    // only the order changes (a layout change, not a reset).
    void reorder(const QVector<int>& order);
    void replaceAll(const UlvoPlaylistItems& items);

    // Views ask for an index per row whenever they lay out: without the
    // base class's virtual count calls.
    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    UlvoPlaylistItems m_items;
};
