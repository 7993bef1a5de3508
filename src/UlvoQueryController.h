#pragma once

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QAbstractItemModel;
class QSparqlConnection;
class UlvoMainWindow;
class UlvoSource;
class UlvoTrackerModelFactory;

// The query tab's engine: runs the built-in queries through the tracker model
// factory (one through a SPARQL connection), extends a result from artists to
// albums and from albums or playlists to songs, and drives the execute
// button's faces through the window. Only its owner, the source controller,
// calls it; it is a QObject for its slots alone. GUI thread only.
//
// Invariant: only the current result model is connected to the engine. A
// result that a new query or an extension replaces is released: disconnected
// at once and deleted from the event loop, after the caller has handed the
// new result to the view.
//
// Song and video results follow the index: the factory's subject signals
// (another process changed the index) start the refresh timer, whose timeout
// refreshes the current result in place (a tracker model) or runs the video
// query again and puts its result in place of the one shown.
class UlvoQueryController : private QObject
{
    Q_OBJECT
public:
    enum ResultItemType {
        ArtistItems = 0,
        AlbumItems = 1,
        PlaylistItems = 2,
        SongItems = 3,
        VideoItems = 4,
        NoItems = 5
    };

    enum QueryState { Idle = 0, Running = 1, FirstBlockShown = 2 };

    UlvoQueryController(QObject* parent, UlvoMainWindow* window);
    ~UlvoQueryController() override;

    QAbstractItemModel* query(const QList<UlvoSource*>& sources, int index);
    QAbstractItemModel* extendQuery(const QList<UlvoSource*>& sources, int row);
    QAbstractItemModel* search(const QList<UlvoSource*>& sources, const QString& term, int item);
    void fetchRest();
    void cancelOngoingQuery();
    int queryState();
    bool latestQueryExtendable();
    QAbstractItemModel* queryModel();

public slots:
    void setNewQueryProperties(int firstBlockSize, int streamingBlockSize);

private slots:
    void handleFirstResults();
    void modelUpdatedSlot();
    void queryErrorSlot(QString message);
    void rowsUpdated(int row, int count, const QModelIndex& parent);
    void subjectsAdded(QStringList subjects);
    void subjectsRemoved(QStringList subjects);
    void subjectsChanged(QStringList subjects);
    void refreshModelSlot();
    void videoRefreshReady();
    void videoRefreshFailed(QString message);

private:
    void createFactory(const QString& unknownAlbum, const QString& unknownArtist);
    QAbstractItemModel* blockingVideoQuery();
    int extendIdColumn(int itemType) const;
    void replaceModel(QAbstractItemModel* model);
    QAbstractItemModel* armModel(QAbstractItemModel* model);
    void startRefreshForSongsAndVideos();
    void refreshVideoResult();
    void dropVideoRefresh();

    QAbstractItemModel* m_model;
    UlvoTrackerModelFactory* m_factory;
    int m_latestItemType;
    UlvoMainWindow* m_mainWindow;
    int m_queryState;
    QTimer m_refreshTimer;
    int m_streamingBlockSize;
    int m_firstBlockSize;
    QSparqlConnection* m_sparqlConnection;
    // The video query run again for a refresh; it replaces the video result
    // shown once it is complete.
    QAbstractItemModel* m_videoRefresh;
};
