/*
 * Turns each browse request into the item model the view should show next, and tracks where in a
 * source's tree that model sits. browse() picks the step from the window's row count and
 * selection; going into a source, into a container or up from one ends in startLevel(), unless the
 * way up leads back to browseSources(). m_path holds the container ids down to the level shown, so
 * its last entry is the one browsed. A level is returned before it is filled, and its completed()
 * or error() signal, or a cancel, ends the ongoing state.
 */
#include "UlvoBrowseController.h"

#include "UlvoBrowseModel.h"
#include "UlvoMainWindow.h"
#include "UlvoSource.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStandardItemModel>

namespace {

const int kSourceModelColumns = 2;
// The only column generateSourceModel() fills; column 0 stays without data.
const int kSourceNameColumn = 1;

QString trBrowse(const char* text)
{
    return QCoreApplication::translate("UlvoBrowseController", text);
}

} // namespace

UlvoBrowseController::UlvoBrowseController(QObject* parent, UlvoMainWindow* window)
    : QObject(parent)
    , m_hasResults(false)
    , m_rootBrowse(false)
    , m_model(nullptr)
    , m_ongoing(false)
    , m_mainWindow(window)
    , m_showingSources(false)
{
}

UlvoBrowseController::~UlvoBrowseController()
{
    delete m_model;
    delete m_level;
}

// What the browse button does with the view: an empty one shows the sources;
// a selected source or container is browsed into. (The button itself stops
// before this when rows are shown and none is selected.)
QAbstractItemModel* UlvoBrowseController::browse(QList<UlvoSource*> sources)
{
    if (m_mainWindow->browseResultCount() == 0)
        return browseSources(sources);
    const int row = m_mainWindow->selectedBrowseResultItemIndex();
    if (row < 0)
        return shownModel();
    if (m_showingSources)
        return browseRootNodeFromSource(sources, row);
    // Without a level the invalid index makes browseSelectedItem() hand back the model already
    // shown.
    return browseSelectedItem(m_level ? m_level->index(row, UlvoBrowseModel::TextColumn)
                                      : QModelIndex());
}

QAbstractItemModel* UlvoBrowseController::browseSources(QList<UlvoSource*> sources)
{
    qDebug() << "QAbstractItemModel* UlvoBrowseController::browseSources(QList<UlvoSource*>)";
    // The model shown before goes once the view holds the new one.
    if (m_model)
        m_model->deleteLater();
    m_model = generateSourceModel(sources);
    if (m_model->rowCount() > 0)
        m_hasResults = true;
    m_listedSources.clear();
    // Kept as QPointers: a source destroyed later reads as null here, while the other rows keep
    // their numbers.
    for (UlvoSource* source : sources)
        m_listedSources.append(source);
    releaseLevel();
    m_path.clear();
    m_source = nullptr;
    m_showingSources = true;
    m_mainWindow->updateBrowseErrorLabel(QString());
    return m_model;
}

QStandardItemModel* UlvoBrowseController::generateSourceModel(QList<UlvoSource*> sources)
{
    qDebug() << "QStandardItemModel* UlvoBrowseController::generateSourceModel"
                "(QList<UlvoSource*>)";
    auto* model = new QStandardItemModel(sources.size(), kSourceModelColumns);
    for (int i = 0; i < sources.size(); ++i) {
        model->setData(model->index(i, kSourceNameColumn), QVariant(sources.at(i)->name()),
                       Qt::EditRole);
    }
    return model;
}

QAbstractItemModel* UlvoBrowseController::browseRootNodeFromSource(QList<UlvoSource*> sources,
                                                                   int index)
{
    qDebug() << "QAbstractItemModel* UlvoBrowseController::browseRootNodeFromSource"
                "(QList<UlvoSource*>, int)";
    // The rows of the source model name the sources it was built from.
    UlvoSource* source = m_showingSources ? sourceAt(index) : sources.value(index);
    // Null covers both a row out of range and a listed source destroyed since; the view then keeps
    // its model.
    if (!source) {
        m_mainWindow->updateBrowseErrorLabel(trBrowse("The source is no longer there"));
        return shownModel();
    }
    m_source = source;
    // One entry, the empty id of the top level, so that ".." there empties the path and leads back
    // to the sources.
    m_path = QStringList{ QString() };
    m_rootBrowse = true;
    return startLevel(source->browse(QString()));
}

QAbstractItemModel* UlvoBrowseController::browseSelectedItem(QModelIndex index)
{
    qDebug() << "QAbstractItemModel* UlvoBrowseController::browseSelectedItem(QModelIndex)";
    if (!m_level || !index.isValid())
        return shownModel();
    if (!m_source) {
        m_mainWindow->updateBrowseErrorLabel(trBrowse("The source is no longer there"));
        return shownModel();
    }
    const int row = index.row();
    if (!m_level->isContainer(row)) {
        m_mainWindow->updateBrowseErrorLabel(
            trBrowse("\"%1\" holds nothing to browse").arg(index.data().toString()));
        return shownModel();
    }
    const QString id = m_level->itemId(row);
    if (id == QLatin1String(UlvoBrowseModel::ParentId)) {
        // With the path "", "a", "b", going up leaves "", "a" and browses "a" again; from the top
        // level the path becomes empty, and there is no container left to browse.
        m_path.removeLast();
        if (m_path.isEmpty()) {
            // Back to the sources listed before, those of them still there.
            QList<UlvoSource*> sources;
            for (const QPointer<UlvoSource>& source : qAsConst(m_listedSources)) {
                if (source)
                    sources.append(source.data());
            }
            return browseSources(sources);
        }
    } else {
        m_path.append(id);
    }
    return startLevel(m_source->browse(m_path.last()));
}

// A level the source has just made, empty yet: the engine is ongoing until
// it is complete, fails or is cancelled.
QAbstractItemModel* UlvoBrowseController::startLevel(UlvoBrowseModel* level)
{
    // Must come before m_level is overwritten: it also disconnects the old level, whose late
    // completed() would otherwise end the new level's ongoing state.
    releaseLevel();
    m_level = level;
    m_showingSources = false;
    m_mainWindow->updateBrowseErrorLabel(QString());
    m_mainWindow->showCancelBrowseButton();
    m_ongoing = true;
    connect(level, SIGNAL(completed()), this, SLOT(modelUpdatedSlot()));
    connect(level, SIGNAL(error(QString)), this, SLOT(levelFailed(QString)));
    return level;
}

void UlvoBrowseController::releaseLevel()
{
    if (!m_level)
        return;
    // The view lets it go in this turn, when it is given what replaces it.
    disconnect(m_level, nullptr, this, nullptr);
    // Cancelled after the disconnect, so no signal this may cause reaches the slots here.
    m_level->cancel();
    m_level->deleteLater();
    // The QPointer would still point at the level until the deferred delete runs, so it is reset
    // by hand.
    m_level = nullptr;
}

// What a browse step returns when it changes nothing; null when neither sources nor a level are
// shown.
QAbstractItemModel* UlvoBrowseController::shownModel() const
{
    if (m_showingSources)
        return m_model;
    return m_level.data();
}

void UlvoBrowseController::modelUpdatedSlot()
{
    qDebug() << "void UlvoBrowseController::modelUpdatedSlot()";
    m_mainWindow->showBrowseButton();
    m_ongoing = false;
}

void UlvoBrowseController::levelFailed(const QString& message)
{
    // The failed level stays current and m_path still ends at it; only the ongoing state is ended.
    m_mainWindow->updateBrowseErrorLabel(message);
    modelUpdatedSlot();
}

void UlvoBrowseController::cancelOngoingBrowse()
{
    qDebug() << "UlvoBrowseController::cancelOngoingBrowse";
    if (!m_ongoing)
        return;
    // The rows in so far stay shown.
    if (m_level)
        m_level->cancel();
    // Called directly, so the button and the flag are reset without relying on a signal from the
    // cancelled level.
    modelUpdatedSlot();
}

bool UlvoBrowseController::isOngoing()
{
    qDebug() << "UlvoBrowseController::isOngoing" << m_ongoing;
    return m_ongoing;
}

void UlvoBrowseController::clearBrowseResults()
{
    qDebug() << "void UlvoBrowseController::clearBrowseResults()";
    // releaseLevel() touches neither the flag nor the button, so an ongoing browse has to be ended
    // first.
    if (m_ongoing)
        cancelOngoingBrowse();
    releaseLevel();
    m_path.clear();
    m_source = nullptr;
    m_showingSources = false;
}

bool UlvoBrowseController::isContainerItem(int row)
{
    // A listed source counts as a container by its row alone, even if it has been destroyed;
    // browsing it then reports that.
    if (m_showingSources)
        return row >= 0 && row < m_listedSources.size();
    return m_level && m_level->isContainer(row);
}

UlvoBrowseModel* UlvoBrowseController::currentLevel() const
{
    return m_showingSources ? nullptr : m_level.data();
}

UlvoSource* UlvoBrowseController::currentSource() const
{
    return m_source.data();
}

bool UlvoBrowseController::showsSources() const
{
    return m_showingSources;
}

UlvoSource* UlvoBrowseController::sourceAt(int row) const
{
    return row >= 0 && row < m_listedSources.size() ? m_listedSources.at(row).data() : nullptr;
}
