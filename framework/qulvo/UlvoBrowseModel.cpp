/*
 * Gives browse levels the flat table part of the item model interface: rows sit directly under the
 * root and have no children. Bounds come from the subclass's rowCount(), so index() follows its
 * current size.
 */
#include "UlvoBrowseModel.h"

UlvoBrowseModel::UlvoBrowseModel(QObject* parent)
    : QAbstractItemModel(parent)
{
}

UlvoBrowseModel::~UlvoBrowseModel() = default;

QModelIndex UlvoBrowseModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount)
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex UlvoBrowseModel::parent(const QModelIndex&) const
{
    return QModelIndex();
}

int UlvoBrowseModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}
