#include "UlvoSourceController.h"

#include "UlvoBrowseController.h"
#include "UlvoGUIMain.h"
#include "UlvoMainWindow.h"
#include "UlvoPlaylistController.h"
#include "UlvoQueryController.h"
#include "UlvoRegistry.h"
#include "UlvoSource.h"
#include "UlvoThumbnailDownloader.h"

#include <QAbstractItemModel>
#include <QDebug>

namespace {

const char* const kSignInKey = "signIn";
const char* const kPropertyCallback = "1sourcePropertyCallback(QString&, QVariant&)";

QStringList propertyKeys()
{
    return {
        QStringLiteral("signIn"),
        QStringLiteral("signedIn"),
        QStringLiteral("deviceType"),
        QStringLiteral("manufacturer"),
        QStringLiteral("manufacturerURL"),
        QStringLiteral("modelDescription"),
        QStringLiteral("modelName"),
        QStringLiteral("modelNumber"),
        QStringLiteral("modelURL"),
        QStringLiteral("serialNumber"),
        QStringLiteral("presentationURL"),
        QStringLiteral("universalProductCode"),
        QStringLiteral("iconURL"),
        QStringLiteral("supportQuery"),
    };
}

} // namespace

UlvoSourceController::UlvoSourceController(UlvoGUIMain* guiMain, UlvoMainWindow* window)
    : QObject(nullptr)
    , m_guiMain(nullptr)
    , m_registry(nullptr)
    , m_mainWindow(nullptr)
    , m_queryController(nullptr)
    , m_browseController(nullptr)
    , m_thumbnailDownloader(nullptr)
    , m_sourcesSelected(false)
    , m_mediaArtsPending(false)
    , m_activating(false)
    , m_pendingActivationRow(-1)
    , m_propertyIndex(-1)
{
    qDebug() << "UlvoSourceController::UlvoSourceController";
    m_guiMain = guiMain;
    m_registry = UlvoRegistry::instance();
    m_mainWindow = window;
    m_sourcesSelected = false;

    m_queryController = new UlvoQueryController(this, window);
    m_browseController = new UlvoBrowseController(this, window);
    m_thumbnailDownloader = new UlvoThumbnailDownloader(this);
    connect(m_thumbnailDownloader, SIGNAL(downloadFinished(QByteArray)),
            this, SLOT(thumbnailReady(QByteArray)));

    m_propertyKeys = propertyKeys();
    // Wiring the window is the last step of construction.
    m_mainWindow->connectSourceSignals(this);
}

UlvoSourceController::~UlvoSourceController()
{
    qDebug() << "UlvoSourceController::~UlvoSourceController";
}

QAbstractItemModel* UlvoSourceController::queryModel()
{
    qDebug() << "UlvoSourceController::queryModel";
    return m_queryController->queryModel();
}

// ---- Source selection -----------------------------------------------------

void UlvoSourceController::selectSources()
{
    qDebug() << "UlvoSourceController::selectSources";
    const QList<UlvoSource*> sources = m_registry->sources();

    // The confirmed selection is recognised in registry order only: once an
    // entry is not met in its turn, it and every later one stay unchecked.
    QList<bool> selection;
    int position = 0;
    for (UlvoSource* source : sources) {
        const bool selected = m_sourcesSelected && position < m_selectedSources.size()
                              && m_selectedSources.at(position) == source;
        if (selected)
            ++position;
        selection.append(selected);
    }

    const bool done = m_mainWindow->showSelectSourcesDialog(sources, selection);
    m_selectedSources.clear();
    m_sourcesSelected = done;
    if (!done)
        return;
    const int count = qMin(sources.size(), selection.size());
    for (int i = 0; i < count; ++i) {
        if (selection.at(i))
            m_selectedSources.append(sources.at(i));
    }
}

QList<UlvoSource*> UlvoSourceController::querySources() const
{
    QList<UlvoSource*> sources;
    if (!m_sourcesSelected)
        return sources;
    for (const QPointer<UlvoSource>& source : m_selectedSources) {
        if (source)
            sources.append(source.data());
    }
    return sources;
}

// ---- Source properties, sign-in and sign-out ------------------------------

void UlvoSourceController::showSourceProperties()
{
    qDebug() << "UlvoSourceController::showSourceProperties";
    m_mainWindow->showSourcePropertiesDialog(this, m_registry->sources());
}

void UlvoSourceController::invokeGetProperties(const QString& source)
{
    qDebug() << "UlvoSourceController::invokeGetProperties" << source;
    m_propertySourceUuid.clear();
    m_propertyIndex = -1;
    const QList<UlvoSource*> sources = m_registry->sources();
    for (UlvoSource* candidate : sources) {
        if (candidate->name() == source) {
            m_propertySourceUuid = candidate->uuid();
            break;
        }
    }
    getNextSourceProperty();
}

void UlvoSourceController::getNextSourceProperty()
{
    UlvoSource* source = m_registry->source(m_propertySourceUuid);
    if (!source)
        return;
    for (++m_propertyIndex; m_propertyIndex < m_propertyKeys.size(); ++m_propertyIndex) {
        qDebug() << "UlvoSourceController::getNextSourceProperty" << m_propertyIndex;
        if (source->requestSourceProperty(m_propertyKeys.at(m_propertyIndex), this,
                                          kPropertyCallback)) {
            return;
        }
    }
}

void UlvoSourceController::sourcePropertyCallback(QString& key, QVariant& value)
{
    m_mainWindow->showSourceProperty(key, value.toString());
    getNextSourceProperty();
}

void UlvoSourceController::invokeSignIn()
{
    qDebug() << "void UlvoSourceController::invokeSignIn()";
    setSourceSignedIn(true);
}

void UlvoSourceController::invokeSignOut()
{
    qDebug() << "void UlvoSourceController::invokeSignOut()";
    setSourceSignedIn(false);
}

void UlvoSourceController::setSourceSignedIn(bool signedIn)
{
    UlvoSource* source = m_registry->source(m_propertySourceUuid);
    if (source)
        source->setSourceProperty(QLatin1String(kSignInKey), QVariant(signedIn));
}

// ---- Block sizes, thumbnails, media arts ----------------------------------

void UlvoSourceController::setNewQueryProperties(int firstBlockSize, int streamingBlockSize)
{
    qDebug() << "void UlvoSourceController::setNewQueryProperties(int, int)" << firstBlockSize
             << streamingBlockSize;
    m_queryController->setNewQueryProperties(firstBlockSize, streamingBlockSize);
}

void UlvoSourceController::thumbnailReady(QByteArray array)
{
    m_mainWindow->showBrowseResultThumbnail(array);
}

void UlvoSourceController::mediaArtsUpdatedSlot()
{
    m_mediaArtsPending = false;
}

// ---- Query tab ------------------------------------------------------------

void UlvoSourceController::executeQuery()
{
    qDebug() << "UlvoSourceController::executeQuery";
    switch (m_queryController->queryState()) {
    case UlvoQueryController::Idle: {
        const int index = m_mainWindow->getQuery();
        m_mainWindow->showQueryResults(m_queryController->query(querySources(), index));
        break;
    }
    case UlvoQueryController::Running:
        m_queryController->cancelOngoingQuery();
        break;
    case UlvoQueryController::FirstBlockShown:
        m_queryController->fetchRest();
        break;
    default:
        break;
    }
}

void UlvoSourceController::extendQuery()
{
    qDebug() << "UlvoSourceController::extendQuery";
    const int row = m_mainWindow->selectedQueryResultItemIndex();
    if (row == -1) {
        qWarning() << "Please select item to extend!";
        return;
    }
    m_mainWindow->showQueryResults(m_queryController->extendQuery(querySources(), row));
}

void UlvoSourceController::addQueryToPlaylist()
{
    qDebug() << "UlvoSourceController::addQueryToPlaylist";
    const int row = m_mainWindow->selectedQueryResultItemIndex();
    // Artist and album rows are not playable items.
    if (m_queryController->latestQueryExtendable())
        return;
    const QAbstractItemModel* model = m_queryController->queryModel();
    if (!model)
        return;
    UlvoPlaylistController* playlists = m_guiMain ? m_guiMain->playlists() : nullptr;
    if (!playlists)
        return;
    if (row == -1)
        playlists->addToPlaylist(*model, 0, model->rowCount() - 1);
    else
        playlists->addToPlaylist(*model, row, row);
}

bool UlvoSourceController::playableItemsInQueryModel()
{
    qDebug() << "UlvoSourceController::playableItemsInQueryModel";
    return !m_queryController->latestQueryExtendable();
}

void UlvoSourceController::search()
{
    qDebug() << "UlvoSourceController::search";
    if (!m_mainWindow->showSearchDialog())
        return;
    QString term;
    int item = 0;
    m_mainWindow->getSearchConditions(term, item);
    // Searching makes no query yet: the view keeps what it shows.
    m_mainWindow->showQueryResults(nullptr);
}

// ---- Browse tab -----------------------------------------------------------

void UlvoSourceController::executeBrowse()
{
    qDebug() << "void UlvoSourceController::executeBrowse()";
    if (m_browseController->isOngoing()) {
        m_browseController->cancelOngoingBrowse();
        return;
    }
    const int row = m_mainWindow->selectedBrowseResultItemIndex();
    if (row == -1 && m_mainWindow->browseResultCount() > 0)
        return;
    m_mainWindow->setBrowseButtonsEnabled(false);
    QAbstractItemModel* model = m_browseController->browse(m_registry->sources());
    m_mainWindow->showBrowseResults(model);
    m_mainWindow->setBrowseButtonsEnabled(true);
}

void UlvoSourceController::clearBrowseResults()
{
    qDebug() << "void UlvoSourceController::clearBrowseResults()";
    m_browseController->clearBrowseResults();
    m_mainWindow->clearBrowseResults();
}

void UlvoSourceController::browseResultItemActivated(const QModelIndex& index)
{
    // A click that arrives while one is processed (through a nested event
    // loop) waits; only the latest such row is kept.
    if (m_activating || m_mediaArtsPending) {
        m_pendingActivationRow = index.row();
        return;
    }
    m_activating = true;
    activateBrowseItem(index.row());
    while (m_pendingActivationRow >= 0 && !m_mediaArtsPending) {
        qDebug() << "\nUlvoSourceController::browseResultItemActivated loop";
        const int row = m_pendingActivationRow;
        m_pendingActivationRow = -1;
        activateBrowseItem(row);
    }
    m_activating = false;
}

void UlvoSourceController::activateBrowseItem(int row)
{
    Q_UNUSED(row);
    m_mainWindow->clearBrowseMetadata();
}

void UlvoSourceController::addBrowseToPlaylist()
{
    qDebug() << "UlvoSourceController::addBrowseToPlaylist";
}

bool UlvoSourceController::playableItemsInBrowseModel(int index)
{
    qDebug() << "UlvoSourceController::playableItemsInBrowseModel";
    return !m_browseController->isContainerItem(index);
}
