/*
 * Keeps a playlist in memory for tests, with the rows in a four-column item model: number, title
 * (which also carries the UUID), URI and duration. Calls that remove rows are logged as text and
 * emit contentsChanged with the position, the count removed and the count added. Sorting,
 * shuffling and setting the repeat mode leave the rows alone: they log the call and return the
 * result preset by setResult(). The remaining setters and the append methods prepare state without
 * logging a call.
 */
#include "FakePlaylist.h"

#include <QStandardItemModel>
#include <QUuid>

namespace {

constexpr int UuidRole = Qt::UserRole + 1;

} // namespace

FakePlaylist::FakePlaylist(const QString& id, const QString& name, QObject* parent)
    : UlvoPlaylist(id, name, parent)
    , m_model(new QStandardItemModel(0, 4, this))
    , m_shuffled(false)
    , m_repeat(RepeatOff)
    , m_result(true)
    , m_nextNumber(1)
{
}

FakePlaylist::~FakePlaylist() = default;

QAbstractItemModel* FakePlaylist::model() const
{
    return m_model;
}

bool FakePlaylist::sort(const QString& key, int order)
{
    return record(QStringLiteral("sort(%1,%2)").arg(key).arg(order));
}

bool FakePlaylist::shuffle()
{
    // The flag changes even when setResult(false) makes the call report failure.
    m_shuffled = true;
    return record(QStringLiteral("shuffle()"));
}

bool FakePlaylist::unshuffle()
{
    m_shuffled = false;
    return record(QStringLiteral("unshuffle()"));
}

bool FakePlaylist::isShuffled() const
{
    return m_shuffled;
}

// Logs the call before checking the index, so a refused removal still shows in calls(). The
// outcome depends on the range alone, not on setResult().
bool FakePlaylist::removeItem(int index)
{
    m_calls << QStringLiteral("removeItem(%1)").arg(index);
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
    // Both ends are included: from 2 to 4 removes three rows and emits (2, 3, 0).
    m_model->removeRows(from, to - from + 1);
    emit contentsChanged(uint(from), uint(to - from + 1), 0);
    return true;
}

bool FakePlaylist::clear()
{
    m_calls << QStringLiteral("clear()");
    const int count = size();
    m_model->removeRows(0, count);
    // Clearing an empty playlist still succeeds, but announces no change.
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

QString FakePlaylist::appendItem(const QString& title, const QUrl& uri, int duration)
{
    // The size before the append is the index of the new row, which then serves both the signal
    // and the UUID lookup.
    const int from = size();
    addRow(title, uri, duration);
    emit contentsChanged(uint(from), 0, 1);
    return mediaInfo(from).uuid();
}

void FakePlaylist::appendItems(const QStringList& titles)
{
    const int from = size();
    for (const QString& title : titles)
        addRow(title, QUrl(), 0);
    // One signal covers the whole batch once every row is in: three titles added to two rows emit
    // (2, 0, 3).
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

void FakePlaylist::addRow(const QString& title, const QUrl& uri, int duration)
{
    auto* titleItem = new QStandardItem(title);
    titleItem->setData(QUuid::createUuid().toString(QUuid::WithoutBraces), UuidRole);
    // The model takes ownership of the items. Numbers are never reused, even after clear(): append
    // two rows, remove one, and the next gets 3, so a number is no row index.
    m_model->appendRow({new QStandardItem(QString::number(m_nextNumber++)), titleItem,
                        new QStandardItem(uri.toString()),
                        new QStandardItem(QString::number(duration))});
}

bool FakePlaylist::record(const QString& call)
{
    m_calls << call;
    return m_result;
}
