#pragma once

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QAbstractItemModel;
class QStandardItemModel;
class UlvoBrowseModel;
class UlvoMainWindow;
class UlvoSource;

// The browse tab's engine. An empty view browses to the registry's sources
// (the source model: one row per source, its name in column 1); a source
// picked there is browsed from its top level, and a container picked in a
// level is browsed into. Every level below the sources starts with "..",
// which leads one level back up (from a source's top level, to the sources).
// The engine is ongoing, and the browse button reads "Cancel", while a level
// fills. Lives on the GUI thread as a child of the source controller.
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

    // The level shown (null while the sources or nothing are), and the source
    // it belongs to (null once withdrawn).
    UlvoBrowseModel* currentLevel() const;
    UlvoSource* currentSource() const;
    // The source model is what the view shows; `row` names a source of it.
    bool showsSources() const;
    UlvoSource* sourceAt(int row) const;

private slots:
    void modelUpdatedSlot();
    void levelFailed(const QString& message);

private:
    QAbstractItemModel* startLevel(UlvoBrowseModel* level);
    QAbstractItemModel* shownModel() const;
    void releaseLevel();

    bool m_hasResults;
    bool m_rootBrowse;
    // The last source model built; the caller that shows it decides its life.
    QStandardItemModel* m_model;
    bool m_ongoing;
    UlvoMainWindow* m_mainWindow;
    // The sources the source model lists, in its order.
    QList<QPointer<UlvoSource>> m_listedSources;
    bool m_showingSources;
    QPointer<UlvoSource> m_source;
    // The containers from the source's top level ("") to the one shown.
    QStringList m_path;
    QPointer<UlvoBrowseModel> m_level;
};
