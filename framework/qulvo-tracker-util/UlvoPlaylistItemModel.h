#pragma once

#include "UlvoPlaylistItem.h"

#include <QAbstractTableModel>
#include <QVector>

// The model a playlist shows: its items in play order, one row each; columns
// 0 the item's uuid, 1 its title (what views show), 2 its URL, 3 its duration
// in seconds. The playlist edits the order only through these calls, which
// emit the matching row signals.
class UlvoPlaylistItemModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit UlvoPlaylistItemModel(QObject* parent = nullptr);

    const QVector<UlvoPlaylistItemPtr>& items() const;
    int indexOf(const UlvoPlaylistItemPtr& item, int from = 0) const;

    void insertItems(int position, const QVector<UlvoPlaylistItemPtr>& items);
    void removeItems(int position, int count);
    void replaceAll(const QVector<UlvoPlaylistItemPtr>& items);
    void itemChanged(int row);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QVector<UlvoPlaylistItemPtr> m_items;
};
