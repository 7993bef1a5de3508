#pragma once

#include <QList>
#include <QModelIndex>
#include <QObject>

class QAbstractItemModel;
class QStandardItemModel;
class UlvoMainWindow;
class UlvoSource;

// The browse tab's engine. Browsing a source yields no model yet; the source
// model (one row per source, its name in column 1) is what a descent would
// start from. Lives on the GUI thread as a child of the source controller.
class UlvoBrowseController : public QObject
{
    Q_OBJECT
public:
    UlvoBrowseController(QObject* parent, UlvoMainWindow* window);
    ~UlvoBrowseController() override;

    QAbstractItemModel* browse(QList<UlvoSource*> sources);
    QAbstractItemModel* browseSources(QList<UlvoSource*> sources);
    QStandardItemModel* generateSourceModel(QList<UlvoSource*> sources);
    QAbstractItemModel* browseRootNodeFromSource(QList<UlvoSource*> sources, int index);
    QAbstractItemModel* browseSelectedItem(QModelIndex index);
    void cancelOngoingBrowse();
    bool isOngoing();
    void clearBrowseResults();
    bool isContainerItem(int row);

private slots:
    void modelUpdatedSlot();

private:
    bool m_hasResults;
    bool m_rootBrowse;
    // The last source model built; the caller that shows it decides its life.
    QStandardItemModel* m_model;
    bool m_ongoing;
    UlvoMainWindow* m_mainWindow;
};
