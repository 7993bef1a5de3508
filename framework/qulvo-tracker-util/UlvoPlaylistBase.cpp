/*
 * Keeps an ordered list of items fed by the rows of an item model, and adds sorting, shuffling and
 * repeat. Model signals reach rowsInserted(), rowsRemoved(), rowsChanged() or resync(), which
 * update the row-by-row mirror and then the listed items. Sorting and removing through the
 * playlist touch the listed items only, so the mirror is what still ties a listed item to its row.
 * Edits are folded into one pending change, which flush() announces from the event loop, so
 * listeners hear once of a whole run of edits.
 */
#include "UlvoPlaylistBase.h"

#include "UlvoContentsChange_p.h"
#include "UlvoPlaylistItem.h"
#include "UlvoPlaylistItemModel.h"
#include "UlvoTrackerModel.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QtDebug>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>

namespace {

// A title as QString::compare(..., Qt::CaseInsensitive) sees it, code unit by
// code unit folded (a surrogate pair's low unit as the folded code point):
// sorting by these keys orders exactly as that comparison does, without
// folding both titles again for every comparison.
std::u32string foldedKey(const QString& title)
{
    // Holds one entry per UTF-16 unit: "Ab" gives a and b, while the pair D801 DC00 gives D801 and
    // then 10428, the folded form of code point 10400.
    std::u32string key;
    key.reserve(size_t(title.size()));
    uint last = 0;
    for (const QChar character : title) {
        const uint unit = character.unicode();
        const uint point = QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(last)
            ? QChar::surrogateToUcs4(ushort(last), ushort(unit))
            : unit;
        key.push_back(char32_t(QChar::toCaseFolded(point)));
        last = unit;
    }
    return key;
}

// Stable both ways: equal items keep their order in Z-A and long-to-short too.
template <class Key> void sortStably(QVector<int>* order, const QVector<Key>& keys, bool ascending)
{
    // The descending case swaps the operands and does not reverse the result, which would turn
    // equal items around. Durations 30, 10, 30 give the indexes 1, 0, 2 ascending and 0, 2, 1
    // descending.
    if (ascending)
        std::stable_sort(order->begin(), order->end(),
                         [&keys](int a, int b) { return keys.at(a) < keys.at(b); });
    else
        std::stable_sort(order->begin(), order->end(),
                         [&keys](int a, int b) { return keys.at(b) < keys.at(a); });
}

} // namespace

// Items are mirrored from the underlying model by row (`mirror`), and listed
// in the playlist's own order by the item model (`view`). The underlying model
// is only ever read, inside its own signals, and forgotten when it goes.
// While shuffled, every listed item has a random key (`shuffleKeys`, in the
// view's order); the play order is the items by key, worked out when asked.
class UlvoPlaylistBase::Private
{
public:
    explicit Private(UlvoPlaylistBase* playlist)
        : q(playlist)
        , view(new UlvoPlaylistItemModel(playlist))
        , shuffled(false)
        , playOrderValid(false)
        , repeat(UlvoPlaylist::RepeatOff)
        , random(QRandomGenerator::global()->generate64())
        , modeChanged(false)
        , flushPending(false)
    {
    }

    UlvoPlaylistItemPtr readRow(int row, const UlvoPlaylistItem* previous = nullptr) const;
    UlvoPlaylistItems readRows(int first, int last) const;
    void attach(QAbstractItemModel* model);
    void detach();
    void resync();
    void rowsInserted(const QModelIndex& parent, int first, int last);
    int listPositionBefore(int mirrorRow) const;
    void rowsRemoved(const QModelIndex& parent, int first, int last);
    void rowsChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void list(int position, const UlvoPlaylistItems& items);
    void unlist(int position, int count);
    void setOrder(const UlvoPlaylistItems& items);
    QVector<quint64> newShuffleKeys(int count);
    void setShuffled(bool on);
    void ensurePlayOrder() const;
    void changed(int from, int removed, int added);
    void playModeChanged();
    void scheduleFlush();
    void flush();
    bool inRange(int index, const char* operation) const;

    UlvoPlaylistBase* q;
    QPointer<QAbstractItemModel> underlying;
    QVector<QMetaObject::Connection> connections;
    // Set between the tracker model's aboutToApplyRefresh and refreshApplied signals.
    bool refreshing = false;
    // While a model is attached, entry n belongs to its row n; null marks a row that was inserted
    // during a refresh and never listed.
    UlvoPlaylistItems mirror;
    UlvoPlaylistItemModel* view;
    bool shuffled;
    // Same length and order as the listed items while shuffled, empty otherwise.
    QVector<quint64> shuffleKeys;
    mutable QVector<int> playOrder; // play position -> index
    mutable QVector<int> playPositions; // index -> play position
    mutable bool playOrderValid;
    int repeat;
    std::mt19937_64 random;
    UlvoContentsChange pending;
    bool modeChanged;
    bool flushPending;
};

// `previous`: the item a changed row had, whose uuid it keeps unless the row
// names one.
UlvoPlaylistItemPtr UlvoPlaylistBase::Private::readRow(int row,
                                                       const UlvoPlaylistItem* previous) const
{
    auto item = std::make_shared<UlvoPlaylistItem>();
    const QAbstractItemModel* model = underlying.data();
    const int columns = model->columnCount();
    auto cell = [&](int column, int role = Qt::DisplayRole) {
        // A model with fewer columns yields empty values, so a missing title or url becomes an
        // empty string and a missing duration becomes 0.
        return column < columns ? model->data(model->index(row, column), role) : QVariant();
    };
    item->title = cell(UlvoTrackerModel::TextColumn).toString();
    item->uri = cell(UlvoTrackerModel::UrlColumn).toString();
    // Text that is not a whole number converts to 0 and a negative duration is raised to 0, so -5
    // and 3:25 both give 0.
    item->duration = qMax(0, cell(UlvoTrackerModel::DurationColumn).toString().toInt());
    const QString stored = cell(0, UlvoPlaylistItemUuidRole).toString();
    if (!stored.isEmpty()) {
        item->setUuid(stored);
    } else if (previous) {
        // Keeping the identity lets indexOfItem() still find the item after its row is edited.
        item->uuid = previous->uuid;
        item->uuidName = previous->uuidName;
    } else {
        item->uuid = UlvoPlaylistItem::newUuid();
    }
    return item;
}

UlvoPlaylistItems UlvoPlaylistBase::Private::readRows(int first, int last) const
{
    UlvoPlaylistItems items;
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
    // A result that refreshes itself from the index changes under the
    // playlist, which keeps the items it has: the rows the refresh inserts
    // or removes only keep the mirror in step with the model's rows.
    if (auto* tracker = qobject_cast<UlvoTrackerModel*>(model)) {
        connections << connect(tracker, &UlvoTrackerModel::aboutToApplyRefresh, q,
                               [this] { refreshing = true; })
                    << connect(tracker, &UlvoTrackerModel::refreshApplied, q,
                               [this] { refreshing = false; });
    }
    resync();
}

void UlvoPlaylistBase::Private::detach()
{
    for (const QMetaObject::Connection& connection : qAsConst(connections))
        QObject::disconnect(connection);
    connections.clear();
    // Only the link to the model goes; the listed items stay, so a playlist outlives the contents
    // of a destroyed model.
    mirror.clear();
    underlying = nullptr;
}

void UlvoPlaylistBase::Private::resync()
{
    // A model that rearranged itself wholesale: its rows replace the items
    // mirrored from it (and only those), in the model's order.
    QSet<const UlvoPlaylistItem*> mirrored;
    mirrored.reserve(mirror.size());
    for (const UlvoPlaylistItemPtr& item : qAsConst(mirror))
        mirrored.insert(item.get());
    UlvoPlaylistItems kept;
    // Compared by address, since a mirrored item and its listed entry are the same object. Listed
    // items whose rows a refresh removed are no longer in the mirror, so they are kept, ahead of
    // the model's rows.
    for (const UlvoPlaylistItemPtr& item : view->items()) {
        if (!mirrored.contains(item.get()))
            kept.append(item);
    }
    const int rows = underlying ? underlying->rowCount() : 0;
    // With a model that is empty or gone, only the kept items remain. Rows that name no uuid get
    // new ones here, as no previous item is passed to readRow().
    mirror = rows > 0 ? readRows(0, rows - 1) : UlvoPlaylistItems();
    setOrder(kept + mirror);
}

void UlvoPlaylistBase::Private::rowsInserted(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid())
        return;
    if (refreshing) {
        // Rows that were never listed: nothing plays from them.
        mirror.insert(first, last - first + 1, UlvoPlaylistItemPtr());
        return;
    }
    const UlvoPlaylistItems items = readRows(first, last);
    // New rows go before the next listed row that follows them in the model,
    // so a filling model and the playlist keep the same order.
    const int position = listPositionBefore(first);
    // The position had to be found before this insertion, while the entries from first on were
    // still the rows that follow the new ones.
    mirror.insert(first, items.size(), UlvoPlaylistItemPtr());
    std::copy(items.cbegin(), items.cend(), mirror.begin() + first);
    list(position, items);
}

// Where rows inserted at `mirrorRow` are listed: before the listed item of
// the lowest mirrored row from there on, else at the end. Appending rows, as
// a filling model does, finds the end at once.
int UlvoPlaylistBase::Private::listPositionBefore(int mirrorRow) const
{
    const int end = view->items().size();
    if (mirrorRow >= mirror.size())
        return end;
    // With mirror rows A, B, C listed as C, A, B, a row inserted at 1 looks for B and C. C is met
    // at position 0 with row 2, then B at position 2 with the lower row 1, so the new row is
    // listed at 2, before B.
    QHash<const UlvoPlaylistItem*, int> following;
    following.reserve(mirror.size() - mirrorRow);
    for (int row = mirrorRow; row < mirror.size(); ++row) {
        if (mirror.at(row))
            following.insert(mirror.at(row).get(), row);
    }
    int position = end;
    int lowest = mirror.size();
    const UlvoPlaylistItems& listed = view->items();
    for (int at = 0; at < listed.size(); ++at) {
        const auto found = following.constFind(listed.at(at).get());
        if (found != following.constEnd() && found.value() < lowest) {
            lowest = found.value();
            position = at;
        }
    }
    return position;
}

void UlvoPlaylistBase::Private::rowsRemoved(const QModelIndex& parent, int first, int last)
{
    if (parent.isValid() || first >= mirror.size())
        return;
    last = qMin(last, mirror.size() - 1);
    if (refreshing) {
        mirror.remove(first, last - first + 1);
        return;
    }
    QSet<const UlvoPlaylistItem*> gone;
    gone.reserve(last - first + 1);
    for (int row = first; row <= last; ++row) {
        if (mirror.at(row))
            gone.insert(mirror.at(row).get());
    }
    // The addresses in gone are only compared from here on, never followed, as an item that is no
    // longer listed may be freed with its mirror entry.
    mirror.remove(first, last - first + 1);
    QVector<int> positions;
    const UlvoPlaylistItems& listed = view->items();
    for (int at = 0; at < listed.size() && positions.size() < gone.size(); ++at) {
        if (gone.contains(listed.at(at).get()))
            positions.append(at);
    }
    // Remove from the back in contiguous runs, so earlier positions hold.
    while (!positions.isEmpty()) {
        // Positions 1, 2, 5 become unlist(5, 1) and then unlist(1, 2).
        int runStart = positions.size() - 1;
        while (runStart > 0 && positions.at(runStart - 1) == positions.at(runStart) - 1)
            --runStart;
        unlist(positions.at(runStart), positions.size() - runStart);
        positions.resize(runStart);
    }
}

void UlvoPlaylistBase::Private::rowsChanged(const QModelIndex& topLeft,
                                            const QModelIndex& bottomRight)
{
    if (topLeft.parent().isValid() || refreshing)
        return;
    const int last = qMin(bottomRight.row(), mirror.size() - 1);
    QHash<const UlvoPlaylistItem*, UlvoPlaylistItemPtr> fresh;
    for (int row = qMax(0, topLeft.row()); row <= last; ++row) {
        if (!mirror.at(row))
            continue; // a row a refresh brought, never listed
        // A new object takes the place of the old item, which stays unchanged for whoever still
        // holds a pointer to it, such as from an earlier items() call.
        const UlvoPlaylistItemPtr item = readRow(row, mirror.at(row).get());
        fresh.insert(mirror.at(row).get(), item);
        mirror[row] = item;
    }
    // A copy, because replaceItem() changes the view's list during the loop.
    const UlvoPlaylistItems listed = view->items();
    for (int at = 0; at < listed.size() && !fresh.isEmpty(); ++at) {
        const UlvoPlaylistItemPtr item = fresh.take(listed.at(at).get());
        if (!item)
            continue;
        view->replaceItem(at, item);
        // Swapping one item for one leaves the shuffle keys and the play order as they are.
        changed(at, 1, 1);
    }
}

void UlvoPlaylistBase::Private::list(int position, const UlvoPlaylistItems& items)
{
    view->insertItems(position, items);
    if (shuffled) {
        // Only the new items get keys, so the others keep their play order among themselves. Keys
        // 50, 10, 90 play as 1, 0, 2; a fourth item with key 30 makes that 1, 3, 0, 2.
        const QVector<quint64> keys = newShuffleKeys(items.size());
        shuffleKeys.insert(position, keys.size(), 0);
        std::copy(keys.cbegin(), keys.cend(), shuffleKeys.begin() + position);
    }
    playOrderValid = false;
    changed(position, 0, items.size());
}

void UlvoPlaylistBase::Private::unlist(int position, int count)
{
    // The model keeps its rows: the playlist never edits a model.
    view->removeItems(position, count);
    if (shuffled)
        shuffleKeys.remove(position, count);
    playOrderValid = false;
    changed(position, count, 0);
}

void UlvoPlaylistBase::Private::setOrder(const UlvoPlaylistItems& items)
{
    const int before = view->items().size();
    view->replaceAll(items);
    // Any position may hold a different item now, so all keys are drawn afresh and a shuffled
    // playlist gets a new play order.
    if (shuffled)
        shuffleKeys = newShuffleKeys(items.size());
    playOrderValid = false;
    changed(0, before, items.size());
}

QVector<quint64> UlvoPlaylistBase::Private::newShuffleKeys(int count)
{
    QVector<quint64> keys(count);
    for (quint64& key : keys)
        key = random();
    return keys;
}

void UlvoPlaylistBase::Private::setShuffled(bool on)
{
    // Turning it on while it is already on draws new keys and so shuffles again.
    shuffled = on;
    shuffleKeys = on ? newShuffleKeys(view->items().size()) : QVector<quint64>();
    playOrderValid = false;
    playModeChanged();
}

void UlvoPlaylistBase::Private::ensurePlayOrder() const
{
    if (playOrderValid)
        return;
    // Reached only while shuffled, since the comparison below needs a key for every listed item.
    const int count = view->items().size();
    playOrder.resize(count);
    std::iota(playOrder.begin(), playOrder.end(), 0);
    // Equal keys fall back to the index, so the same keys give the same order each time it is
    // worked out.
    std::sort(playOrder.begin(), playOrder.end(), [this](int a, int b) {
        return shuffleKeys.at(a) != shuffleKeys.at(b) ? shuffleKeys.at(a) < shuffleKeys.at(b)
                                                      : a < b;
    });
    // The inverse table: a play order of 1, 3, 0, 2 gives the play positions 2, 0, 3, 1.
    playPositions.resize(count);
    for (int position = 0; position < count; ++position)
        playPositions[playOrder.at(position)] = position;
    playOrderValid = true;
}

void UlvoPlaylistBase::Private::changed(int from, int removed, int added)
{
    // An edit of nothing, such as replacing an empty list by an empty one, would otherwise be
    // announced as a change.
    if (removed == 0 && added == 0)
        return;
    pending.add(from, removed, added);
    scheduleFlush();
}

void UlvoPlaylistBase::Private::playModeChanged()
{
    modeChanged = true;
    scheduleFlush();
}

void UlvoPlaylistBase::Private::scheduleFlush()
{
    // One queued call serves every edit made before it runs.
    if (flushPending)
        return;
    flushPending = true;
    // Queued on q, so the signals come once control is back in the event loop, and the call is
    // dropped if the playlist is deleted first.
    QMetaObject::invokeMethod(
        q, [this] { flush(); }, Qt::QueuedConnection);
}

void UlvoPlaylistBase::Private::flush()
{
    // The state is reset before any signal goes out, so an edit made by a receiver schedules a new
    // flush and is not lost.
    flushPending = false;
    const bool mode = modeChanged;
    modeChanged = false;
    if (!pending.isEmpty()) {
        const UlvoContentsChange change = pending;
        pending.clear();
        emit q->contentsChanged(uint(change.from()), uint(change.removed()), uint(change.added()));
    }
    // Contents go first, so a receiver of the mode change has already been told about the items it
    // now sees.
    if (mode)
        emit q->playModeChanged();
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
    // The connected lambdas use the Private object, so they have to be cut off before it is
    // deleted.
    d->detach();
    delete d;
}

void UlvoPlaylistBase::setUnderlyingModel(QAbstractItemModel* model)
{
    if (model == d->underlying)
        return;
    // The playlist's items are the model's rows: a new model replaces them.
    d->detach();
    // The mirror is empty by now, so without this resync() would take the old items for ones to
    // keep and list them ahead of the new rows.
    d->setOrder({});
    d->attach(model);
}

QAbstractItemModel* UlvoPlaylistBase::underlyingModel() const
{
    return d->underlying.data();
}

UlvoPlaylistItems UlvoPlaylistBase::items() const
{
    return d->view->items();
}

UlvoPlaylistItems UlvoPlaylistBase::items(int from, int count) const
{
    return d->view->items().mid(from, count);
}

QAbstractItemModel* UlvoPlaylistBase::model() const
{
    return d->view;
}

bool UlvoPlaylistBase::sort(const QString& key, int order)
{
    const bool byTitle = key == QLatin1String("title");
    const bool byDuration = key == QLatin1String("duration");
    // A direction is accepted under either name, so title with ShortToLong sorts A to Z.
    const bool ascending = order == AtoZ || order == ShortToLong;
    const bool descending = order == ZtoA || order == LongToShort;
    if ((!byTitle && !byDuration) || (!ascending && !descending)) {
        qWarning().noquote() << "UlvoPlaylistBase::sort: unknown key or order" << key << order;
        return false;
    }
    const UlvoPlaylistItems& items = d->view->items();
    // Indexes are sorted, not items: entry n ends up naming the old index of the item that goes to
    // position n.
    QVector<int> sorted(items.size());
    std::iota(sorted.begin(), sorted.end(), 0);
    if (byTitle) {
        QVector<std::u32string> keys;
        keys.reserve(items.size());
        for (const UlvoPlaylistItemPtr& item : items)
            keys.append(foldedKey(item->title));
        sortStably(&sorted, keys, ascending);
    } else {
        QVector<int> keys;
        keys.reserve(items.size());
        for (const UlvoPlaylistItemPtr& item : items)
            keys.append(item->duration);
        sortStably(&sorted, keys, ascending);
    }
    // Sorting asks for that order to be played.
    if (d->shuffled)
        d->setShuffled(false);
    // The mirror is left alone, as it follows the model's rows. The sort is done once and not kept
    // up: rows inserted later are placed by their neighbours in the model.
    d->view->reorder(sorted);
    d->playOrderValid = false;
    d->changed(0, items.size(), items.size());
    return true;
}

bool UlvoPlaylistBase::shuffle()
{
    d->setShuffled(true);
    return true;
}

bool UlvoPlaylistBase::unshuffle()
{
    if (!d->shuffled)
        return false;
    d->setShuffled(false);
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
    // Both ends are included, so 2 to 4 removes three items. An empty playlist fails here, since
    // no index is in range.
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
    // Unlisted as one edit. The mirror keeps its rows, so a row inserted later is listed alone.
    if (count > 0)
        d->unlist(0, count);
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
    // Setting the current mode again succeeds without an announcement, which spares listeners such
    // as the store a needless save.
    if (mode != d->repeat) {
        d->repeat = mode;
        d->playModeChanged();
    }
    return true;
}

int UlvoPlaylistBase::repeat() const
{
    return d->repeat;
}

UlvoMediaInfo UlvoPlaylistBase::mediaInfo(int index) const
{
    // -1 is how renderers and views say "no item": asking for it is no fault.
    if (index == -1 || !d->inRange(index, "mediaInfo"))
        return UlvoMediaInfo();
    const UlvoPlaylistItem& item = *d->view->items().at(index);
    return UlvoMediaInfo(item.uuidText(), item.url(), item.title, item.duration);
}

int UlvoPlaylistBase::playPosition(int index) const
{
    if (index < 0 || index >= size())
        return -1;
    if (!d->shuffled)
        return index;
    // The tables are built on the first question after playOrderValid was cleared and reused until
    // it is cleared again.
    d->ensurePlayOrder();
    return d->playPositions.at(index);
}

int UlvoPlaylistBase::indexAtPlayPosition(int position) const
{
    if (position < 0 || position >= size())
        return -1;
    if (!d->shuffled)
        return position;
    d->ensurePlayOrder();
    return d->playOrder.at(position);
}

int UlvoPlaylistBase::indexOfItem(const QString& uuid) const
{
    if (uuid.isEmpty())
        return -1;
    // If ownUuid() yields a null uuid, the text is compared with uuidName; otherwise the uuid is
    // compared, and only on items without a name. The first match wins, so a duplicate resolves to
    // the lowest index.
    const QUuid own = UlvoPlaylistItem::ownUuid(uuid);
    const UlvoPlaylistItems& items = d->view->items();
    for (int i = 0; i < items.size(); ++i) {
        const UlvoPlaylistItem& item = *items.at(i);
        if (own.isNull() ? item.uuidName == uuid : item.uuidName.isEmpty() && item.uuid == own)
            return i;
    }
    return -1;
}
