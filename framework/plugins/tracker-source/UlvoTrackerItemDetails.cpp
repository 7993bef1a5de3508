/*
 * Turns an item id into a map of details by querying the media index. read() splits the id at its
 * first colon, lets the kind choose song(), video() or container(), and falls back on a given
 * title when nothing was found. Each of these runs a prepared statement, reads the first row by
 * column number and returns an empty map when there is none. Songs and containers also send their
 * art columns through thumbnail(), which asks the art cache when the picture is inside the song
 * file.
 */
#include "UlvoTrackerItemDetails.h"

#include "UlvoArtCache.h"
#include "UlvoMediaStore.h"
#include "UlvoStatement.h"

#include <QDateTime>
#include <QtDebug>

// song() reads these by position, from 0 for the title to 9 for the file size, so a column added
// or moved here must be matched there. The "s." prefix needs the songs table under that alias.
#define ULVO_SONG_DETAILS                                                                          \
    "s.title, s.artist_name, s.album_title, s.duration, s.uri, s.play_count, s.last_played,"       \
    " s.art_uri, s.file_mtime, s.file_size"
// Read by position in video(): 0 title, 1 file name, 2 duration, 3 URI.
#define ULVO_VIDEO_DETAILS "title, file_name, duration, uri"

namespace {

// Each gives the container's title, its owner (or nothing), its song count
// and their duration.
const char* const AlbumSql =
    "SELECT al.title, ar.name, COUNT(s.id), COALESCE(SUM(s.duration), 0) FROM albums al"
    " LEFT JOIN artists ar ON ar.id = al.artist_id LEFT JOIN songs s ON s.album_id = al.id"
    " WHERE al.id = ?1 GROUP BY al.id";
// The empty text stands in the owner's column, so that container() can read the same four columns
// from each of these queries. The LEFT JOIN keeps an artist without songs, with a count of 0, and
// COALESCE turns the missing sum into 0.
const char* const ArtistSql =
    "SELECT ar.name, '', COUNT(s.id), COALESCE(SUM(s.duration), 0) FROM artists ar"
    " LEFT JOIN songs s ON s.artist_id = ar.id WHERE ar.id = ?1 GROUP BY ar.id";
// Counts and sums the playlist's own entries, so an entry whose URI is not in the songs table is
// included.
const char* const PlaylistSql =
    "SELECT p.name, '', COUNT(pi.position), COALESCE(SUM(pi.duration), 0) FROM playlists p"
    " LEFT JOIN playlist_items pi ON pi.playlist_id = p.id WHERE p.id = ?1 GROUP BY p.id";
// The picture of a container: its first song's that has one.
const char* const AlbumArtSql = "SELECT art_uri, uri, file_mtime, file_size FROM songs"
                                " WHERE album_id = ?1 AND art_uri <> '' ORDER BY track, id LIMIT 1";
const char* const ArtistArtSql =
    "SELECT art_uri, uri, file_mtime, file_size FROM songs"
    " WHERE artist_id = ?1 AND art_uri <> '' ORDER BY album_id, track, id LIMIT 1";
// Entries are matched to songs by URI; one without a matching song is passed over here, although
// PlaylistSql counts it.
const char* const PlaylistArtSql =
    "SELECT s.art_uri, s.uri, s.file_mtime, s.file_size FROM playlist_items pi"
    " JOIN songs s ON s.uri = pi.uri WHERE pi.playlist_id = ?1 AND s.art_uri <> ''"
    " ORDER BY pi.position LIMIT 1";

// Keys are made on the heap (not QStringLiteral): the answer may outlive the
// plug-in's image.
void putText(QVariantMap* details, const char* key, const QString& value)
{
    // An empty text leaves the key out, so a reader sees a missing key rather than an empty value.
    if (!value.isEmpty())
        details->insert(QLatin1String(key), value);
}

} // namespace

QVariantMap UlvoTrackerItemDetails::read(UlvoMediaStore& store, const UlvoArtCache& cache,
                                         const QString& itemId, const QString& containerTitle)
{
    const QString kind = itemId.section(QLatin1Char(':'), 0, 0);
    const QString key = itemId.section(QLatin1Char(':'), 1);
    const qint64 id = key.toLongLong();
    QVariantMap details;
    if (kind == QLatin1String("song"))
        details = song(store, cache, ById, key);
    else if (kind == QLatin1String("video"))
        details = video(store, ById, key);
    else if (kind == QLatin1String("uri")) {
        // A URI does not tell songs from videos, so both tables are tried, songs first. If neither
        // holds it, the URI itself is the whole answer.
        details = song(store, cache, ByUri, key);
        if (details.isEmpty())
            details = video(store, ByUri, key);
        if (details.isEmpty())
            details.insert(QString::fromLatin1("uri"), key);
    } else if (kind == QLatin1String("album"))
        details = container(store, cache, AlbumSql, AlbumArtSql, id);
    else if (kind == QLatin1String("artist"))
        details = container(store, cache, ArtistSql, ArtistArtSql, id);
    else if (kind == QLatin1String("playlist"))
        details = container(store, cache, PlaylistSql, PlaylistArtSql, id);
    // Reached with an empty map for fixed containers such as "albums", which match no branch
    // above, and for numbered ids without a row.
    if (details.isEmpty() && !containerTitle.isEmpty())
        details.insert(QString::fromLatin1("title"), containerTitle);
    return details;
}

void UlvoTrackerItemDetails::bindKey(UlvoStatement& statement, Key by, const QString& key)
{
    // The queries compare the URI text exactly, so it is brought into the store's canonical form
    // before it is bound.
    if (by == ById)
        statement.bind(1, key.toLongLong());
    else
        statement.bind(1, UlvoMediaStore::canonicalUri(key));
}

QVariantMap UlvoTrackerItemDetails::song(UlvoMediaStore& store, const UlvoArtCache& cache, Key by,
                                         const QString& key)
{
    UlvoStatement statement = store.database().prepare(
        by == ById ? "SELECT " ULVO_SONG_DETAILS " FROM songs s WHERE s.id = ?1"
                   : "SELECT " ULVO_SONG_DETAILS " FROM songs s WHERE s.uri = ?1");
    bindKey(statement, by, key);
    QVariantMap details;
    // A failed step ends here too, so to read() a query error looks the same as an unknown song.
    if (statement.step() != UlvoStatement::Row)
        return details;
    putText(&details, "title", statement.text(0));
    putText(&details, "artist", statement.text(1));
    putText(&details, "album", statement.text(2));
    details.insert(QString::fromLatin1("duration"), statement.integer(3));
    details.insert(QString::fromLatin1("uri"), statement.text(4));
    details.insert(QString::fromLatin1("playCount"), statement.integer(5));
    // A NULL here leaves the key out instead of giving a date for a song with no recorded play.
    // Otherwise the seconds since 1970 become ISO text in local time.
    if (!statement.isNull(6)) {
        details.insert(QString::fromLatin1("lastPlayed"),
                       QDateTime::fromSecsSinceEpoch(statement.int64(6)).toString(Qt::ISODate));
    }
    putText(&details, "thumbnail",
            thumbnail(cache, statement.text(7), statement.text(4), statement.int64(8),
                      statement.int64(9)));
    return details;
}

QVariantMap UlvoTrackerItemDetails::video(UlvoMediaStore& store, Key by, const QString& key)
{
    UlvoStatement statement = store.database().prepare(
        by == ById ? "SELECT " ULVO_VIDEO_DETAILS " FROM videos WHERE id = ?1"
                   : "SELECT " ULVO_VIDEO_DETAILS " FROM videos WHERE uri = ?1");
    bindKey(statement, by, key);
    QVariantMap details;
    if (statement.step() != UlvoStatement::Row)
        return details;
    // A video without a title is shown by its file name.
    putText(&details, "title", statement.text(0).isEmpty() ? statement.text(1) : statement.text(0));
    // An unknown duration is left out, so it cannot be taken for a length of 0.
    if (!statement.isNull(2))
        details.insert(QString::fromLatin1("duration"), statement.integer(2));
    details.insert(QString::fromLatin1("uri"), statement.text(3));
    return details;
}

// Both queries must take the id as ?1. The first gives title, owner, count and duration; the
// second gives art URI, song URI, modification time and size, in that order.
QVariantMap UlvoTrackerItemDetails::container(UlvoMediaStore& store, const UlvoArtCache& cache,
                                              const char* sql, const char* artSql, qint64 id)
{
    QVariantMap details;
    UlvoStatement statement = store.database().prepare(sql);
    statement.bind(1, id);
    if (statement.step() != UlvoStatement::Row)
        return details;
    putText(&details, "title", statement.text(0));
    putText(&details, "artist", statement.text(1));
    details.insert(QString::fromLatin1("songs"), statement.integer(2));
    details.insert(QString::fromLatin1("duration"), statement.integer(3));
    // The art query runs only once the container is known to exist. No row just means no
    // thumbnail.
    UlvoStatement art = store.database().prepare(artSql);
    art.bind(1, id);
    if (art.step() == UlvoStatement::Row) {
        putText(&details, "thumbnail",
                thumbnail(cache, art.text(0), art.text(1), art.int64(2), art.int64(3)));
    }
    return details;
}

QString UlvoTrackerItemDetails::thumbnail(const UlvoArtCache& cache, const QString& artUri,
                                          const QString& songUri, qint64 mtime, qint64 size)
{
    if (artUri.isEmpty() || artUri != songUri)
        return artUri;
    QString error;
    const QString cached = cache.pictureOf(songUri, mtime, size, &error);
    // The failure is logged and the empty result returned, which putText() then drops; the other
    // details are still given.
    if (cached.isEmpty())
        qWarning().noquote() << "UlvoTrackerSource: no picture:" << error;
    return cached;
}
