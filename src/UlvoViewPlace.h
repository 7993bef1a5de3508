#pragma once

#include <QPersistentModelIndex>
#include <QString>

class QListView;

// Where a list view is in its rows: the current row and the row at the top
// of the viewport. Kept across rows inserted and removed around them (a
// result that refreshes itself from the index), or found again by their URL
// (model column 2) in a new model with the same items.
class UlvoViewPlace
{
public:
    void save(const QListView* view);
    // After rows came and went in place: the saved rows where they are now.
    // A current row that went leaves nothing current or selected.
    void restore(QListView* view) const;
    // After the view was given a new model: the rows with the saved URLs.
    void restoreByUrl(QListView* view) const;

private:
    QPersistentModelIndex m_current;
    QPersistentModelIndex m_top;
    QString m_currentUrl;
    QString m_topUrl;
    bool m_hadCurrent = false;
};
