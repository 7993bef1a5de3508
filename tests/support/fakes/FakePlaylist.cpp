/*
 * Keeps a playlist in a four-column item model and logs the operations asked of it as text.
 * Adding, removing and sorting change the model's rows, and contentsChanged then tells listeners
 * the first row, how many went and how many came. The mode chosen at construction decides whether
 * sort and shuffle have an effect beyond the log and the flag. The set-up methods change what
 * later calls report without logging anything.
 */
#include "FakePlaylist.h"

#include <QList>
#include <QStandardItemModel>
#include <QUuid>

#include <algorithm>

namespace {

// The uuid is stored on the title item in column 1, so it travels with its row when rows are
// removed or reordered.
constexpr int UuidRole = Qt::UserRole + 1;

} // namespace

FakePlaylist::FakePlaylist(const QString& id, const QString& name, QObject* parent)
    : UlvoPlaylist(id, name, parent)
    , m_orders(Orders::Recorded)
    , m_model(new QStandardItemModel(0, 4, this))
    , m_shuffled(false)
    , m_repeat(RepeatOff)
    , m_result(true)
    , m_nextNumber(1)
{
}

FakePlaylist::FakePlaylist(Orders orders, const QString& name, QObject* parent)
    : FakePlaylist(UlvoPlaylist::getNewPlaylistId(), name, parent)
{
    // Set in the body because a constructor that delegates cannot initialise members as well; the
    // other constructor has just set Recorded.
    m_orders = orders;
}

FakePlaylist::~FakePlaylist() = default;

QAbstractItemModel* FakePlaylist::model() const
{
    return m_model;
}

bool FakePlaylist::sort(const QString& key, int order)
{
    const bool result = record(QStringLiteral("sort(%1,%2)").arg(key).arg(order));
    // The rows are reordered whatever setResult() chose; that value only decides what is returned.
    if (m_orders == Orders::Played)
        reorder(order == ZtoA || order == LongToShort);
    return result;
}

bool FakePlaylist::shuffle()
{
    m_shuffled = true;
    const bool result = record(QStringLiteral("shuffle()"));
    if (m_orders == Orders::Played)
        emit playModeChanged();
    return result;
}

bool FakePlaylist::unshuffle()
{
    m_shuffled = false;
    const bool result = record(QStringLiteral("unshuffle()"));
    if (m_orders == Orders::Played)
        emit playModeChanged();
    return result;
}

bool FakePlaylist::isShuffled() const
{
    return m_shuffled;
}

bool FakePlaylist::removeItem(int index)
{
    m_calls << QStringLiteral("removeItem(%1)").arg(index);
    // The call is logged before the range check, so refused removals show up in calls() too. The
    // value from setResult() plays no part here.
    if (index < 0 || index >= size())
        return false;
    m_model->removeRow(index);
    emit contentsChanged(uint(index), 1, 0);
    return true;
}

bool FakePlaylist::removeItems(int from, int to)
{
    m_calls << QStringLiteral("removeItems(%1,%2)").arg(from).arg(to);
    if (from < 0 || to < from || to >= size())
        return false;
    // Both ends are included: removing 1 to 3 takes 3 - 1 + 1 = 3 rows and emits
    // contentsChanged(1, 3, 0).
    m_model->removeRows(from, to - from + 1);
    emit contentsChanged(uint(from), uint(to - from + 1), 0);
    return true;
}

bool FakePlaylist::clear()
{
    m_calls << QStringLiteral("clear()");
    // Counted before the rows go, since size() is 0 afterwards. Clearing an empty playlist emits
    // nothing but still returns true.
    const int count = size();
    m_model->removeRows(0, count);
    if (count > 0)
        emit contentsChanged(0, uint(count), 0);
    return true;
}

int FakePlaylist::size() const
{
    return m_model->rowCount();
}

bool FakePlaylist::setRepeat(int mode)
{
    m_repeat = mode;
    return record(QStringLiteral("setRepeat(%1)").arg(mode));
}

int FakePlaylist::repeat() const
{
    return m_repeat;
}

UlvoMediaInfo FakePlaylist::mediaInfo(int index) const
{
    if (index < 0 || index >= size())
        return UlvoMediaInfo();
    return UlvoMediaInfo(m_model->index(index, 1).data(UuidRole).toString(),
                         QUrl(m_model->index(index, 2).data().toString()),
                         m_model->index(index, 1).data().toString(),
                         m_model->index(index, 3).data().toInt());
}

int FakePlaylist::playPosition(int index) const
{
    if (m_orders == Orders::Recorded || !m_shuffled)
        return UlvoPlaylist::playPosition(index);
    // With four items, index 0 plays at position 3 and index 3 at position 0; an index outside the
    // list gives -1.
    return index >= 0 && index < size() ? size() - 1 - index : -1;
}

int FakePlaylist::indexAtPlayPosition(int position) const
{
    if (m_orders == Orders::Recorded || !m_shuffled)
        return UlvoPlaylist::indexAtPlayPosition(position);
    // Playing in reverse is its own inverse.
    return playPosition(position);
}

QString FakePlaylist::appendItem(const QString& title, const QUrl& uri, int duration)
{
    const int from = size();
    addRow(from, title, uri, duration);
    emit contentsChanged(uint(from), 0, 1);
    return mediaInfo(from).uuid();
}

QString FakePlaylist::insertItem(int index, const QString& title, const QUrl& uri)
{
    addRow(index, title, uri, 0);
    emit contentsChanged(uint(index), 0, 1);
    return mediaInfo(index).uuid();
}

void FakePlaylist::appendItems(const QStringList& titles)
{
    const int from = size();
    // size() grows with each row, so the titles keep their order, while `from` keeps the first new
    // row for the signal.
    for (const QString& title : titles)
        addRow(size(), title, QUrl(), 0);
    if (!titles.isEmpty())
        emit contentsChanged(uint(from), 0, uint(titles.size()));
}

void FakePlaylist::setShuffled(bool shuffled)
{
    m_shuffled = shuffled;
}

void FakePlaylist::setRepeatMode(int mode)
{
    m_repeat = mode;
}

void FakePlaylist::setResult(bool result)
{
    m_result = result;
}

QStringList FakePlaylist::calls() const
{
    return m_calls;
}

void FakePlaylist::clearCalls()
{
    m_calls.clear();
}

void FakePlaylist::addRow(int index, const QString& title, const QUrl& uri, int duration)
{
    auto* titleItem = new QStandardItem(title);
    titleItem->setData(QUuid::createUuid().toString(QUuid::WithoutBraces), UuidRole);
    // The number counts up and is not reset by removals or clear(), so it stays unique and
    // reorder() can sort by it. It follows the time of adding, not the row: after items 1 and 2,
    // one inserted at row 0 gets 3 and moves to the end on an ascending sort.
    m_model->insertRow(index,
                       { new QStandardItem(QString::number(m_nextNumber++)), titleItem,
                         new QStandardItem(uri.toString()),
                         new QStandardItem(QString::number(duration)) });
}

bool FakePlaylist::record(const QString& call)
{
    m_calls << call;
    return m_result;
}

// By the number each item was given when added.
void FakePlaylist::reorder(bool reversed)
{
    // takeRow() hands over the items without deleting them, so uuids and texts survive the sort;
    // appendRow() gives them back to the model.
    QList<QList<QStandardItem*>> rows;
    while (m_model->rowCount() > 0)
        rows.append(m_model->takeRow(0));
    std::sort(rows.begin(), rows.end(), [reversed](const auto& a, const auto& b) {
        // Compared as numbers, because as text "10" would come before "9".
        const int left = a.first()->text().toInt();
        const int right = b.first()->text().toInt();
        return reversed ? left > right : left < right;
    });
    for (const auto& row : rows)
        m_model->appendRow(row);
    // Reported as a full replacement: three rows give contentsChanged(0, 3, 3).
    emit contentsChanged(0, uint(rows.size()), uint(rows.size()));
}
