#pragma once

#include <QModelIndexList>

class QAbstractItemModel;
class QAbstractItemView;

// Model handling shared by the window's list views, which all show model
// column 1.
class UlvoItemViews
{
public:
    // Sets `model` (null empties the view) and deletes the selection model the
    // view replaced: Qt keeps it alive otherwise, and the playlist view gets a
    // new model on every contents change.
    static void setModel(QAbstractItemView* view, QAbstractItemModel* model);
    // The row of the view's current index when that index lies in column 1,
    // else -1.
    static int selectedRow(const QAbstractItemView* view);
    // The view's selected indexes; none before the view has had a model.
    static QModelIndexList selectedIndexes(const QAbstractItemView* view);
    // Rows under the root of the view's model, 0 without a model.
    static int rowCount(const QAbstractItemView* view);
};
