#include "UlvoBrowseController.h"

#include "UlvoMainWindow.h"
#include "UlvoSource.h"

#include <QDebug>
#include <QStandardItemModel>

namespace {

const int kSourceModelColumns = 2;
const int kSourceNameColumn = 1;

} // namespace

UlvoBrowseController::UlvoBrowseController(QObject* parent, UlvoMainWindow* window)
    : QObject(parent)
    , m_hasResults(false)
    , m_rootBrowse(false)
    , m_model(nullptr)
    , m_ongoing(false)
    , m_mainWindow(window)
{
}

UlvoBrowseController::~UlvoBrowseController()
{
    delete m_model;
}

QAbstractItemModel* UlvoBrowseController::browse(QList<UlvoSource*> sources)
{
    Q_UNUSED(sources);
    return nullptr;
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
    Q_UNUSED(sources);
    Q_UNUSED(index);
    m_mainWindow->showCancelBrowseButton();
    m_ongoing = true;
    m_rootBrowse = true;
    return nullptr;
}

QAbstractItemModel* UlvoBrowseController::browseSelectedItem(QModelIndex index)
{
    qDebug() << "QAbstractItemModel* UlvoBrowseController::browseSelectedItem(QModelIndex)";
    Q_UNUSED(index);
    return nullptr;
}

void UlvoBrowseController::modelUpdatedSlot()
{
    qDebug() << "void UlvoBrowseController::modelUpdatedSlot()";
    m_mainWindow->showBrowseButton();
    m_ongoing = false;
}

void UlvoBrowseController::cancelOngoingBrowse()
{
    qDebug() << "UlvoBrowseController::cancelOngoingBrowse";
}

bool UlvoBrowseController::isOngoing()
{
    qDebug() << "UlvoBrowseController::isOngoing" << m_ongoing;
    return m_ongoing;
}

void UlvoBrowseController::clearBrowseResults()
{
    qDebug() << "void UlvoBrowseController::clearBrowseResults()";
    if (m_ongoing)
        cancelOngoingBrowse();
}

bool UlvoBrowseController::isContainerItem(int row)
{
    Q_UNUSED(row);
    return false;
}
