/*
 * Holds a playlist's items as the rows of a four-column table and wraps each edit in the matching
 * Qt model signals, so that attached views and persistent indexes follow it. The edit calls take
 * positions as given, without range checks, while index() and data() answer out-of-range requests
 * with an invalid index or an empty value. The cells are read from the shared items at the time of
 * the call, so nothing is cached per row.
 */
#include "UlvoPlaylistItemModel.h"

namespace {

constexpr int ColumnCount = 4;

} // namespace

UlvoPlaylistItemModel::UlvoPlaylistItemModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

const UlvoPlaylistItems& UlvoPlaylistItemModel::items() const
{
    return m_items;
}

int UlvoPlaylistItemModel::indexOf(const UlvoPlaylistItemPtr& item, int from) const
{
    return m_items.indexOf(item, from);
}

void UlvoPlaylistItemModel::insertItems(int position, const UlvoPlaylistItems& items)
{
    // Qt wants an inclusive last row: two items at position 3 announce rows 3 to 4. An empty list
    // would give a last row before the first, hence the early return.
    if (items.isEmpty())
        return;
    beginInsertRows(QModelIndex(), position, position + items.size() - 1);
    // One gap of null pointers is opened and then filled, so the tail moves once and not once per
    // item. Both steps stay between the begin and end calls, where no view reads the rows.
    m_items.insert(position, items.size(), UlvoPlaylistItemPtr());
    std::copy(items.cbegin(), items.cend(), m_items.begin() + position);
    endInsertRows();
}

void UlvoPlaylistItemModel::removeItems(int position, int count)
{
    if (count <= 0)
        return;
    beginRemoveRows(QModelIndex(), position, position + count - 1);
    m_items.remove(position, count);
    endRemoveRows();
}

void UlvoPlaylistItemModel::replaceItem(int row, const UlvoPlaylistItemPtr& item)
{
    m_items[row] = item;
    emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void UlvoPlaylistItemModel::reorder(const QVector<int>& order)
{
    // Views save their persistent indexes on this signal, so it has to go out before m_items
    // changes.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    UlvoPlaylistItems items;
    items.reserve(order.size());
    // The inverse of order, from old row to new. With order {2, 0, 1}, newRow becomes {1, 2, 0}:
    // the item from row 2 is now at row 0. This needs order to name each present row exactly once.
    QVector<int> newRow(order.size());
    for (int row = 0; row < order.size(); ++row) {
        items.append(m_items.at(order.at(row)));
        newRow[order.at(row)] = row;
    }
    m_items = items;
    // The two lists are matched by position, so moved gets one entry for each persistent index, in
    // the same sequence.
    const QModelIndexList persistent = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (const QModelIndex& old : persistent)
        moved.append(index(newRow.at(old.row()), old.column()));
    changePersistentIndexList(persistent, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void UlvoPlaylistItemModel::replaceAll(const UlvoPlaylistItems& items)
{
    beginResetModel();
    m_items = items;
    endResetModel();
}

QModelIndex UlvoPlaylistItemModel::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= m_items.size() || column < 0 || column >= ColumnCount)
        return QModelIndex();
    return createIndex(row, column);
}

int UlvoPlaylistItemModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

int UlvoPlaylistItemModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UlvoPlaylistItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size()
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const UlvoPlaylistItem& item = *m_items.at(index.row());
    switch (index.column()) {
    case 0:
        return item.uuidText();
    case 1:
        return item.title;
    case 2:
        return item.uri;
    case 3:
        return item.duration;
    default:
        return QVariant();
    }
}

QVariant UlvoPlaylistItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const char* const names[ColumnCount] = { "uuid", "title", "url", "duration" };
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < ColumnCount)
        return QString::fromLatin1(names[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}
