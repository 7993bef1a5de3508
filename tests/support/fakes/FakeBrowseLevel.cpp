/*
 * Serves a fixed list of rows as a browse model and leaves its ending to the test. The rows are
 * readable from construction on, before any completion. finish() and fail() raise the signals a
 * controller waits for, while cancel() only leaves a flag for wasCancelled().
 */
#include "FakeBrowseLevel.h"

FakeBrowseLevel::FakeBrowseLevel(const QVector<UlvoBrowseLevel::Item>& items, QObject* parent)
    : UlvoBrowseModel(parent)
    , m_items(items)
    , m_completed(false)
    , m_cancelled(false)
{
}

FakeBrowseLevel::~FakeBrowseLevel() = default;

void FakeBrowseLevel::finish()
{
    // Set before the signal, so a slot that asks isCompleted() while handling completed() already
    // gets true.
    m_completed = true;
    emit completed();
}

void FakeBrowseLevel::fail(const QString& message)
{
    emit error(message);
}

bool FakeBrowseLevel::wasCancelled() const
{
    return m_cancelled;
}

QString FakeBrowseLevel::itemId(int row) const
{
    return row >= 0 && row < m_items.size() ? m_items.at(row).id : QString();
}

bool FakeBrowseLevel::isContainer(int row) const
{
    return row >= 0 && row < m_items.size() && m_items.at(row).container;
}

bool FakeBrowseLevel::isCompleted() const
{
    return m_completed;
}

void FakeBrowseLevel::cancel()
{
    m_cancelled = true;
}

int FakeBrowseLevel::rowCount(const QModelIndex& parent) const
{
    // The model is a flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : m_items.size();
}

QVariant FakeBrowseLevel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const UlvoBrowseLevel::Item& item = m_items.at(index.row());
    switch (index.column()) {
    case IdColumn:
        return item.id;
    case TextColumn:
        return item.text;
    case UrlColumn:
        return item.url;
    case DurationColumn:
        return item.duration;
    default:
        return QVariant();
    }
}
