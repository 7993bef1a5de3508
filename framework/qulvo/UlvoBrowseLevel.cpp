/*
 * Serves a fixed list of rows as an item model and reports the outcome one event-loop turn after
 * construction. The constructor copies the rows and queues finish(), which emits either error or
 * completed, or neither once cancel() has been called. The rows can be read at once, before either
 * signal.
 */
#include "UlvoBrowseLevel.h"

#include <QTimer>

UlvoBrowseLevel::UlvoBrowseLevel(const QVector<Item>& items, const QString& error, QObject* parent)
    : UlvoBrowseModel(parent)
    , m_items(ownedCopies(items))
    , m_error(ownedCopy(error))
    , m_completed(false)
    , m_cancelled(false)
{
    // The caller connects after it has the level.
    QTimer::singleShot(0, this, [this] { finish(); });
}

UlvoBrowseLevel::~UlvoBrowseLevel() = default;

UlvoBrowseLevel::Item UlvoBrowseLevel::parentItem()
{
    Item item;
    item.id = QLatin1String(ParentId);
    item.text = QLatin1String(ParentId);
    item.container = true;
    return item;
}

void UlvoBrowseLevel::finish()
{
    if (m_cancelled)
        return;
    // An error leaves m_completed false, so isCompleted() stays false for a failed level although
    // its rows remain readable.
    if (!m_error.isEmpty()) {
        emit error(m_error);
        return;
    }
    m_completed = true;
    emit completed();
}

QString UlvoBrowseLevel::itemId(int row) const
{
    return row >= 0 && row < m_items.size() ? m_items.at(row).id : QString();
}

bool UlvoBrowseLevel::isContainer(int row) const
{
    return row >= 0 && row < m_items.size() && m_items.at(row).container;
}

bool UlvoBrowseLevel::isCompleted() const
{
    return m_completed;
}

void UlvoBrowseLevel::cancel()
{
    // After completion this changes nothing; before it, the flag makes the queued finish() return
    // silently.
    if (!m_completed)
        m_cancelled = true;
}

int UlvoBrowseLevel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_items.size();
}

QVariant UlvoBrowseLevel::data(const QModelIndex& index, int role) const
{
    // The row is used unchecked below, so indexes from other models are turned away first.
    if (!index.isValid() || index.model() != this
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const Item& item = m_items.at(index.row());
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

QString UlvoBrowseLevel::ownedCopy(const QString& text)
{
    // Building from pointer and length forces a deep copy; plain assignment would share the
    // caller's buffer, which for a QStringLiteral lies in the binary that defined it.
    return text.isEmpty() ? QString() : QString(text.constData(), text.size());
}

QVector<UlvoBrowseLevel::Item> UlvoBrowseLevel::ownedCopies(QVector<Item> items)
{
    for (Item& item : items) {
        item.id = ownedCopy(item.id);
        item.text = ownedCopy(item.text);
        item.url = ownedCopy(item.url);
    }
    return items;
}
