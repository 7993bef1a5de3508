#pragma once

#include "qulvo_tracker_util_export.h"

#include <QAbstractItemModel>
#include <QString>
#include <QVariant>
#include <QVector>

// One result of a query against the media index, flat under the invisible
// root. Columns shared by every result kind: 0 the item's numeric id ("songId"
// in song results), 1 the text views show, 2 the URL where there is one,
// 3 the duration in seconds; then kind-specific columns.
//
// The first block arrives as one insertion after the model is returned; the
// rest only after fetchRemaining(). completed() follows the last row.
//
// refresh() runs the query again (off the GUI thread) and turns the rows
// shown into the new ones with as few row signals as the changes need: new
// rows are inserted, gone ones removed, changed ones reported by dataChanged
// and rowsUpdated; rows that stay keep their indexes, so views keep their
// selection on them. The signals of one refresh come between
// aboutToApplyRefresh() and refreshApplied(), in one event-loop turn.
class QULVO_TRACKER_UTIL_EXPORT UlvoTrackerModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum QueryType {
        AllSongs = 0,
        SongsOfAlbum = 1,
        RecentlyAddedSongs = 3,
        RecentlyPlayedSongs = 4,
        MostPlayedSongs = 5,
        FavouriteSongs = 6,
        NeverPlayedSongs = 7,
        DownloadedSongs = 8,
        SongsOfPlaylist = 9,
        SongById = 14,
        AllAlbums = 100,
        AlbumsOfArtist = 101,
        AllArtists = 200,
        AllPlaylists = 300,
        // Searches (UlvoTrackerModelFactory::getSearchModel): the rows whose
        // text holds the term, case-sensitively.
        AlbumsWithTitle = 400,
        ArtistsWithName = 401,
        MediaWithFileName = 402, // songs and videos, in song columns
        SongsWithTitle = 403,
        VideosWithName = 404, // title or file name
        AllVideos = 500
    };
    Q_ENUM(QueryType)

    // The row layout every result keeps (the store's queries select their
    // columns in this order), and the one model-backed playlists and rows
    // copied from results are read by.
    enum Column { IdColumn = 0, TextColumn = 1, UrlColumn = 2, DurationColumn = 3 };
    static constexpr int SharedColumnCount = DurationColumn + 1;

    ~UlvoTrackerModel() override;

    QueryType queryType() const;
    bool isCompleted() const;

    // Streams the rows beyond the first block; does nothing once complete.
    void fetchRemaining();
    // Reads the rows shown again (all of them when complete, else as many as
    // are shown, the rest still to fetch). A refresh asked for while the
    // first block or the rest are on their way, or while one runs, follows
    // when they are in. Nothing after an error or cancel().
    void refresh();
    // Stops the query where it is: the rows in stay, no more come, and
    // completed() never follows.
    void cancel();
    bool isRefreshing() const;

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    void completed();
    void error(const QString& message);
    void rowsUpdated(int row, int count, const QModelIndex& parent);
    void aboutToApplyRefresh();
    void refreshApplied();

private:
    friend class UlvoTrackerModelFactory;
    UlvoTrackerModel(QueryType type, const QStringList& headers, QObject* parent = nullptr);

    class Private;
    Private* d;
};
