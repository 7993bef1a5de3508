/*
 * Serves lines to views through a range that grows from the top: the first m_offered lines are
 * rows, the rest wait in m_lines. appendLines adds to the waiting part and may offer a block;
 * further blocks follow when a view calls fetchMore. m_offered never exceeds the number of lines,
 * and it changes only between the begin and end calls that announce the change to views.
 */
#include "UlvoUriListModel.h"

#include "UlvoDialogText.h"

UlvoUriListModel::UlvoUriListModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_offered(0)
{
}

void UlvoUriListModel::appendLines(const QStringList& lines)
{
    // No row signal is needed here, because rowCount depends on m_offered alone.
    m_lines += lines;
    // A short list is offered whole at once; a long one up to the first block.
    if (m_offered < BlockSize)
        fetchMore(QModelIndex());
}

void UlvoUriListModel::clear()
{
    beginResetModel();
    m_lines.clear();
    m_offered = 0;
    endResetModel();
}

int UlvoUriListModel::lineCount() const
{
    return m_lines.size();
}

int UlvoUriListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_offered;
}

QVariant UlvoUriListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_offered)
        return QVariant();
    const QString& line = m_lines.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return UlvoDialogText::forDisplay(line);
    case Qt::EditRole:
    case UriRole:
        return line;
    default:
        return QVariant();
    }
}

bool UlvoUriListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count < 1 || row + count > m_offered)
        return false;
    if (row == 0 && count == m_offered) {
        clear();
        return true;
    }
    beginRemoveRows(parent, row, row + count - 1);
    m_lines.erase(m_lines.begin() + row, m_lines.begin() + row + count);
    m_offered -= count;
    endRemoveRows();
    return true;
}

bool UlvoUriListModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_offered < m_lines.size();
}

void UlvoUriListModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    // The last block may be smaller: 2500 lines are offered as 1000, 1000 and 500.
    const int block = qMin(BlockSize, m_lines.size() - m_offered);
    beginInsertRows(QModelIndex(), m_offered, m_offered + block - 1);
    m_offered += block;
    endInsertRows();
}
