/*
 * Runs media queries for the window and owns the one result model on show. A built-in query, a
 * search or an extension of a result row gets a model from the tracker factory, or from SPARQL for
 * the video query; replaceModel() then makes it current and armModel() ties its signals to the
 * window's buttons and the query state. The kind of item in the latest result decides what a row
 * can extend to and whether media changes refresh the result. Those changes arrive as subject
 * signals and pass through a timer; tracker models then refresh in place, while the video result
 * is queried again and swapped.
 */
#include "UlvoQueryController.h"

#include "UlvoMainWindow.h"
#include "UlvoSource.h"
#include "UlvoTrackerModel.h"
#include "UlvoTrackerModelFactory.h"

#include "QSparqlConnection.h"
#include "QSparqlConnectionOptions.h"
#include "QSparqlQuery.h"
#include "QSparqlQueryModel.h"

#include <QAbstractItemModel>
#include <QDebug>

#include <algorithm>

namespace {

// Handed to the factory when it is built, so a new value takes a new factory; the first block size
// goes along with each query instead.
const int kDefaultStreamingBlockSize = 2000;
const int kDefaultFirstBlockSize = 200;
// Equal to the number of rows in kBuiltInQueries. query() tests the table first, so an eleventh
// row there would take index 10 away from the video query unless this moves up too.
const int kVideoQueryIndex = 10;
// Passed as the id by queries that are not about one particular item; extendQuery() passes the id
// of the chosen row in the same place.
const int kBuiltInIdNone = 0;

// Built-in query n of the query combo: the tracker query type it asks for
// and what the rows then are. The last combo entry, the video query, goes
// through SPARQL instead.
struct BuiltInQuery
{
    int trackerType;
    int itemType;
};

// Position is the key: combo index 4, for instance, runs AllAlbums and marks the rows as
// AlbumItems. Reordering rows here without the combo makes entries run the wrong query.
const BuiltInQuery kBuiltInQueries[] = {
    { UlvoTrackerModel::AllSongs, UlvoQueryController::SongItems },
    { UlvoTrackerModel::RecentlyAddedSongs, UlvoQueryController::SongItems },
    { UlvoTrackerModel::RecentlyPlayedSongs, UlvoQueryController::SongItems },
    { UlvoTrackerModel::MostPlayedSongs, UlvoQueryController::SongItems },
    { UlvoTrackerModel::AllAlbums, UlvoQueryController::AlbumItems },
    { UlvoTrackerModel::AllArtists, UlvoQueryController::ArtistItems },
    { UlvoTrackerModel::AllPlaylists, UlvoQueryController::PlaylistItems },
    { UlvoTrackerModel::FavouriteSongs, UlvoQueryController::SongItems },
    { UlvoTrackerModel::NeverPlayedSongs, UlvoQueryController::SongItems },
    { UlvoTrackerModel::DownloadedSongs, UlvoQueryController::SongItems },
};
const int kBuiltInQueryCount = int(sizeof(kBuiltInQueries) / sizeof(kBuiltInQueries[0]));

// What a row of each extendable result extends to.
struct Extension
{
    int fromItemType;
    int trackerType;
    int toItemType;
};

// Followed step by step from an artist, this gives its albums, then the songs of one album, then
// single songs, where it stays. Videos have no row and so cannot be extended.
const Extension kExtensions[] = {
    { UlvoQueryController::ArtistItems, UlvoTrackerModel::AlbumsOfArtist,
      UlvoQueryController::AlbumItems },
    { UlvoQueryController::AlbumItems, UlvoTrackerModel::SongsOfAlbum,
      UlvoQueryController::SongItems },
    { UlvoQueryController::PlaylistItems, UlvoTrackerModel::SongsOfPlaylist,
      UlvoQueryController::SongItems },
    { UlvoQueryController::SongItems, UlvoTrackerModel::SongById, UlvoQueryController::SongItems },
};

// Returns a pointer into the static table, which the caller must not delete, or null for kinds
// without a row, NoItems and VideoItems among them.
const Extension* findExtension(int itemType)
{
    for (const Extension& extension : kExtensions) {
        if (extension.fromItemType == itemType)
            return &extension;
    }
    return nullptr;
}

// Search dialog item n: the search it runs and what the rows then are. The
// last choice, "Free text search (YouTube)", has no search here.
struct Search
{
    int trackerType;
    int itemType;
};

const Search kSearches[] = {
    { UlvoTrackerModel::AlbumsWithTitle, UlvoQueryController::AlbumItems },
    { UlvoTrackerModel::ArtistsWithName, UlvoQueryController::ArtistItems },
    { UlvoTrackerModel::MediaWithFileName, UlvoQueryController::SongItems },
    { UlvoTrackerModel::SongsWithTitle, UlvoQueryController::SongItems },
    { UlvoTrackerModel::VideosWithName, UlvoQueryController::VideoItems },
};
const int kSearchCount = int(sizeof(kSearches) / sizeof(kSearches[0]));
// One past the last row of kSearches; search() checks for it before the range test, which would
// otherwise report it as an unknown index. A new search row has to move it up.
const int kFreeTextSearch = 5;
const char* const kTrackerSourceUuid = "UlvoTrackerSource";

const char* const kSongIdHeader = "songId";

// OPTIONAL keeps videos that have no stored duration in the result, with the length left unbound;
// without it they would be missing from the list.
const char* const kVideoQuery =
    "SELECT ?video nfo:fileName(?video) nie:url(?video) ?length nfo:fileSize(?video)"
    "WHERE {    ?video a nmm:Video .    OPTIONAL    {      ?video nfo:duration ?length ."
    "    } } ORDER BY nfo:fileName(?video)";

} // namespace

UlvoQueryController::UlvoQueryController(QObject* parent, UlvoMainWindow* window)
    : QObject(parent)
    , m_model(nullptr)
    , m_factory(nullptr)
    , m_latestItemType(NoItems)
    , m_mainWindow(window)
    , m_queryState(Idle)
    , m_streamingBlockSize(0)
    , m_firstBlockSize(0)
    , m_sparqlConnection(nullptr)
    , m_videoRefresh(nullptr)
{
    qDebug() << "UlvoQueryController::UlvoQueryController";
    // Both sizes must be set before createFactory(), which passes the streaming block size to the
    // factory's constructor.
    m_streamingBlockSize = kDefaultStreamingBlockSize;
    m_firstBlockSize = kDefaultFirstBlockSize;
    // Several subject signals in a row make one refresh.
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, SIGNAL(timeout()), this, SLOT(refreshModelSlot()));
    createFactory(QStringLiteral("Unknown XQJ Album"), QStringLiteral("Unknown XQJ Artist"));
}

UlvoQueryController::~UlvoQueryController()
{
    // The result shown last goes with the engine (earlier ones were released
    // when replaced); the window, if still there, drops it from its view.
    delete m_model;
    // Null unless a video refresh is under way, which delete accepts. Both models go before the
    // factory and the SPARQL connection they may have come from.
    delete m_videoRefresh;
    delete m_factory;
    delete m_sparqlConnection;
    qDebug() << "UlvoQueryController::~UlvoQueryController";
}

// Overwrites m_factory without releasing it, so a previous factory must be deleted first, as
// setNewQueryProperties() does. Deleting it also ends its signal connections.
void UlvoQueryController::createFactory(const QString& unknownAlbum, const QString& unknownArtist)
{
    m_factory = new UlvoTrackerModelFactory(unknownAlbum, unknownArtist, m_streamingBlockSize);
    m_factory->init();
    // The buttons stay disabled until the factory reports readiness; init()
    // answers from the event loop, so connecting after it loses nothing.
    m_mainWindow->setQueryButtonsEnabled(false);
    connect(m_factory,
            SIGNAL(initCompleted(bool)), m_mainWindow, SLOT(setQueryButtonsEnabled(bool)));
    connect(m_factory, SIGNAL(subjectsAdded(QStringList)), this, SLOT(subjectsAdded(QStringList)));
    connect(m_factory,
            SIGNAL(subjectsRemoved(QStringList)), this, SLOT(subjectsRemoved(QStringList)));
    connect(m_factory,
            SIGNAL(subjectsChanged(QStringList)), this, SLOT(subjectsChanged(QStringList)));
}

// The selected sources play no part here. Indexes 0 to 9 come from the table and 10 is the video
// query. Any other index returns null and leaves the old model in place, but sets the kind to
// NoItems, so that model can then be neither extended nor refreshed on media changes.
QAbstractItemModel* UlvoQueryController::query(const QList<UlvoSource*>& sources, int index)
{
    Q_UNUSED(sources);
    qDebug() << "UlvoQueryController::query" << index;
    m_latestItemType = SongItems;
    QAbstractItemModel* model = nullptr;
    if (index >= 0 && index < kBuiltInQueryCount) {
        const BuiltInQuery& builtIn = kBuiltInQueries[index];
        model = m_factory->getModel(builtIn.trackerType, m_firstBlockSize, kBuiltInIdNone);
        m_latestItemType = builtIn.itemType;
    } else if (index == kVideoQueryIndex) {
        model = blockingVideoQuery();
        m_latestItemType = VideoItems;
    } else {
        qDebug() << "Unknown index.";
        m_latestItemType = NoItems;
        return nullptr;
    }
    // m_model has to be the new model before it is armed, because handleFirstResults() disconnects
    // whatever m_model points to.
    replaceModel(model);
    return armModel(model);
}

// Replaces the result with what one of its rows contains. With artists shown and an id of 17 in
// the given row, it asks for AlbumsOfArtist with id 17 and the result becomes AlbumItems, so the
// next call extends an album to its songs. Returns null, changing nothing, when the current kind
// has no extension.
QAbstractItemModel* UlvoQueryController::extendQuery(const QList<UlvoSource*>& sources, int row)
{
    Q_UNUSED(sources);
    qDebug() << "UlvoQueryController::extendQuery" << row;
    const Extension* extension = findExtension(m_latestItemType);
    if (!extension) {
        qDebug() << "Not extendable item!";
        return nullptr;
    }
    // Kept because the member is overwritten on the next line, while the id column depends on the
    // kind of the rows still in m_model.
    const int fromItemType = m_latestItemType;
    m_latestItemType = extension->toItemType;
    // Stays 0 without a model, and toInt() also gives 0 for text that is not a number.
    int id = 0;
    if (m_model) {
        const int column = extendIdColumn(fromItemType);
        id = m_model->data(m_model->index(row, column), Qt::DisplayRole).toInt();
    }
    QAbstractItemModel* model = m_factory->getModel(extension->trackerType, m_firstBlockSize, id);
    replaceModel(model);
    return armModel(model);
}

// Song results are searched for the column headed "songId", as its position is not taken for
// granted; other kinds, and songs without that header, use the fixed IdColumn. Needs a non-null
// m_model.
int UlvoQueryController::extendIdColumn(int itemType) const
{
    if (itemType != SongItems)
        return UlvoTrackerModel::IdColumn;
    // Section 0 is looked at even when the model reports no columns.
    int section = 0;
    do {
        if (m_model->headerData(section, Qt::Horizontal, Qt::DisplayRole).toString()
            == QLatin1String(kSongIdHeader)) {
            return section;
        }
        ++section;
    } while (section < m_model->columnCount());
    return UlvoTrackerModel::IdColumn;
}

// Makes the model current and releases the previous one. A pending video refresh is dropped as
// well, since it was meant for the result being replaced and would otherwise push this one out on
// finishing. Getting the same model back must not delete it, hence the early return.
void UlvoQueryController::replaceModel(QAbstractItemModel* model)
{
    QAbstractItemModel* released = m_model;
    m_model = model;
    dropVideoRefresh();
    if (!released || released == model)
        return;
    // The view still shows the released result until the caller hands it the
    // new one in this same turn; its late signals must not move our state.
    disconnect(released, nullptr, this, nullptr);
    released->deleteLater();
}

// Expects a model already made current by replaceModel(). The state goes from Running to
// FirstBlockShown with the first rows, and to Idle on completion or error.
QAbstractItemModel* UlvoQueryController::armModel(QAbstractItemModel* model)
{
    m_mainWindow->showCancelQueryButton();
    m_queryState = Running;
    connect(model,
            SIGNAL(rowsInserted(const QModelIndex&, int, int)), this, SLOT(handleFirstResults()));
    // The two model classes announce completion by different signals. These string-based connects
    // are checked only at run time, so a wrong name would just log a warning and leave the state
    // short of Idle.
    if (qobject_cast<UlvoTrackerModel*>(model))
        connect(model, SIGNAL(completed()), this, SLOT(modelUpdatedSlot()));
    else
        connect(model, SIGNAL(finished()), this, SLOT(modelUpdatedSlot()));
    connect(model, SIGNAL(error(QString)), this, SLOT(queryErrorSlot(QString)));
    if (qobject_cast<UlvoTrackerModel*>(model)) {
        connect(model,
                SIGNAL(rowsUpdated(int, int, const QModelIndex&)), this,
                       SLOT(rowsUpdated(int, int, const QModelIndex&)));
    }
    return model;
}

// The media index is what searches read: with sources selected, it has to
// be among them.
QAbstractItemModel* UlvoQueryController::search(const QList<UlvoSource*>& sources,
                                                const QString& term, int item)
{
    qDebug() << "UlvoQueryController::search" << item;
    if (item == kFreeTextSearch) {
        m_mainWindow->updateQueryErrorLabel(
            tr("Free text search (YouTube) needs a network video service, and no source "
               "here offers one"));
        return nullptr;
    }
    if (item < 0 || item >= kSearchCount) {
        qDebug() << "Unknown index.";
        return nullptr;
    }
    // No selection counts as permission to search; a selection without the media index is refused.
    // All refusals return before the kind or the model changes, so the result on show stays
    // extendable and refreshable.
    const bool indexSelected = sources.isEmpty()
        || std::any_of(sources.cbegin(), sources.cend(), [](const UlvoSource* source) {
                                   return source->uuid() == QLatin1String(kTrackerSourceUuid);
                               });
    if (!indexSelected) {
        m_mainWindow->updateQueryErrorLabel(
            tr("None of the selected sources can be searched: select the media index"));
        return nullptr;
    }
    const Search& search = kSearches[item];
    QAbstractItemModel* model = m_factory->getSearchModel(
        static_cast<UlvoTrackerModel::QueryType>(search.trackerType), m_firstBlockSize, term);
    m_latestItemType = search.itemType;
    replaceModel(model);
    return armModel(model);
}

// The caller owns the returned model, which has no parent. Callers connect to finished() and
// error() only after this returns and so rely on those signals coming later.
QAbstractItemModel* UlvoQueryController::blockingVideoQuery()
{
    QSparqlQuery query(QString::fromLatin1(kVideoQuery), QSparqlQuery::SelectStatement);
    // Opened by the first video query and kept for later ones and for refreshes.
    if (!m_sparqlConnection) {
        m_sparqlConnection = new QSparqlConnection(QStringLiteral("QTRACKER"),
                                                   QSparqlConnectionOptions(), nullptr);
    }
    auto* model = new QSparqlQueryModel(nullptr);
    model->setQuery(query, *m_sparqlConnection);
    return model;
}

// Applies to tracker models only; with a video result, or none, it logs and does nothing.
void UlvoQueryController::fetchRest()
{
    qDebug() << "void UlvoQueryController::fetchRest()" << m_model;
    auto* trackerModel = qobject_cast<UlvoTrackerModel*>(m_model);
    if (!trackerModel) {
        qCritical() << "void UlvoQueryController::fetchRest()"
                    << "not valid UlvoTrackerModel";
        return;
    }
    trackerModel->fetchRemaining();
}

void UlvoQueryController::cancelOngoingQuery()
{
    qDebug() << "UlvoQueryController::cancelOngoingQuery";
}

int UlvoQueryController::queryState()
{
    qDebug() << "UlvoQueryController::queryState" << m_queryState;
    return m_queryState;
}

bool UlvoQueryController::latestQueryExtendable()
{
    return m_latestItemType == ArtistItems || m_latestItemType == AlbumItems;
}

// The controller keeps ownership, and the model is deleted some time after the next query or video
// refresh replaces it, so callers should ask again rather than store the pointer.
QAbstractItemModel* UlvoQueryController::queryModel()
{
    return m_model;
}

// A new streaming block size rebuilds the factory, which disables the query buttons until it is
// ready again. A new first block size merely takes effect with the next query.
void UlvoQueryController::setNewQueryProperties(int firstBlockSize, int streamingBlockSize)
{
    qDebug() << "void UlvoQueryController::setNewQueryProperties(int, int)" << firstBlockSize
             << streamingBlockSize;
    if (streamingBlockSize != m_streamingBlockSize) {
        delete m_factory;
        m_factory = nullptr;
        // Must come before createFactory(), which reads the member.
        m_streamingBlockSize = streamingBlockSize;
        createFactory(QStringLiteral("Tuntematon Albumi"), QStringLiteral("Tuntematon Artisti"));
    }
    m_streamingBlockSize = streamingBlockSize;
    m_firstBlockSize = firstBlockSize;
}

void UlvoQueryController::handleFirstResults()
{
    qDebug() << "void UlvoQueryController::handleFirstResults()";
    // Only the first block matters: left connected, each later block would bring the fetch-rest
    // button back and reset the state.
    disconnect(m_model,
               SIGNAL(rowsInserted(const QModelIndex&, int, int)), this,
                      SLOT(handleFirstResults()));
    m_mainWindow->showFetchRestButton();
    m_queryState = FirstBlockShown;
}

void UlvoQueryController::modelUpdatedSlot()
{
    qDebug() << "UlvoQueryController::modelUpdatedSlot";
    m_mainWindow->showExecuteQueryButton();
    m_queryState = Idle;
}

// Going back to Idle also lets a later media change start a video refresh, which
// refreshVideoResult() refuses in other states.
void UlvoQueryController::queryErrorSlot(QString message)
{
    m_mainWindow->showExecuteQueryButton();
    m_mainWindow->updateQueryErrorLabel(message);
    m_queryState = Idle;
}

void UlvoQueryController::rowsUpdated(int row, int count, const QModelIndex& parent)
{
    Q_UNUSED(row);
    Q_UNUSED(count);
    Q_UNUSED(parent);
    qDebug() << "void UlvoQueryController::rowsUpdated(int, int, const QModelIndex&)";
}

// The subjects are only logged. The refresh covers the whole result, whichever items were added.
void UlvoQueryController::subjectsAdded(QStringList subjects)
{
    qDebug() << "Subject(s) added:" << subjects;
    startRefreshForSongsAndVideos();
}

void UlvoQueryController::subjectsRemoved(QStringList subjects)
{
    qDebug() << "Subject(s) removed:" << subjects;
    startRefreshForSongsAndVideos();
}

// A changed song or video is shown changed too: the result refreshes as it
// does for added and removed ones.
void UlvoQueryController::subjectsChanged(QStringList subjects)
{
    qWarning() << "Subject(s) changed:" << subjects;
    startRefreshForSongsAndVideos();
}

void UlvoQueryController::refreshModelSlot()
{
    qDebug() << "UlvoQueryController::refreshModelSlot";
    // Checked again because another query may have run since the timer started: if songs gave way
    // to albums meanwhile, nothing is refreshed.
    if (m_latestItemType != SongItems && m_latestItemType != VideoItems)
        return;
    if (auto* tracker = qobject_cast<UlvoTrackerModel*>(m_model))
        tracker->refresh();
    else if (qobject_cast<QSparqlQueryModel*>(m_model))
        refreshVideoResult();
}

// The video query's model cannot change in place: it runs again, and its
// result takes the place of the one shown once it is complete. Only a
// complete result is replaced; one still coming is new enough.
void UlvoQueryController::refreshVideoResult()
{
    // The second test keeps it to one refresh at a time.
    if (m_queryState != Idle || m_videoRefresh)
        return;
    m_videoRefresh = blockingVideoQuery();
    connect(m_videoRefresh, SIGNAL(finished()), this, SLOT(videoRefreshReady()));
    connect(m_videoRefresh, SIGNAL(error(QString)), this, SLOT(videoRefreshFailed(QString)));
}

// Swaps the finished refresh in. No caller is waiting to hand this model to the view, so the
// window is told directly; buttons and query state stay as they are, since the user started
// nothing.
void UlvoQueryController::videoRefreshReady()
{
    QAbstractItemModel* fresh = m_videoRefresh;
    // Ignores a signal from any model other than the refresh now pending.
    if (!fresh || sender() != fresh)
        return;
    // Cuts the refresh slots, so that from here on an error in this model is reported as one of
    // the result on show.
    disconnect(fresh, nullptr, this, nullptr);
    m_videoRefresh = nullptr;
    QAbstractItemModel* released = m_model;
    m_model = fresh;
    connect(fresh, SIGNAL(error(QString)), this, SLOT(queryErrorSlot(QString)));
    // The window gets the new model before the old one is released, so its view is not left on a
    // model about to be deleted.
    m_mainWindow->replaceQueryResults(fresh);
    if (released) {
        disconnect(released, nullptr, this, nullptr);
        released->deleteLater();
    }
}

// The old result stays on show and the failure is only logged. Dropping the failed model clears
// m_videoRefresh, without which no further refresh could start.
void UlvoQueryController::videoRefreshFailed(QString message)
{
    if (sender() != m_videoRefresh)
        return;
    qWarning() << "UlvoQueryController: the video result could not be refreshed:" << message;
    dropVideoRefresh();
}

void UlvoQueryController::dropVideoRefresh()
{
    if (!m_videoRefresh)
        return;
    disconnect(m_videoRefresh, nullptr, this, nullptr);
    // Deferred because videoRefreshFailed() gets here from inside this model's own error() signal,
    // where deleting it at once would destroy the sender in mid-emission.
    m_videoRefresh->deleteLater();
    m_videoRefresh = nullptr;
}

// Starting a timer that is already running restarts it, which is how a burst of signals ends in a
// single timeout.
void UlvoQueryController::startRefreshForSongsAndVideos()
{
    if (m_latestItemType == SongItems || m_latestItemType == VideoItems)
        m_refreshTimer.start();
}
