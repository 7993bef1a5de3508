/*
 * Presents a fixed list of head items followed by the rows of a tracker model as one browse level.
 * Row numbers below the head's size are answered from m_head; higher ones are shifted down by that
 * size and passed to m_rows. Insertions in the tracker model are announced here with the opposite
 * shift, and the first of them sets off the fetch of the remaining rows. Completion and errors are
 * passed on from the tracker model.
 */
#include "UlvoTrackerBrowseLevel.h"

#include "UlvoTrackerModel.h"

UlvoTrackerBrowseLevel::UlvoTrackerBrowseLevel(const QVector<UlvoBrowseLevel::Item>& head,
                                               UlvoTrackerModel* rows, const QString& idPrefix,
                                               bool containers, QObject* parent)
    : UlvoBrowseModel(parent)
    , m_head(UlvoBrowseLevel::ownedCopies(head))
    , m_rows(rows)
    , m_idPrefix(UlvoBrowseLevel::ownedCopy(idPrefix))
    , m_containers(containers)
    , m_completed(false)
{
    // The level takes ownership: the tracker model is deleted with it, which also ends its query.
    m_rows->setParent(this);
    connect(m_rows, &QAbstractItemModel::rowsAboutToBeInserted, this,
            &UlvoTrackerBrowseLevel::rowsComing);
    connect(m_rows, &QAbstractItemModel::rowsInserted, this, &UlvoTrackerBrowseLevel::rowsCame);
    connect(m_rows, &UlvoTrackerModel::completed, this, &UlvoTrackerBrowseLevel::rowsCompleted);
    connect(m_rows, &UlvoTrackerModel::error, this, &UlvoBrowseModel::error);
}

UlvoTrackerBrowseLevel::~UlvoTrackerBrowseLevel() = default;

void UlvoTrackerBrowseLevel::rowsComing(const QModelIndex& parent, int first, int last)
{
    // With 2 head items, inner rows 0 to 49 are announced as 2 to 51. This must happen before the
    // inner model grows, because rowCount() includes its rows.
    if (!parent.isValid())
        beginInsertRows(QModelIndex(), m_head.size() + first, m_head.size() + last);
}

void UlvoTrackerBrowseLevel::rowsCame()
{
    // Closes what rowsComing() opened; the tracker model is flat, so its insertions all have an
    // invalid parent. It comes before the fetch so that no insertion is still open. Later blocks
    // get here too, but fetchRemaining() returns at once while a fetch is running.
    endInsertRows();
    // The first block is in: the rest follows at once.
    m_rows->fetchRemaining();
}

void UlvoTrackerBrowseLevel::rowsCompleted()
{
    m_completed = true;
    emit completed();
}

QString UlvoTrackerBrowseLevel::itemId(int row) const
{
    if (row < 0 || row >= rowCount())
        return QString();
    if (row < m_head.size())
        return m_head.at(row).id;
    const int inner = row - m_head.size();
    const qlonglong id = m_rows->index(inner, UlvoTrackerModel::IdColumn).data().toLongLong();
    // A row without a positive number is identified by its URL instead. With the prefix "album",
    // the number 42 gives "album:42"; an empty or non-numeric cell converts to 0 and takes the
    // "uri:" form.
    if (id > 0)
        return m_idPrefix + QLatin1Char(':') + QString::number(id);
    return QStringLiteral("uri:")
        + m_rows->index(inner, UlvoTrackerModel::UrlColumn).data().toString();
}

bool UlvoTrackerBrowseLevel::isContainer(int row) const
{
    if (row < 0 || row >= rowCount())
        return false;
    return row < m_head.size() ? m_head.at(row).container : m_containers;
}

bool UlvoTrackerBrowseLevel::isCompleted() const
{
    return m_completed;
}

void UlvoTrackerBrowseLevel::cancel()
{
    if (!m_completed)
        m_rows->cancel();
}

int UlvoTrackerBrowseLevel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_head.size() + m_rows->rowCount();
}

QVariant UlvoTrackerBrowseLevel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this
        || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    const int row = index.row();
    if (row < m_head.size()) {
        const UlvoBrowseLevel::Item& item = m_head.at(row);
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
    // The tracker model's own id cell is a bare number, so this column goes through itemId() to
    // get the prefixed form.
    if (index.column() == IdColumn)
        return itemId(row);
    // The tracker model's first four columns are this level's.
    return m_rows->index(row - m_head.size(), index.column()).data(role);
}
