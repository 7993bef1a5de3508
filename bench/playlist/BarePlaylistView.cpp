/*
 * Times appends, removals, sorts and shuffles on a plain QStandardItemModel shown in a QListView.
 * Each timed edit goes as a callable to one helper, which runs it and then the event loop until
 * idle, so the figure covers layout and repaint as well. Preparation, such as picking a row, is
 * settled before the clock starts. The first sort or shuffle sets a flag that keeps the destructor
 * from deleting the model and rules out clear() from then on.
 */
#include "BarePlaylistView.h"

#include "EventLoopIdle.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStandardItemModel>

#include <functional>
#include <random>

namespace {

constexpr int TimeoutMs = 120000;
constexpr int TitleColumn = 1;
constexpr int ShuffleKeyRole = Qt::UserRole + 1;

double timeUntilIdle(const std::function<void()>& edit)
{
    QElapsedTimer clock;
    clock.start();
    edit();
    // A negative time tells the caller that the loop did not go idle within TimeoutMs.
    if (!EventLoopIdle::run(TimeoutMs))
        return -1;
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

BarePlaylistView::BarePlaylistView(const QListView& like)
    : m_model(new QStandardItemModel)
    , m_sorted(false)
{
    m_view.setFont(like.font());
    m_view.setSpacing(like.spacing());
    m_view.setSelectionMode(like.selectionMode());
    m_view.setUniformItemSizes(true);
    m_view.setModel(m_model);
    m_view.setModelColumn(TitleColumn);
    m_view.resize(like.size());
    m_view.show();
    EventLoopIdle::run(TimeoutMs);
}

BarePlaylistView::~BarePlaylistView()
{
    // m_view is destroyed only after this body, so it must let go of the model before the model is
    // deleted.
    m_view.setModel(nullptr);
    if (!m_sorted)
        delete m_model;
}

double BarePlaylistView::timeAppend(const QAbstractItemModel& source, int from, int to)
{
    return timeUntilIdle([&] { append(source, from, to); });
}

double BarePlaylistView::timeRemove(int row)
{
    // As a tester picks the row first.
    m_view.setCurrentIndex(m_model->index(row, TitleColumn));
    // Settles the change of current row first, so its repaint is not charged to the removal.
    EventLoopIdle::run(TimeoutMs);
    return timeUntilIdle([&] { m_model->removeRow(row); });
}

double BarePlaylistView::timeSort(Qt::SortOrder order)
{
    m_sorted = true;
    return timeUntilIdle([&] { m_model->sort(TitleColumn, order); });
}

double BarePlaylistView::timeShuffle()
{
    m_sorted = true;
    return timeUntilIdle([&] {
        std::mt19937 random(QRandomGenerator::global()->generate());
        for (int row = 0; row < m_model->rowCount(); ++row)
            m_model->item(row, 0)->setData(uint(random()), ShuffleKeyRole);
        m_model->setSortRole(ShuffleKeyRole);
        m_model->sort(0);
        // Without this, a later timeSort would order the rows by the random keys instead of the
        // titles.
        m_model->setSortRole(Qt::DisplayRole);
    });
}

void BarePlaylistView::clear()
{
    Q_ASSERT(!m_sorted);
    m_model->removeRows(0, m_model->rowCount());
    EventLoopIdle::run(TimeoutMs);
}

int BarePlaylistView::rowCount() const
{
    return m_model->rowCount();
}

void BarePlaylistView::append(const QAbstractItemModel& source, int from, int to)
{
    for (int row = from; row <= to; ++row) {
        QList<QStandardItem*> items;
        for (int column = 0; column < source.columnCount(); ++column)
            items.append(new QStandardItem(source.data(source.index(row, column)).toString()));
        // The model takes ownership of the new items.
        m_model->appendRow(items);
    }
}
