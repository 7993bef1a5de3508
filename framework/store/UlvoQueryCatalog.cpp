#include "UlvoQueryCatalog.h"

#include "UlvoDatabase.h"
#include "UlvoStoreCursor.h"

#include <QDateTime>

namespace {

// Every query selects the shared columns first, in the order
// UlvoTrackerModel::Column names them: id, shown text, URL, duration.
// Parameters shared by every query: ?1 unknown album text, ?2 unknown artist
// text, ?3 item id, ?4 start of the recently-added window, ?5 search term.
// A song row carries its artist's name and album's title: song results need
// no joins, and the title-ordered ones read the title index alone, in order.
#define ULVO_ARTIST_NAME                                                                           \
    " CASE WHEN s.artist_name IS NULL OR s.artist_name = '' THEN ?2"                               \
    " ELSE s.artist_name END"
#define ULVO_ALBUM_TITLE                                                                           \
    " CASE WHEN s.album_title IS NULL OR s.album_title = '' THEN ?1"                               \
    " ELSE s.album_title END"
#define ULVO_SONG_COLUMNS                                                                          \
    "s.id, s.title, s.uri, s.duration," ULVO_ARTIST_NAME "," ULVO_ALBUM_TITLE ","                  \
    " s.track, s.genre, s.play_count, s.last_played, s.added"
#define ULVO_SONGS "SELECT " ULVO_SONG_COLUMNS " FROM songs s"
#define ULVO_BY_TITLE " ORDER BY s.title COLLATE NOCASE, s.id"

#define ULVO_ALBUMS                                                                                \
    "SELECT al.id, CASE WHEN al.title = '' THEN ?1 ELSE al.title END, '',"                         \
    " st.duration, CASE WHEN ar.name IS NULL OR ar.name = '' THEN ?2 ELSE ar.name END,"            \
    " st.songs"                                                                                    \
    " FROM albums al LEFT JOIN artists ar ON ar.id = al.artist_id"                                 \
    " JOIN (SELECT album_id, SUM(duration) AS duration, COUNT(*) AS songs"                         \
    "       FROM songs GROUP BY album_id) st ON st.album_id = al.id"
#define ULVO_ALBUM_ORDER                                                                           \
    " ORDER BY al.title = '', al.title COLLATE NOCASE, ar.name = '', ar.name COLLATE NOCASE,"      \
    " al.id"

// Artists with songs (their own, or on their albums) by name, the unnamed
// one last, each with its songs' length and count. The named ones come
// straight from the name index, in order, and each one's songs from the
// songs' artist index: the first rows are there before the last artist is
// read (no pass over every song first), as a browse level of thousands of
// artists needs.
#define ULVO_ARTIST_COLUMNS                                                                        \
    "SELECT ar.id, CASE WHEN ar.name = '' THEN ?2 ELSE ar.name END, '',"                           \
    " (SELECT COALESCE(SUM(s.duration), 0) FROM songs s WHERE s.artist_id = ar.id),"               \
    " (SELECT COUNT(*) FROM songs s WHERE s.artist_id = ar.id) FROM artists ar"
#define ULVO_ARTIST_HAS_SONGS                                                                      \
    " (EXISTS (SELECT 1 FROM songs s WHERE s.artist_id = ar.id) OR EXISTS (SELECT 1"               \
    " FROM albums al JOIN songs x ON x.album_id = al.id WHERE al.artist_id = ar.id))"
#define ULVO_ARTISTS_WHERE(condition)                                                              \
    "SELECT * FROM (" ULVO_ARTIST_COLUMNS                                                          \
    " WHERE ar.name <> '' AND" ULVO_ARTIST_HAS_SONGS condition                                     \
    " ORDER BY ar.name COLLATE NOCASE, ar.id)"                                                     \
    " UNION ALL SELECT * FROM (" ULVO_ARTIST_COLUMNS                                               \
    " WHERE ar.name = '' AND" ULVO_ARTIST_HAS_SONGS condition ")"

// A video shows its file name, as the video query of the query tab does.
#define ULVO_VIDEOS                                                                                \
    "SELECT v.id, v.file_name, v.uri, COALESCE(v.duration, 0), v.title, v.size FROM videos v"
#define ULVO_BY_FILE_NAME " ORDER BY v.file_name, v.id"

// Holds the search term, case-sensitively and literally.
#define ULVO_HOLDS(column) " instr(" column ", ?5) > 0"

// Entries of a playlist that a query shows: indexed songs and videos, and
// anything that is not a local file (streams); not local files the index
// does not hold, which could not play.
#define ULVO_PLAYABLE_ITEM " (s.id IS NOT NULL OR v.id IS NOT NULL OR pi.uri NOT LIKE 'file:%')"

const char* sqlFor(int type)
{
    switch (type) {
    case 0:
        return ULVO_SONGS ULVO_BY_TITLE;
    case 1:
        return ULVO_SONGS " WHERE s.album_id = ?3"
                          " ORDER BY s.track = 0, s.track, s.title COLLATE NOCASE, s.id";
    case 3:
        return ULVO_SONGS " WHERE s.added >= ?4 ORDER BY s.added DESC, s.id DESC";
    case 4:
        return ULVO_SONGS " WHERE s.last_played IS NOT NULL"
                          " ORDER BY s.last_played DESC, s.id DESC";
    case 5:
        return ULVO_SONGS " WHERE s.play_count > 0"
                          " ORDER BY s.play_count DESC, s.title COLLATE NOCASE, s.id";
    case 6:
        return ULVO_SONGS " WHERE s.favourite <> 0" ULVO_BY_TITLE;
    case 7:
        return ULVO_SONGS " WHERE s.play_count = 0" ULVO_BY_TITLE;
    case 8:
        return ULVO_SONGS " WHERE s.downloaded <> 0" ULVO_BY_TITLE;
    case 9:
        return "SELECT COALESCE(s.id, 0), COALESCE(s.title, v.file_name, NULLIF(pi.title, ''),"
               " pi.uri), pi.uri, COALESCE(s.duration, v.duration, pi.duration)," ULVO_ARTIST_NAME
               "," ULVO_ALBUM_TITLE ","
               " COALESCE(s.track, 0), COALESCE(s.genre, ''), COALESCE(s.play_count, 0),"
               " s.last_played, s.added"
               " FROM playlist_items pi LEFT JOIN songs s ON s.uri = pi.uri"
               " LEFT JOIN videos v ON v.uri = pi.uri"
               " WHERE pi.playlist_id = ?3 AND" ULVO_PLAYABLE_ITEM " ORDER BY pi.position";
    case 14:
        return ULVO_SONGS " WHERE s.id = ?3";
    case 100:
        return ULVO_ALBUMS ULVO_ALBUM_ORDER;
    case 101:
        return ULVO_ALBUMS
            " WHERE al.artist_id = ?3"
            " OR al.id IN (SELECT album_id FROM songs WHERE artist_id = ?3)" ULVO_ALBUM_ORDER;
    case 200:
        return ULVO_ARTISTS_WHERE("");
    case 300:
        return "SELECT p.id, p.name, COALESCE(p.uri, ''),"
               " (SELECT COALESCE(SUM(COALESCE(s.duration, v.duration, pi.duration)), 0)"
               "  FROM playlist_items pi LEFT JOIN songs s ON s.uri = pi.uri"
               "  LEFT JOIN videos v ON v.uri = pi.uri"
               "  WHERE pi.playlist_id = p.id AND" ULVO_PLAYABLE_ITEM "),"
               " (SELECT COUNT(*) FROM playlist_items pi LEFT JOIN songs s ON s.uri = pi.uri"
               "  LEFT JOIN videos v ON v.uri = pi.uri"
               "  WHERE pi.playlist_id = p.id AND" ULVO_PLAYABLE_ITEM ")"
               " FROM playlists p ORDER BY p.name COLLATE NOCASE, p.id";
    case 400:
        return ULVO_ALBUMS " WHERE" ULVO_HOLDS("al.title") ULVO_ALBUM_ORDER;
    case 401:
        return ULVO_ARTISTS_WHERE(" AND" ULVO_HOLDS("ar.name"));
    case 402:
        // Songs and videos in one order; the last column only sorts.
        return "SELECT * FROM (SELECT " ULVO_SONG_COLUMNS ", s.file_name AS name FROM songs s"
               " WHERE" ULVO_HOLDS(
                   "s.file_name") " UNION ALL SELECT 0, v.file_name, v.uri, COALESCE(v.duration, "
                                  "0), '', '', 0,"
                                  " '', 0, NULL, v.added, v.file_name FROM videos v "
                                  "WHERE" ULVO_HOLDS(
                                      "v.file_name") ") ORDER BY name COLLATE NOCASE, uri";
    case 403:
        return ULVO_SONGS " WHERE" ULVO_HOLDS("s.title") ULVO_BY_TITLE;
    case 404:
        return ULVO_VIDEOS " WHERE" ULVO_HOLDS("v.title") " OR" ULVO_HOLDS("v.file_name")
            ULVO_BY_FILE_NAME;
    case 500:
        return ULVO_VIDEOS ULVO_BY_FILE_NAME;
    default:
        return nullptr;
    }
}

} // namespace

bool UlvoQueryCatalog::isKnownType(int type)
{
    return sqlFor(type) != nullptr;
}

const char* UlvoQueryCatalog::sql(int type)
{
    return sqlFor(type);
}

bool UlvoQueryCatalog::isSongResult(int type)
{
    return isKnownType(type) && (type < 100 || type == 402 || type == 403);
}

bool UlvoQueryCatalog::isVideoResult(int type)
{
    return type == 404 || type == 500;
}

QStringList UlvoQueryCatalog::headers(int type)
{
    if (isSongResult(type)) {
        return { QStringLiteral("songId"),    QStringLiteral("title"),
                 QStringLiteral("url"),       QStringLiteral("duration"),
                 QStringLiteral("artist"),    QStringLiteral("album"),
                 QStringLiteral("track"),     QStringLiteral("genre"),
                 QStringLiteral("playCount"), QStringLiteral("lastPlayed"),
                 QStringLiteral("added") };
    }
    if (isVideoResult(type)) {
        return { QStringLiteral("videoId"),  QStringLiteral("fileName"), QStringLiteral("url"),
                 QStringLiteral("duration"), QStringLiteral("title"),    QStringLiteral("size") };
    }
    switch (type) {
    case 100:
    case 101:
    case 400:
        return { QStringLiteral("albumId"),  QStringLiteral("album"),  QStringLiteral("url"),
                 QStringLiteral("duration"), QStringLiteral("artist"), QStringLiteral("songs") };
    case 200:
    case 401:
        return { QStringLiteral("artistId"), QStringLiteral("artist"), QStringLiteral("url"),
                 QStringLiteral("duration"), QStringLiteral("songs") };
    case 300:
        return { QStringLiteral("playlistId"), QStringLiteral("name"), QStringLiteral("url"),
                 QStringLiteral("duration"), QStringLiteral("items") };
    default:
        return {};
    }
}

QVector<UlvoRowBlock::Kind> UlvoQueryCatalog::kinds(int type)
{
    using K = UlvoRowBlock;
    if (isSongResult(type)) {
        return { K::Integer, K::Text, K::Text,    K::Integer, K::Text, K::Text,
                 K::Integer, K::Text, K::Integer, K::Time,    K::Time };
    }
    if (isVideoResult(type))
        return { K::Integer, K::Text, K::Text, K::Integer, K::Text, K::Integer };
    switch (type) {
    case 100:
    case 101:
    case 400:
        return { K::Integer, K::Text, K::Text, K::Integer, K::Text, K::Integer };
    case 200:
    case 300:
    case 401:
        return { K::Integer, K::Text, K::Text, K::Integer, K::Integer };
    default:
        return {};
    }
}

std::unique_ptr<UlvoStoreCursor>
UlvoQueryCatalog::open(UlvoDatabase& db, const UlvoQueryRequest& request, QString* error)
{
    const char* sql = sqlFor(request.type);
    if (!sql) {
        *error = QStringLiteral("Unknown query type %1").arg(request.type);
        return nullptr;
    }
    UlvoStatement statement = db.prepare(sql);
    if (!statement.isValid()) {
        *error = statement.error();
        return nullptr;
    }
    const qint64 now = request.now > 0 ? request.now : QDateTime::currentSecsSinceEpoch();
    // Numbered parameters: the count is the highest number the text uses.
    const int parameters = statement.parameterCount();
    if (parameters >= 1)
        statement.bind(1, request.unknownAlbum);
    if (parameters >= 2)
        statement.bind(2, request.unknownArtist);
    if (parameters >= 3)
        statement.bind(3, request.id);
    if (parameters >= 4)
        statement.bind(4, now - RecentlyAddedWindow);
    if (parameters >= 5)
        statement.bind(5, request.term);
    return std::make_unique<UlvoStoreCursor>(std::move(statement), headers(request.type),
                                             kinds(request.type));
}
