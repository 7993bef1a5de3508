#include "UlvoItemViews.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QItemSelectionModel>

void UlvoItemViews::setModel(QAbstractItemView* view, QAbstractItemModel* model)
{
    QItemSelectionModel* replaced = view->selectionModel();
    view->setModel(model);
    // The view gives every new model a selection model of its own, so nothing
    // else refers to the old one. Setting the same model again keeps it.
    if (replaced && replaced != view->selectionModel())
        delete replaced;
}

int UlvoItemViews::selectedRow(const QAbstractItemView* view)
{
    const QModelIndex current = view->currentIndex();
    return current.column() == 1 ? current.row() : -1;
}

QModelIndexList UlvoItemViews::selectedIndexes(const QAbstractItemView* view)
{
    const QItemSelectionModel* selection = view->selectionModel();
    return selection ? selection->selectedIndexes() : QModelIndexList();
}

int UlvoItemViews::rowCount(const QAbstractItemView* view)
{
    const QAbstractItemModel* model = view->model();
    return model ? model->rowCount() : 0;
}
