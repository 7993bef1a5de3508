#include "UlvoPlaylistBase.h"

#include "UlvoContentsChange.h"
#include "UlvoPlaylistItem.h"
#include "UlvoPlaylistItemModel.h"

#include <QAbstractItemModel>
#include <QRandomGenerator>
#include <QUrl>
#include <QUuid>
#include <QtDebug>

#include <algorithm>
#include <random>

namespace {

constexpr int TitleColumn = 1;
constexpr int UrlColumn = 2;
constexpr int DurationColumn = 3;

QUrl toUrl(const QString& text)
{
    if (text.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(text);
    return QUrl(text, QUrl::TolerantMode);
}

} // namespace

// Items are mirrored from the underlying model by row (`mirror`), and listed
// in the playlist's own order by the item model (`view`). The underlying model
// is only ever read, inside its own signals, and forgotten when it goes.
class UlvoPlaylistBase::Private
{
public:
    explicit Private(UlvoPlaylistBase* playlist)
        : q(playlist)
        , view(new UlvoPlaylistItemModel(playlist))
        , shuffled(false)
        , repeat(UlvoPlaylist::RepeatOff)
        , flushPending(false)
    {
    }

    UlvoPlaylistItemPtr readRow(int row) const;
    QVector<UlvoPlaylistItemPtr> readRows(int first, int last) const;
    void attach(QAbstractItemModel* model);
    void detach();
    void resync();
    void rowsInserted(const QModelIndex& parent, int first, int last);
    void rowsRemoved(const QModelIndex& parent, int first, int last);
    void rowsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void unlist(int position, int count);
    void setOrder(const QVector<UlvoPlaylistItemPtr>& items);
    void changed(int from, int removed, int added);
    void flush();
    bool inRange(int index, const char* operation) const;

    UlvoPlaylistBase* q;
    QPointer<QAbstractItemModel> underlying;
    QVector<QMetaObject::Connection> connections;
    QVector<UlvoPlaylistItemPtr> mirror;
    UlvoPlaylistItemModel* view;
    QVector<UlvoPlaylistItemPtr> original; // order to go back to, while shuffled
    bool shuffled;
    int repeat;
    UlvoContentsChange pending;
    bool flushPending;
};

UlvoPlaylistItemPtr UlvoPlaylistBase::Private::readRow(int row) const
{
    auto item = std::make_shared<UlvoPlaylistItem>();
    const QAbstractItemModel* model = underlying.data();
    const int columns = model->columnCount();
    auto cell = [&](int column, int role = Qt::DisplayRole) {
        return column < columns ? model->data(model->index(row, column), role) : QVariant();
    };
    item->title = cell(TitleColumn).toString();
    item->uri = cell(UrlColumn).toString();
    item->duration = qMax(0, cell(DurationColumn).toString().toInt());
    item->uuid = cell(0, UlvoPlaylistItemUuidRole).toString();
    if (item->uuid.isEmpty())
        item->uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    return item;
}

QVector<UlvoPlaylistItemPtr> UlvoPlaylistBase::Private::readRows(int first, int last) const
{
    QVector<UlvoPlaylistItemPtr> items;
    items.reserve(last - first + 1);
    for (int row = first; row <= last; ++row)
        items.append(readRow(row));
    return items;
}

void UlvoPlaylistBase::Private::attach(QAbstractItemModel* model)
{
    underlying = model;
    if (!model)
        return;
    using M = QAbstractItemModel;
    connections = {
        connect(model, &M::rowsInserted, q,
                [this](const QModelIndex& p, int f, int l) { rowsInserted(p, f, l); }),
        connect(model, &M::rowsRemoved, q,
                [this](const QModelIndex& p, int f, int l) { rowsRemoved(p, f, l); }),
        connect(model, &M::dataChanged, q,
                [this](const QModelIndex& tl, const QModelIndex& br) { rowsChanged(tl, br); }),
        connect(model, &M::modelReset, q, [this] { resync(); }),
        connect(model, &M::layoutChanged, q, [this] { resync(); }),
        connect(model, &M::rowsMoved, q, [this] { resync(); }),
        connect(model, &QObject::destroyed, q, [this] { detach(); }),
    };
    resync();
}

void UlvoPlaylistBase::Private::detach()
{
    for (const QMetaObject::Connection& connection : qAsConst(connections))
        QObject::disconnect(connection);
    connections.clear();
    mirror.clear();
    underlying = nullptr;
}

void UlvoPlaylistBase::Private::resync()
{
    // A model that rearranged itself wholesale: its rows replace the items
    // mirrored from it (and only those), in the model's order.
    QVector<UlvoPlaylistItemPtr> kept;
    for (const UlvoPlaylistItemPtr& item : view->items()) {
        if (!mirror.contains(item))
            kept.append(item);
    }
    const int rows = underlying ? underlying->rowCount() : 0;
    mirror = rows > 0 ? readRows(0, rows - 1) : QVector<UlvoPlaylistItemPtr>();
    original.clear();
    shuffled = false;
    setOrder(kept + mirror);
}

void UlvoPlaylistBase::Private::rowsInserted(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid())
        return;
    const QVector<UlvoPlaylistItemPtr> items = readRows(first, last);
    // New rows go before the next listed row that follows them in the model,
    // so a filling model and the playlist keep the same order.
    int position = view->items().size();
    int originalPosition = original.size();
    for (int row = first; row < mirror.size(); ++row) {
        const int at = view->indexOf(mirror.at(row));
        if (at >= 0) {
            position = at;
            originalPosition = shuffled ? original.indexOf(mirror.at(row)) : 0;
            break;
        }
    }
    mirror.insert(first, items.size(), UlvoPlaylistItemPtr());
    std::copy(items.cbegin(), items.cend(), mirror.begin() + first);
    view->insertItems(position, items);
    if (shuffled) {
        original.insert(originalPosition, items.size(), UlvoPlaylistItemPtr());
        std::copy(items.cbegin(), items.cend(), original.begin() + originalPosition);
    }
    changed(position, 0, items.size());
}

void UlvoPlaylistBase::Private::rowsRemoved(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid() || first >= mirror.size())
        return;
    last = qMin(last, mirror.size() - 1);
    QVector<int> positions;
    for (int row = first; row <= last; ++row) {
        const int at = view->indexOf(mirror.at(row));
        if (at >= 0)
            positions.append(at);
        original.removeOne(mirror.at(row));
    }
    mirror.remove(first, last - first + 1);
    // Remove from the back in contiguous runs, so earlier positions hold.
    std::sort(positions.begin(), positions.end());
    while (!positions.isEmpty()) {
        int runStart = positions.size() - 1;
        while (runStart > 0 && positions.at(runStart - 1) == positions.at(runStart) - 1)
            --runStart;
        const int position = positions.at(runStart);
        const int count = positions.size() - runStart;
        view->removeItems(position, count);
        changed(position, count, 0);
        positions.resize(runStart);
    }
}

void UlvoPlaylistBase::Private::rowsChanged(const QModelIndex& topLeft,
                                            const QModelIndex& bottomRight)
{
    if (topLeft.parent().isValid())
        return;
    const int last = qMin(bottomRight.row(), mirror.size() - 1);
    for (int row = qMax(0, topLeft.row()); row <= last; ++row) {
        const UlvoPlaylistItemPtr fresh = readRow(row);
        UlvoPlaylistItem& item = *mirror.at(row);
        item.title = fresh->title;
        item.uri = fresh->uri;
        item.duration = fresh->duration;
        const int at = view->indexOf(mirror.at(row));
        if (at >= 0) {
            view->itemChanged(at);
            changed(at, 1, 1);
        }
    }
}

void UlvoPlaylistBase::Private::unlist(int position, int count)
{
    // The model keeps its rows: the playlist never edits a model.
    for (int i = position; i < position + count; ++i)
        original.removeOne(view->items().at(i));
    view->removeItems(position, count);
    changed(position, count, 0);
}

void UlvoPlaylistBase::Private::setOrder(const QVector<UlvoPlaylistItemPtr>& items)
{
    const int before = view->items().size();
    view->replaceAll(items);
    changed(0, before, items.size());
}

void UlvoPlaylistBase::Private::changed(int from, int removed, int added)
{
    if (removed == 0 && added == 0)
        return;
    pending.add(from, removed, added);
    if (flushPending)
        return;
    flushPending = true;
    QMetaObject::invokeMethod(q, [this] { flush(); }, Qt::QueuedConnection);
}

void UlvoPlaylistBase::Private::flush()
{
    flushPending = false;
    if (pending.isEmpty())
        return;
    const UlvoContentsChange change = pending;
    pending.clear();
    emit q->contentsChanged(uint(change.from()), uint(change.removed()), uint(change.added()));
}

bool UlvoPlaylistBase::Private::inRange(int index, const char* operation) const
{
    if (index >= 0 && index < view->items().size())
        return true;
    qWarning().noquote() << QStringLiteral("UlvoPlaylistBase::%1: index %2 out of range (size %3)")
                                .arg(QLatin1String(operation))
                                .arg(index)
                                .arg(view->items().size());
    return false;
}

UlvoPlaylistBase::UlvoPlaylistBase(const QString& id, const QString& name, QObject* parent)
    : UlvoPlaylist(id, name, parent)
    , d(new Private(this))
{
}

UlvoPlaylistBase::~UlvoPlaylistBase()
{
    d->detach();
    delete d;
}

void UlvoPlaylistBase::setUnderlyingModel(QAbstractItemModel* model)
{
    if (model == d->underlying)
        return;
    // The playlist's items are the model's rows: a new model replaces them.
    d->detach();
    d->setOrder({});
    d->attach(model);
}

QAbstractItemModel* UlvoPlaylistBase::underlyingModel() const
{
    return d->underlying.data();
}

QAbstractItemModel* UlvoPlaylistBase::model() const
{
    return d->view;
}

bool UlvoPlaylistBase::sort(const QString& key, int order)
{
    const bool byTitle = key == QLatin1String("title");
    const bool byDuration = key == QLatin1String("duration");
    const bool ascending = order == AtoZ || order == ShortToLong;
    const bool descending = order == ZtoA || order == LongToShort;
    if ((!byTitle && !byDuration) || (!ascending && !descending)) {
        qWarning().noquote() << "UlvoPlaylistBase::sort: unknown key or order" << key << order;
        return false;
    }
    auto less = [byTitle](const UlvoPlaylistItemPtr& a, const UlvoPlaylistItemPtr& b) {
        if (byTitle)
            return QString::compare(a->title, b->title, Qt::CaseInsensitive) < 0;
        return a->duration < b->duration;
    };
    QVector<UlvoPlaylistItemPtr> items = d->view->items();
    // Stable both ways: equal items keep their order in Z-A and long-to-short too.
    if (ascending)
        std::stable_sort(items.begin(), items.end(), less);
    else
        std::stable_sort(items.begin(), items.end(),
                         [&less](const auto& a, const auto& b) { return less(b, a); });
    d->shuffled = false;
    d->original.clear();
    d->setOrder(items);
    return true;
}

bool UlvoPlaylistBase::shuffle()
{
    if (!d->shuffled)
        d->original = d->view->items();
    QVector<UlvoPlaylistItemPtr> items = d->view->items();
    std::mt19937 random(QRandomGenerator::global()->generate());
    std::shuffle(items.begin(), items.end(), random);
    d->shuffled = true;
    d->setOrder(items);
    return true;
}

bool UlvoPlaylistBase::unshuffle()
{
    if (!d->shuffled)
        return false;
    const QVector<UlvoPlaylistItemPtr> items = d->original;
    d->shuffled = false;
    d->original.clear();
    d->setOrder(items);
    return true;
}

bool UlvoPlaylistBase::isShuffled() const
{
    return d->shuffled;
}

bool UlvoPlaylistBase::removeItem(int index)
{
    if (!d->inRange(index, "removeItem"))
        return false;
    d->unlist(index, 1);
    return true;
}

bool UlvoPlaylistBase::removeItems(int from, int to)
{
    if (!d->inRange(from, "removeItems") || !d->inRange(to, "removeItems"))
        return false;
    if (from > to) {
        qWarning().noquote() << "UlvoPlaylistBase::removeItems: empty range" << from << to;
        return false;
    }
    d->unlist(from, to - from + 1);
    return true;
}

bool UlvoPlaylistBase::clear()
{
    const int count = d->view->items().size();
    if (count > 0)
        d->unlist(0, count);
    d->original.clear();
    return true;
}

int UlvoPlaylistBase::size() const
{
    return d->view->items().size();
}

bool UlvoPlaylistBase::setRepeat(int mode)
{
    if (mode != RepeatAll && mode != RepeatOff && mode != RepeatOne) {
        qWarning().noquote() << "UlvoPlaylistBase::setRepeat: unknown mode" << mode;
        return false;
    }
    d->repeat = mode;
    return true;
}

int UlvoPlaylistBase::repeat() const
{
    return d->repeat;
}

UlvoMediaInfo UlvoPlaylistBase::mediaInfo(int index) const
{
    if (!d->inRange(index, "mediaInfo"))
        return UlvoMediaInfo();
    const UlvoPlaylistItem& item = *d->view->items().at(index);
    return UlvoMediaInfo(item.uuid, toUrl(item.uri), item.title, item.duration);
}
