/*
 * Keeps a playlist as rows of a standard item model and reports edits through contentsChanged,
 * sent after the model has changed, with the place, the number of rows removed and the number
 * added. Sorting moves the rows themselves, while shuffling leaves them in place and changes just
 * the mapping between index and play position. The uuid travels with the row's first item, so an
 * entry can be found again after a sort.
 */
#include "UlvoTestPlaylist.h"

#include <QList>
#include <QStandardItemModel>
#include <QUuid>

#include <algorithm>

namespace {
// Set on the item in column 0; mediaInfo() reads it back from there.
const int UuidRole = Qt::UserRole + 1;
}

UlvoTestPlaylist::UlvoTestPlaylist(const QString& name, QObject* parent)
    : UlvoPlaylist(UlvoPlaylist::getNewPlaylistId(), name, parent)
    , m_model(new QStandardItemModel(0, 4, this))
    , m_repeat(RepeatOff)
    , m_shuffled(false)
    , m_nextNumber(0)
{
}

QAbstractItemModel* UlvoTestPlaylist::model() const
{
    return m_model;
}

bool UlvoTestPlaylist::sort(const QString&, int order)
{
    // The key is ignored: the order of insertion stands in for whatever is sorted by.
    reorder(order == ZtoA || order == LongToShort);
    return true;
}

bool UlvoTestPlaylist::shuffle()
{
    m_shuffled = true;
    emit playModeChanged();
    return true;
}

bool UlvoTestPlaylist::unshuffle()
{
    m_shuffled = false;
    emit playModeChanged();
    return true;
}

bool UlvoTestPlaylist::isShuffled() const
{
    return m_shuffled;
}

bool UlvoTestPlaylist::removeItem(int index)
{
    return removeItems(index, index);
}

bool UlvoTestPlaylist::removeItems(int from, int to)
{
    if (from < 0 || to < from || to >= size())
        return false;
    m_model->removeRows(from, to - from + 1);
    emit contentsChanged(uint(from), uint(to - from + 1), 0);
    return true;
}

bool UlvoTestPlaylist::clear()
{
    // Taken before the rows go, since size() reads the model and would be 0 afterwards.
    const int count = size();
    m_model->removeRows(0, count);
    emit contentsChanged(0, uint(count), 0);
    return true;
}

int UlvoTestPlaylist::size() const
{
    return m_model->rowCount();
}

bool UlvoTestPlaylist::setRepeat(int mode)
{
    m_repeat = mode;
    return true;
}

int UlvoTestPlaylist::repeat() const
{
    return m_repeat;
}

UlvoMediaInfo UlvoTestPlaylist::mediaInfo(int index) const
{
    if (index < 0 || index >= size())
        return UlvoMediaInfo();
    return UlvoMediaInfo(m_model->item(index, 0)->data(UuidRole).toString(),
                         QUrl(m_model->item(index, 2)->text()), m_model->item(index, 1)->text(),
                         m_model->item(index, 3)->text().toInt());
}

int UlvoTestPlaylist::playPosition(int index) const
{
    if (index < 0 || index >= size())
        return -1;
    // With 4 items shuffled, index 0 plays at position 3 and index 3 at position 0. The mirror is
    // its own inverse, which is why indexAtPlayPosition() can call this method.
    return m_shuffled ? size() - 1 - index : index;
}

int UlvoTestPlaylist::indexAtPlayPosition(int position) const
{
    return playPosition(position);
}

QString UlvoTestPlaylist::append(const QUrl& uri, const QString& title)
{
    return insert(size(), uri, title);
}

QString UlvoTestPlaylist::insert(int index, const QUrl& uri, const QString& title)
{
    const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Numbers are not reused, even after clear(), and follow the time of insertion, not the row.
    // Append A and B, then insert C at 0: the rows read C, A, B, and an A-Z sort gives A, B, C.
    auto* number = new QStandardItem(QString::number(m_nextNumber++));
    number->setData(uuid, UuidRole);
    m_model->insertRow(index, { number, new QStandardItem(title),
                                new QStandardItem(uri.toString()), new QStandardItem("0") });
    emit contentsChanged(uint(index), 0, 1);
    return uuid;
}

void UlvoTestPlaylist::reorder(bool reversed)
{
    QList<QList<QStandardItem*>> rows;
    // takeRow() hands the items over instead of deleting them, so they come back with their uuids.
    while (m_model->rowCount() > 0)
        rows.append(m_model->takeRow(0));
    std::sort(rows.begin(), rows.end(), [reversed](const auto& a, const auto& b) {
        // Compared as numbers, since as text "10" would come before "9".
        const int left = a.first()->text().toInt();
        const int right = b.first()->text().toInt();
        return reversed ? left > right : left < right;
    });
    for (const auto& row : rows)
        m_model->appendRow(row);
    // Reported as the whole list replaced: as many rows removed as added, from 0.
    emit contentsChanged(0, uint(rows.size()), uint(rows.size()));
}
