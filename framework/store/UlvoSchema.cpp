#include "UlvoSchema.h"

#include "UlvoDatabase.h"
#include "UlvoTransaction.h"

#include <QString>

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
};

} // namespace

int UlvoSchema::currentVersion()
{
    return int(std::size(Migrations));
}

bool UlvoSchema::migrate(UlvoDatabase& db)
{
    // Cheap check first: most opens find the schema current and write nothing.
    const int seen = db.userVersion();
    if (seen == currentVersion())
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
    for (int step = version; step < currentVersion(); ++step) {
        if (!db.exec(Migrations[step]))
            return false;
    }
    const QByteArray pragma = "PRAGMA user_version = " + QByteArray::number(currentVersion());
    if (!db.exec(pragma.constData()))
        return false;
    return transaction.commit();
}
