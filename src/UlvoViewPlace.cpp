/*
 * Remembers which row of a list view is current and which is at the top, and brings the view back
 * to them. save must run before the rows or the model change; it records each row both as a
 * persistent index and as a URL. restore uses the indexes, which follow their rows within one
 * model, while restoreByUrl uses the URLs, because an index cannot move to another model.
 */
#include "UlvoViewPlace.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QListView>

namespace {

constexpr int UrlColumn = 2;

QString urlOf(const QModelIndex& index)
{
    return index.isValid() ? index.sibling(index.row(), UrlColumn).data().toString() : QString();
}

// The row in column `column` whose URL is `url`, searched from the top.
QModelIndex rowWithUrl(const QAbstractItemModel* model, const QString& url, int column)
{
    // An empty URL stands for no saved row; searching for it could match a row that has no URL.
    if (!model || url.isEmpty())
        return QModelIndex();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, UrlColumn).data().toString() == url)
            return model->index(row, column);
    }
    return QModelIndex();
}

// The first row the viewport shows: items keep the view's spacing between
// them and around them, so the very top may be a gap.
QModelIndex topRow(const QListView* view)
{
    const int x = view->viewport()->width() / 2;
    // A spacing of 10 lets the probe go down 24 pixels, or less in a lower viewport.
    const int reach = qMin(view->viewport()->height(), 2 * view->spacing() + 4);
    for (int y = 0; y <= reach; ++y) {
        const QModelIndex index = view->indexAt(QPoint(x, y));
        if (index.isValid())
            return index;
    }
    return QModelIndex();
}

void scrollToTop(QListView* view, const QModelIndex& top)
{
    if (top.isValid())
        view->scrollTo(top, QAbstractItemView::PositionAtTop);
}

} // namespace

void UlvoViewPlace::save(const QListView* view)
{
    const QModelIndex current = view->currentIndex();
    // An index whose row was removed looks the same as one that was never valid; the flag tells
    // the two apart in restore.
    m_hadCurrent = current.isValid();
    m_current = current;
    m_top = topRow(view);
    m_currentUrl = urlOf(current);
    m_topUrl = urlOf(m_top);
}

void UlvoViewPlace::restore(QListView* view) const
{
    QItemSelectionModel* selection = view->selectionModel();
    // Qt moves the current index to a neighbour when its row is removed, so that choice is taken
    // back here.
    if (m_hadCurrent && !m_current.isValid() && selection) {
        selection->clearSelection();
        selection->clearCurrentIndex();
    }
    scrollToTop(view, m_top);
}

void UlvoViewPlace::restoreByUrl(QListView* view) const
{
    const int column = view->modelColumn();
    const QModelIndex current = rowWithUrl(view->model(), m_currentUrl, column);
    if (current.isValid() && view->selectionModel()) {
        view->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    }
    scrollToTop(view, rowWithUrl(view->model(), m_topUrl, column));
}
