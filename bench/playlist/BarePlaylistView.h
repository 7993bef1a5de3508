#pragma once

#include <QListView>

class QStandardItemModel;

class QAbstractItemModel;

// The baseline of the playlist edits: what a bare Qt program showing the same
// rows would run. A QStandardItemModel in a QListView that lays out uniform
// items, shown at the size, font and spacing of the music tab's playlist
// view, column 1 shown. Each edit is timed until the event loop is idle (the
// view laid out and repainted). GUI thread only.
//
// Qt 5's QStandardItemModel does not tell its items their new rows when it
// sorts, and each then looks for its row from where it was before: removing
// or deleting the items of a model sorted out of order takes time quadratic
// in its items (hours at a million). A view that sorted leaves its model to
// the end of the process instead of deleting it, and the edits that remove
// rows run on views that never sort.
class BarePlaylistView
{
public:
    explicit BarePlaylistView(const QListView& like);
    ~BarePlaylistView();

    // Rows `from` to `to` of `source` appended one by one as display texts,
    // column by column, as the playlist controller's append copies them.
    double timeAppend(const QAbstractItemModel& source, int from, int to);
    // Row `row` made current (untimed), then removed.
    double timeRemove(int row);
    double timeSort(Qt::SortOrder order);
    // The rows in a random order: a random key on each row, and a sort by it
    // (taking the rows out and putting them back costs a QStandardItemModel
    // time quadratic in its rows).
    double timeShuffle();
    // Empties a view that never sorted.
    void clear();
    int rowCount() const;

private:
    void append(const QAbstractItemModel& source, int from, int to);

    QStandardItemModel* m_model;
    bool m_sorted;
    QListView m_view;
};
