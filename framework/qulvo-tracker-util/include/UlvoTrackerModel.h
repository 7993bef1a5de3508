#pragma once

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
class UlvoTrackerModel : public QAbstractItemModel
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
        AllPlaylists = 300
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

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    void completed();
    void error(const QString& message);

private:
    friend class UlvoTrackerModelFactory;
    UlvoTrackerModel(QueryType type, const QStringList& headers, QObject* parent = nullptr);

    class Private;
    Private* d;
};
