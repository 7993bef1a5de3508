/*
 * Carries out what the window asks of the sources and passes the results back to it. Query and
 * browse actions hand their work to two engine controllers and show the models these return;
 * properties and item details instead come back through slots that are named to the source as
 * strings. Activating a browse item can run in stages: the details request, the answer in
 * browseItemDetails, then the picture in thumbnailReady, with m_mediaArtsPending set meanwhile.
 * invokeGetProperties also picks the source that signing in and out act on, so it has to come
 * before them.
 */
#include "UlvoSourceController.h"

#include "UlvoBrowseController.h"
#include "UlvoBrowseModel.h"
#include "UlvoGUIMain.h"
#include "UlvoMainWindow.h"
#include "UlvoPlaylistController.h"
#include "UlvoQueryController.h"
#include "UlvoRegistry.h"
#include "UlvoSource.h"
#include "UlvoThumbnailDownloader.h"
#include "UlvoTimeText.h"

#include <QAbstractItemModel>
#include <QDebug>

namespace {

const char* const kSignInKey = "signIn";
// The leading 1 is the code the SLOT() macro puts before a signature. The compiler does not
// compare the text with the slot, so a renamed slot or changed parameters must be repeated here.
const char* const kPropertyCallback = "1sourcePropertyCallback(QString&, QVariant&)";
const char* const kDetailsCallback = "1browseItemDetails(QString, QVariantMap)";
// QT_TRANSLATE_NOOP only marks the text for extraction; tr() translates it when it is shown, and
// the context given here must match the class name.
const char* const kNoThumbnailText = QT_TRANSLATE_NOOP("UlvoSourceController",
                                                       "error showing thumbnail");

// The lines of the browse metadata field: the details a source gives of an
// item, in this order, each under its label.
struct BrowseDetail
{
    const char* key;
    const char* label;
    bool isDuration;
};

const BrowseDetail kBrowseDetails[] = {
    { "title", QT_TRANSLATE_NOOP("UlvoSourceController", "title"), false },
    { "artist", QT_TRANSLATE_NOOP("UlvoSourceController", "artist"), false },
    { "album", QT_TRANSLATE_NOOP("UlvoSourceController", "album"), false },
    { "songs", QT_TRANSLATE_NOOP("UlvoSourceController", "songs"), false },
    { "duration", QT_TRANSLATE_NOOP("UlvoSourceController", "duration"), true },
    { "uri", QT_TRANSLATE_NOOP("UlvoSourceController", "uri"), false },
    { "playCount", QT_TRANSLATE_NOOP("UlvoSourceController", "play count"), false },
    { "lastPlayed", QT_TRANSLATE_NOOP("UlvoSourceController", "last played"), false },
};

QStringList propertyKeys()
{
    return {
        QStringLiteral("signIn"),          QStringLiteral("signedIn"),
        QStringLiteral("deviceType"),      QStringLiteral("manufacturer"),
        QStringLiteral("manufacturerURL"), QStringLiteral("modelDescription"),
        QStringLiteral("modelName"),       QStringLiteral("modelNumber"),
        QStringLiteral("modelURL"),        QStringLiteral("serialNumber"),
        QStringLiteral("presentationURL"), QStringLiteral("universalProductCode"),
        QStringLiteral("iconURL"),         QStringLiteral("supportQuery"),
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
    , m_thumbnailLoading(false)
    , m_discardThumbnail(false)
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
    // Direct connections run in the order they were made, so thumbnailReady shows or drops the
    // picture before mediaArtsUpdatedSlot lifts the hold.
    connect(m_thumbnailDownloader,
            SIGNAL(downloadFinished(QByteArray)), this, SLOT(thumbnailReady(QByteArray)));
    // A picture shown releases the activations it held back.
    connect(m_thumbnailDownloader,
            SIGNAL(downloadFinished(QByteArray)), this, SLOT(mediaArtsUpdatedSlot()));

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
    // Index of the next confirmed source still to be met. With A, B, C, D registered and B, D
    // confirmed, A fails against B, B matches and moves the index to 1, C fails against D, and D
    // matches: false, true, false, true.
    int position = 0;
    for (UlvoSource* source : sources) {
        const bool selected = m_sourcesSelected && position < m_selectedSources.size()
            && m_selectedSources.at(position) == source;
        if (selected)
            ++position;
        selection.append(selected);
    }

    const bool done = m_mainWindow->showSelectSourcesDialog(sources, selection);
    // Cleared whatever the outcome: cancelling drops the earlier choice too, and querySources then
    // returns no source until a selection is confirmed.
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

// Gives an empty list while no selection is confirmed. Sources destroyed since they were chosen
// have turned null in their QPointer and are left out, so the result can be shorter than the
// selection.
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

// Starts a walk over m_propertyKeys for the first source with this name. Both walk fields are
// reset first, so that an unknown name does not carry on with the previous source. invokeSignIn
// and invokeSignOut use the uuid kept here.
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

// Asks for one property at a time and leaves as soon as a request is accepted;
// sourcePropertyCallback calls in again for the next. Keys the source declines are passed over:
// from -1, with key 0 declined and key 1 accepted, the index rests at 1 and the callback resumes
// at 2. The walk ends when the index reaches the number of keys.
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

// Signing in and out both write the same property, as true or false, on the source whose
// properties were last asked for. Nothing happens when the registry no longer gives that source.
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
    m_thumbnailLoading = false;
    // The picture of an item the tab has moved on from.
    if (m_discardThumbnail) {
        // One mark drops one picture; left set, it would swallow the next item's picture as well.
        m_discardThumbnail = false;
        return;
    }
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
    // One action serves three purposes by state: it starts a query when idle, cancels it while it
    // runs, and fetches the remaining rows once the first block is shown. Other states ignore it.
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
    // -1 means no row is selected, and the whole result is added: with 5 rows, the range 0 to 4.
    // Both ends are inclusive, as the single-row call shows.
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
    // A search no source serves gives no model: the view keeps what it shows.
    m_mainWindow->showQueryResults(m_queryController->search(querySources(), term, item));
}

// ---- Browse tab -----------------------------------------------------------

void UlvoSourceController::executeBrowse()
{
    qDebug() << "void UlvoSourceController::executeBrowse()";
    if (m_browseController->isOngoing()) {
        m_browseController->cancelOngoingBrowse();
        return;
    }
    // With rows shown but none selected there is nothing to open. An empty view passes with row
    // -1, which lets browsing start.
    const int row = m_mainWindow->selectedBrowseResultItemIndex();
    if (row == -1 && m_mainWindow->browseResultCount() > 0)
        return;
    m_mainWindow->setBrowseButtonsEnabled(false);
    // Read before browse(), which can change the current level; the comparison after it tells
    // whether the tab has moved.
    QAbstractItemModel* shown = m_browseController->currentLevel();
    QAbstractItemModel* model = m_browseController->browse(m_registry->sources());
    // An unchanged level leaves the awaited details and picture wanted. A list of sources counts
    // as moved on even when the model is the same.
    if (model != shown || m_browseController->showsSources())
        forgetActivation();
    m_mainWindow->showBrowseResults(model);
    m_mainWindow->setBrowseButtonsEnabled(true);
}

void UlvoSourceController::clearBrowseResults()
{
    qDebug() << "void UlvoSourceController::clearBrowseResults()";
    m_browseController->clearBrowseResults();
    forgetActivation();
    m_mainWindow->clearBrowseResults();
}

// The tab moves on: what is still on its way for the item shown last is let
// go when it comes. Activations stay held until it has come.
void UlvoSourceController::forgetActivation()
{
    // Details are not requested for an empty id, so an empty value here matches no answer and
    // browseItemDetails drops the late one.
    m_detailsItemId.clear();
    m_pendingActivationRow = -1;
    // Only a download under way is marked; without one, the mark would hit the next item's
    // picture.
    if (m_thumbnailLoading)
        m_discardThumbnail = true;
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
    // Rows recorded meanwhile are handled here as long as no answer is awaited. showNoThumbnail
    // lifts the hold at once, so source rows and rows without details let the loop go on, while an
    // accepted details request stops it.
    while (m_pendingActivationRow >= 0 && !m_mediaArtsPending) {
        qDebug() << "\nUlvoSourceController::browseResultItemActivated loop";
        const int row = m_pendingActivationRow;
        // Emptied before the activation, so that a click arriving during it is kept for the next
        // turn.
        m_pendingActivationRow = -1;
        activateBrowseItem(row);
    }
    m_activating = false;
}

// Shows what the source tells of the item: its details come later, from the
// source, and with them the address of its picture, which the downloader
// fetches. Until the picture is shown, m_mediaArtsPending holds back other
// activations.
void UlvoSourceController::activateBrowseItem(int row)
{
    m_mainWindow->clearBrowseMetadata();
    if (m_browseController->showsSources()) {
        showSourceRow(row);
        return;
    }
    UlvoBrowseModel* level = m_browseController->currentLevel();
    UlvoSource* source = m_browseController->currentSource();
    const QString itemId = level ? level->itemId(row) : QString();
    if (!source || itemId.isEmpty()
        || !source->requestItemDetails(itemId, this, kDetailsCallback)) {
        showRowOnly(row);
        return;
    }
    m_detailsItemId = itemId;
    // One source is watched at a time. Reconnecting only on a change keeps repeated activations
    // from stacking up destroyed() connections, and the old source is cut off from this object
    // first.
    if (m_detailsSource != source) {
        if (m_detailsSource)
            disconnect(m_detailsSource, nullptr, this, nullptr);
        m_detailsSource = source;
        // A source withdrawn before it answers never will.
        connect(source, SIGNAL(destroyed()), this, SLOT(detailsSourceGone()));
    }
    m_mediaArtsPending = true;
}

void UlvoSourceController::browseItemDetails(QString itemId, QVariantMap details)
{
    // The tab has moved on, so nothing is shown, but the hold must still be lifted or later
    // activations would keep waiting. After a request for "42" and a move to another level, the
    // awaited id is empty and the answer for "42" ends here.
    if (itemId != m_detailsItemId) {
        mediaArtsUpdatedSlot();
        return;
    }
    // Emptied before a download starts: detailsSourceGone then takes the details as delivered and
    // leaves the hold to the downloader.
    m_detailsItemId.clear();
    for (const BrowseDetail& detail : kBrowseDetails) {
        const QVariant value = details.value(QLatin1String(detail.key));
        // A detail missing from the map gives an invalid QVariant and no line; one that is present
        // but empty still gets its line.
        if (!value.isValid())
            continue;
        const QString text = detail.isDuration ? UlvoTimeText::minutesAndSeconds(value.toInt())
                                               : value.toString();
        m_mainWindow->showBrowseResultMetadata(tr(detail.label), text);
    }
    const QString thumbnail = details.value(QStringLiteral("thumbnail")).toString();
    if (thumbnail.isEmpty()) {
        showNoThumbnail();
        return;
    }
    // The picture's bytes come from the downloader, whose finish releases
    // the activations held back (mediaArtsUpdatedSlot).
    m_thumbnailLoading = true;
    // m_thumbnailLoading is set before this call, so that the flag ends up right even if the
    // download finishes within it.
    m_thumbnailDownloader->download(thumbnail);
}

void UlvoSourceController::detailsSourceGone()
{
    m_detailsSource = nullptr;
    if (!m_detailsItemId.isEmpty()) {
        m_detailsItemId.clear();
        mediaArtsUpdatedSlot();
    }
}

void UlvoSourceController::showSourceRow(int row)
{
    const UlvoSource* source = m_browseController->sourceAt(row);
    if (source) {
        m_mainWindow->showBrowseResultMetadata(tr("name"), source->name());
        m_mainWindow->showBrowseResultMetadata(tr("uuid"), source->uuid());
    }
    showNoThumbnail();
}

// A source that tells nothing of the item: what its row shows.
void UlvoSourceController::showRowOnly(int row)
{
    const UlvoBrowseModel* level = m_browseController->currentLevel();
    if (level) {
        const QModelIndex text = level->index(row, UlvoBrowseModel::TextColumn);
        if (text.isValid())
            m_mainWindow->showBrowseResultMetadata(tr("title"), text.data().toString());
    }
    showNoThumbnail();
}

// Ends an activation that brings no picture, taking the downloader's place in lifting
// m_mediaArtsPending. The text goes where the picture would have been shown.
void UlvoSourceController::showNoThumbnail()
{
    m_mainWindow->showBrowseResultThumbnail(tr(kNoThumbnailText));
    mediaArtsUpdatedSlot();
}

// The selected playable row, or every playable row when none is selected,
// as the query tab's Append adds a range; containers are left out.
void UlvoSourceController::addBrowseToPlaylist()
{
    qDebug() << "UlvoSourceController::addBrowseToPlaylist";
    const QAbstractItemModel* model = m_browseController->currentLevel();
    UlvoPlaylistController* playlists = m_guiMain ? m_guiMain->playlists() : nullptr;
    if (!model || !playlists)
        return;
    const int selected = m_mainWindow->selectedBrowseResultItemIndex();
    if (selected >= 0) {
        if (m_browseController->isContainerItem(selected))
            qWarning() << "Please select a playable item to append!";
        else
            playlists->addToPlaylist(*model, selected, selected);
        return;
    }
    const int rows = model->rowCount();
    // Adds each unbroken run of playable rows in one call. With rows 0 to 4 and containers at 0
    // and 3, row 0 is skipped, first = 1 grows last to 2 and adds 1 to 2, row 3 is skipped, and 4
    // is added alone.
    for (int first = 0; first < rows;) {
        if (m_browseController->isContainerItem(first)) {
            ++first;
            continue;
        }
        int last = first;
        while (last + 1 < rows && !m_browseController->isContainerItem(last + 1))
            ++last;
        playlists->addToPlaylist(*model, first, last);
        first = last + 1;
    }
}

// Answers for one row, whereas playableItemsInQueryModel answers for the whole result, because a
// browse level can mix containers and playable items.
bool UlvoSourceController::playableItemsInBrowseModel(int index)
{
    qDebug() << "UlvoSourceController::playableItemsInBrowseModel";
    return !m_browseController->isContainerItem(index);
}
