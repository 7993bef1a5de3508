#include "UlvoSchema.h"

#include "UlvoDatabase.h"
#include "UlvoFileUri_p.h"
#include "UlvoTransaction_p.h"

#include <QString>

#include <sqlite3.h>

#include <iterator>

namespace {

// Artists and albums with an empty name stand for untagged songs; the queries
// show them under the texts the caller gives for unknown albums and artists.
// An album is one title by one (album) artist, so untagged songs of an artist
// share that artist's unknown album.
const char* const Migrations[] = {
    // 1: the first schema.
    "CREATE TABLE artists ("
    "  id INTEGER PRIMARY KEY,"
    "  name TEXT NOT NULL UNIQUE);"
    "CREATE INDEX artists_name ON artists(name COLLATE NOCASE);"
    "CREATE TABLE albums ("
    "  id INTEGER PRIMARY KEY,"
    "  title TEXT NOT NULL,"
    "  artist_id INTEGER NOT NULL REFERENCES artists(id),"
    "  UNIQUE(artist_id, title));"
    "CREATE INDEX albums_title ON albums(title COLLATE NOCASE);"
    "CREATE TABLE songs ("
    "  id INTEGER PRIMARY KEY,"
    "  uri TEXT NOT NULL UNIQUE,"
    "  title TEXT NOT NULL,"
    "  artist_id INTEGER NOT NULL REFERENCES artists(id),"
    "  album_id INTEGER NOT NULL REFERENCES albums(id),"
    "  track INTEGER NOT NULL DEFAULT 0,"
    "  duration INTEGER NOT NULL DEFAULT 0,"
    "  genre TEXT NOT NULL DEFAULT '',"
    "  added INTEGER NOT NULL,"
    "  last_played INTEGER,"
    "  play_count INTEGER NOT NULL DEFAULT 0,"
    "  favourite INTEGER NOT NULL DEFAULT 0,"
    "  downloaded INTEGER NOT NULL DEFAULT 0,"
    "  file_mtime INTEGER NOT NULL DEFAULT 0,"
    "  file_size INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX songs_title ON songs(title COLLATE NOCASE, id);"
    "CREATE INDEX songs_album ON songs(album_id, track);"
    "CREATE INDEX songs_artist ON songs(artist_id);"
    "CREATE INDEX songs_added ON songs(added);"
    "CREATE INDEX songs_last_played ON songs(last_played);"
    "CREATE INDEX songs_play_count ON songs(play_count);"
    "CREATE TABLE videos ("
    "  id INTEGER PRIMARY KEY,"
    "  uri TEXT NOT NULL UNIQUE,"
    "  file_name TEXT NOT NULL,"
    "  duration INTEGER,"
    "  size INTEGER NOT NULL DEFAULT 0,"
    "  added INTEGER NOT NULL,"
    "  file_mtime INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX videos_file_name ON videos(file_name, id);"
    // A playlist is imported from a playlist file (uri set) or published by a
    // client (published_id set); items keep their own title and duration so
    // that entries outside the index still show.
    "CREATE TABLE playlists ("
    "  id INTEGER PRIMARY KEY,"
    "  name TEXT NOT NULL,"
    "  uri TEXT UNIQUE,"
    "  published_id TEXT UNIQUE,"
    "  source_uuid TEXT NOT NULL DEFAULT '',"
    "  created INTEGER NOT NULL,"
    "  file_mtime INTEGER NOT NULL DEFAULT 0,"
    "  file_size INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE playlist_items ("
    "  playlist_id INTEGER NOT NULL REFERENCES playlists(id) ON DELETE CASCADE,"
    "  position INTEGER NOT NULL,"
    "  uri TEXT NOT NULL,"
    "  title TEXT NOT NULL DEFAULT '',"
    "  duration INTEGER NOT NULL DEFAULT 0,"
    "  item_uuid TEXT NOT NULL DEFAULT '',"
    "  PRIMARY KEY (playlist_id, position));"
    "CREATE INDEX playlist_items_uri ON playlist_items(uri);",
    // 2: a published playlist keeps how it plays; shuffling no longer
    // rewrites its order.
    "ALTER TABLE playlists ADD COLUMN shuffled INTEGER NOT NULL DEFAULT 0;"
    "ALTER TABLE playlists ADD COLUMN repeat_mode INTEGER NOT NULL DEFAULT 1;",
    // 3: song results without joins or lookups out of order. Each song
    // carries its artist's name and its album's title (the rows never
    // change: a new name is a new artist or album), and the title index
    // holds every column the title-ordered queries show or filter on, so
    // they read that index front to back and nothing else. Play counts and
    // play times are indexed only once set, so adding songs skips those
    // indexes.
    "ALTER TABLE songs ADD COLUMN artist_name TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE songs ADD COLUMN album_title TEXT NOT NULL DEFAULT '';"
    "UPDATE songs SET"
    "  artist_name = COALESCE((SELECT name FROM artists WHERE id = songs.artist_id), ''),"
    "  album_title = COALESCE((SELECT title FROM albums WHERE id = songs.album_id), '');"
    "DROP INDEX songs_title;"
    "CREATE INDEX songs_title ON songs(title COLLATE NOCASE, id, uri, duration, artist_name,"
    "  album_title, track, genre, play_count, last_played, added, favourite, downloaded);"
    "DROP INDEX songs_last_played;"
    "CREATE INDEX songs_last_played ON songs(last_played) WHERE last_played IS NOT NULL;"
    "DROP INDEX songs_play_count;"
    "CREATE INDEX songs_play_count ON songs(play_count) WHERE play_count > 0;",
    // 4: what searching and browsing show. A song keeps its file name (the
    // last segment of its URI, decoded) and where its picture is: its own
    // URI for a picture in the file's tags, a picture file's URI for one in
    // its folder, empty for none; a video keeps the title its tags give.
    // Nothing the index holds tells the pictures or the video titles, so
    // every file counts as changed and the next indexing run reads it again
    // (its row, play counts and all, stays; only what the file says is
    // refreshed).
    "ALTER TABLE songs ADD COLUMN file_name TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE songs ADD COLUMN art_uri TEXT NOT NULL DEFAULT '';"
    "ALTER TABLE videos ADD COLUMN title TEXT NOT NULL DEFAULT '';"
    "UPDATE songs SET file_name = ulvo_file_name(uri), file_mtime = -1;"
    "UPDATE videos SET file_mtime = -1;",
};

// ulvo_file_name(uri): the decoded last segment of a URI's path, as the
// store writes it for new songs.
void fileNameFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const int size = sqlite3_value_bytes(values[0]);
    const QByteArray name = UlvoFileUri::fileName(QString::fromUtf8(text ? text : "", size))
                                .toUtf8();
    sqlite3_result_text(context, name.constData(), name.size(), SQLITE_TRANSIENT);
}

bool addFunctions(UlvoDatabase& db)
{
    const int rc = sqlite3_create_function_v2(db.handle(), "ulvo_file_name", 1,
                                              SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                              fileNameFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return true;
    db.setLastError(QString::fromUtf8(sqlite3_errmsg(db.handle())));
    return false;
}

} // namespace

int UlvoSchema::currentVersion()
{
    return int(std::size(Migrations));
}

bool UlvoSchema::migrate(UlvoDatabase& db, int target)
{
    if (target <= 0 || target > currentVersion())
        target = currentVersion();
    // Cheap check first: most opens find the schema current and write nothing.
    const int seen = db.userVersion();
    if (seen >= target && seen <= currentVersion())
        return true;
    UlvoTransaction transaction(db);
    if (!transaction.isActive())
        return false;
    // Another connection may have migrated while this one waited for the lock.
    const int version = db.userVersion();
    if (version < 0)
        return false;
    if (version > currentVersion()) {
        db.setLastError(QStringLiteral("the media index has schema version %1, newer than "
                                       "this program's %2")
                            .arg(version)
                            .arg(currentVersion()));
        return false;
    }
    if (version >= target)
        return true;
    if (!addFunctions(db))
        return false;
    for (int step = version; step < target; ++step) {
        if (!db.exec(Migrations[step]))
            return false;
    }
    const QByteArray pragma = "PRAGMA user_version = " + QByteArray::number(target);
    if (!db.exec(pragma.constData()))
        return false;
    return transaction.commit();
}
