#pragma once

#include "UlvoQueryRequest.h"
#include "UlvoRowBlock.h"
#include "ulvo_store_export.h"

#include <QStringList>
#include <QVector>

#include <memory>

class UlvoDatabase;
class UlvoStoreCursor;

// The queries behind the tracker query types, each with a fixed order so that
// the same index always gives the same rows in the same sequence:
//
//   0   all songs                 title (ASCII case-insensitive), then id
//   1   songs of album id         track (untracked last), title, id
//   3   recently added songs      added in the last 30 days; newest first, id descending
//   4   recently played songs     played at least once; last played first, id descending
//   5   most played songs         played at least once; play count descending, title, id
//   6   favourite songs           title, id
//   7   never played songs        title, id
//   8   downloaded songs          title, id
//   9   songs of playlist id      playlist position; entries naming local files that are
//                                 not in the index are left out
//   14  the song with id          (one row, or none)
//   100 all albums                title (unknown last), artist (unknown last), id
//   101 albums of artist id       as 100; albums by the artist or holding a song of theirs
//   200 all artists               name (unknown last), id
//   300 all playlists             name, id
//   400 albums with the term in their title          as 100
//   401 artists with the term in their name          as 200
//   402 songs and videos with the term in their file name   file name, URI
//   403 songs with the term in their title           as 0
//   404 videos with the term in their title or file name    file name, id
//   500 all videos                file name, id
//
// Columns: song results "songId", "title", "url", "duration", "artist",
// "album", "track", "genre", "playCount", "lastPlayed", "added"; albums
// "albumId", "album", "url", "duration", "artist", "songs"; artists
// "artistId", "artist", "url", "duration", "songs"; playlists "playlistId",
// "name", "url", "duration", "items"; videos "videoId", "fileName", "url",
// "duration", "title", "size" (402 gives its videos in the song columns, with
// id 0, the file name as title and no artist or album). Durations are whole
// seconds (an album's, artist's or playlist's the sum of its songs'); "url" is
// empty for albums and artists, and a playlist file's location for imported
// playlists. The searches find the term with instr(): case-sensitive, the
// term taken literally (no wildcards).
class ULVO_STORE_EXPORT UlvoQueryCatalog
{
public:
    static bool isKnownType(int type);
    static QStringList headers(int type);
    static QVector<UlvoRowBlock::Kind> kinds(int type);
    static bool isSongResult(int type);
    static bool isVideoResult(int type);
    // The SQL behind a type, with the numbered parameters open() binds (?1
    // unknown album text, ?2 unknown artist text, ?3 item id, ?4 start of the
    // recently-added window, ?5 search term); null for an unknown type. For readers outside
    // the framework that must see the same rows in the same order.
    static const char* sql(int type);

    // Null, with the reason in `error`, for an unknown type or a failed
    // prepare.
    static std::unique_ptr<UlvoStoreCursor> open(UlvoDatabase& db, const UlvoQueryRequest& request,
                                                 QString* error);

    static constexpr qint64 RecentlyAddedWindow = 30 * 24 * 3600;
};
