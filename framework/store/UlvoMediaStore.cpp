/*
 * Keeps the media index in an SQLite file: songs, videos, artists, albums and playlists. Opening
 * makes the folder, lets a writer move aside a file that is no database, sets up the connection
 * and brings the schema up to date. Playback marks, favourites and changes to published playlists
 * run in transactions of their own, while putSong(), putVideo(), putPlaylistFile(), removeUri()
 * and removeOrphans() leave that to the caller, who can group many of them in one. Prepared
 * statements and remembered artist and album ids belong to the open connection and are dropped
 * with it.
 */
#include "UlvoMediaStore.h"

#include "UlvoEncodedSong_p.h"
#include "UlvoFileUri_p.h"
#include "UlvoQueryCatalog.h"
#include "UlvoSchema.h"
#include "UlvoStoreCursor.h"
#include "UlvoTransaction_p.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include <sys/stat.h>

namespace {

// Opening and moving aside run one thread at a time in the process: two of
// its connections that find garbage at once must not move each other's new
// store aside, nor take the journals of one as left over.
std::mutex g_openMutex;

// In seconds; zero or a negative time means now.
qint64 nowOr(qint64 when)
{
    return when > 0 ? when : QDateTime::currentSecsSinceEpoch();
}

// Plain rename(2): QFile::rename falls back to copying, which opens the file.
bool renameFile(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

UlvoMediaStore::UlvoMediaStore() = default;

UlvoMediaStore::~UlvoMediaStore()
{
    close();
}

QString UlvoMediaStore::defaultPath()
{
    // ULVO_STORE names the file itself and wins over the rest. XDG_DATA_HOME counts only when it
    // is absolute, as a relative one would depend on the current folder; otherwise the file is
    // ~/.local/share/ulvo/media.db.
    const QString configured = qEnvironmentVariable("ULVO_STORE");
    if (!configured.isEmpty())
        return configured;
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/ulvo/media.db");
}

QString UlvoMediaStore::canonicalUri(const QString& location)
{
    // The look-ups by location below go through this form, so a plain path finds the row stored
    // under its file URL.
    return UlvoFileUri::canonical(location);
}

bool UlvoMediaStore::makeFolder(const QString& folder)
{
    const QString absolute = QDir::cleanPath(QDir(folder).absolutePath());
    if (QFileInfo(absolute).isDir())
        return true;
    // Parents come first: for "/a/b/c" with only "/a" there, the calls go down to "/a", then
    // "/a/b" and "/a/b/c" are made on the way back. A slash at position 0 means that the parent is
    // the root, which needs no making.
    const int parent = absolute.lastIndexOf(QLatin1Char('/'));
    if (parent > 0 && !makeFolder(absolute.left(parent)))
        return false;
    const QByteArray name = QFile::encodeName(absolute);
    // Another process may have made the folder since the test above; that is as good as making it
    // here, provided it is a folder and not a file.
    if (::mkdir(name.constData(), S_IRWXU) != 0)
        return errno == EEXIST && QFileInfo(absolute).isDir();
    // Whatever the umask says.
    ::chmod(name.constData(), S_IRWXU);
    return true;
}

bool UlvoMediaStore::open(const QString& path, Role role)
{
    // Whatever was open goes first, with its statements and ids, even when the path is the same.
    // An empty path stands for the default one.
    close();
    m_error.clear();
    m_path = path.isEmpty() ? defaultPath() : path;
    std::lock_guard<std::mutex> lock(g_openMutex);
    if (openAt(m_path, role))
        return true;
    m_db.close();
    return false;
}

bool UlvoMediaStore::ensureOpen(const QString& path, Role role, bool* reopened)
{
    // Becomes true only when an open store had lost its file and was opened anew, not on a first
    // opening or a change of path.
    if (reopened)
        *reopened = false;
    const QString wanted = path.isEmpty() ? defaultPath() : path;
    if (isOpen() && m_path != wanted)
        close();
    // open() takes g_openMutex itself, and the mutex isn't recursive, so this call has to come
    // before the lock below.
    if (!isOpen())
        return open(wanted, role);
    std::lock_guard<std::mutex> lock(g_openMutex);
    if (m_db.isFileCurrent())
        return true;
    qWarning().noquote() << "Media index" << m_path
                         << "was deleted or replaced while open; opening it again";
    // Ids and statements belong to the old connection and must be gone before it is given up. The
    // orphaned journals go before openAt() can create a new file beside them.
    forgetIds();
    m_statements.clear();
    m_db.abandon();
    dropOrphanJournals(m_path);
    if (reopened)
        *reopened = true;
    m_error.clear();
    if (openAt(m_path, role))
        return true;
    m_db.close();
    return false;
}

// With the database gone, journals at its path are the deleted file's, still
// in use by connections that have not noticed yet: a new store there must not
// take them for its own.
void UlvoMediaStore::dropOrphanJournals(const QString& path)
{
    // With a file at the path the journals may be its own, holding commits not yet copied into it,
    // so they are left alone.
    if (QFileInfo::exists(path))
        return;
    for (const char* suffix : { "-wal", "-shm" }) {
        const QString journal = path + QLatin1String(suffix);
        if (QFileInfo::exists(journal) && QFile::remove(journal))
            qWarning().noquote() << "Media index" << path << "is gone; removed its" << journal;
    }
}

bool UlvoMediaStore::openAt(const QString& path, Role role)
{
    // An in-memory store has no file, hence no folder (and Qt would take the
    // ':' of its name for its resource root).
    const QFileInfo info(path);
    if (path != QLatin1String(":memory:") && !makeFolder(info.absolutePath()))
        return fail(QStringLiteral("cannot create the folder %1").arg(info.absolutePath()));
    UlvoDatabase::OpenResult result = m_db.open(path);
    // Only a writer may replace the file. A reader reports the problem and leaves it in place.
    if (result == UlvoDatabase::NotADatabase) {
        if (role == Reader) {
            return fail(QStringLiteral("%1 is not a database (%2); it is left where it is "
                                       "(indexing moves it aside and makes a new index)")
                            .arg(path, m_db.lastError()));
        }
        if (!moveAside(path))
            return false;
        // The path is free now, so this second attempt starts with a new, empty database.
        result = m_db.open(path);
    }
    if (result != UlvoDatabase::Opened)
        return fail(QStringLiteral("cannot open %1: %2").arg(path, m_db.lastError()));
    // WAL lets the GUI's readers run while the indexer or a playlist writer
    // writes; NORMAL sync is durable at every checkpoint and never corrupts.
    // Statement journals stay in memory: in a long transaction they would
    // otherwise spill to a temporary file and write each changed page there
    // again for every statement (some 15 KB per indexed song).
    if (!m_db.exec("PRAGMA journal_mode = WAL") || !m_db.exec("PRAGMA synchronous = NORMAL")
        || !m_db.exec("PRAGMA foreign_keys = ON") || !m_db.exec("PRAGMA temp_store = MEMORY"))
        return fail(QStringLiteral("cannot set up %1: %2").arg(path, m_db.lastError()));
    if (!UlvoSchema::migrate(m_db))
        return fail(QStringLiteral("cannot prepare %1: %2").arg(path, m_db.lastError()));
    // Ids remembered in a transaction hold only until it ends: a rollback
    // takes back rows made in it, and other connections may delete rows
    // between transactions.
    sqlite3_commit_hook(
        m_db.handle(),
        [](void* store) {
            static_cast<UlvoMediaStore*>(store)->forgetIds();
            // Zero lets the commit go on; any other value would make SQLite turn it into a
            // rollback. The hooks only clear the two maps, as a hook must not use its own
            // connection. They hold a plain pointer to this store, so it must stay where it is
            // while the connection is open.
            return 0;
        },
        this);
    sqlite3_rollback_hook(
        m_db.handle(), [](void* store) { static_cast<UlvoMediaStore*>(store)->forgetIds(); }, this);
    return true;
}

bool UlvoMediaStore::moveAside(const QString& path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString aside = path + QStringLiteral(".invalid-") + stamp;
    // rename() would silently replace an existing file, so a free name is looked for first: after
    // ".invalid-" and the time come the same name with "-2", then "-3" and so on.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".invalid-%1-%2").arg(stamp).arg(n);
    if (!renameFile(path, aside)) {
        return fail(QStringLiteral("%1 is not a database and cannot be moved aside: %2")
                        .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    // Journal files of the old file belong to it, not to the new store.
    for (const char* suffix : { "-wal", "-shm" }) {
        const QString journal = path + QLatin1String(suffix);
        // The journals keep their suffix behind the new name, so that they still match the file
        // set aside. A failure here doesn't stop the opening.
        if (QFileInfo::exists(journal))
            renameFile(journal, aside + QLatin1String(suffix));
    }
    qWarning().noquote() << "Media index" << path << "is not a database; moved it to" << aside
                         << "and made a new one";
    return true;
}

void UlvoMediaStore::forgetIds()
{
    m_artistIds.clear();
    m_albumIds.clear();
}

void UlvoMediaStore::close()
{
    // The statements were prepared on this connection, so they go before it is closed.
    forgetIds();
    m_statements.clear();
    m_db.close();
}

bool UlvoMediaStore::isOpen() const
{
    return m_db.isOpen();
}

QString UlvoMediaStore::path() const
{
    return m_path;
}

QString UlvoMediaStore::lastError() const
{
    return m_error;
}

UlvoDatabase& UlvoMediaStore::database()
{
    return m_db;
}

// Keeps the message for lastError() and returns false, so that callers can write "return
// fail(...)".
bool UlvoMediaStore::fail(const QString& error)
{
    m_error = error;
    return false;
}

UlvoStatement& UlvoMediaStore::cached(const char* sql)
{
    // Prepared at first use and kept until the store is closed or reopened. Each statement lives
    // behind its own pointer, so a reference stays good while others are added. There is one per
    // text: whoever steps through rows must reset it before it is used again.
    auto found = m_statements.find(sql);
    if (found == m_statements.end()) {
        auto statement = std::make_unique<UlvoStatement>(m_db.handle(), sql, true);
        found = m_statements.emplace(sql, std::move(statement)).first;
    }
    return *found->second;
}

std::unique_ptr<UlvoStoreCursor> UlvoMediaStore::openCursor(const UlvoQueryRequest& request,
                                                            QString* error)
{
    // Reports through the caller's string, not lastError(); the pointer must not be null.
    if (!isOpen()) {
        *error = QStringLiteral("the media index is not open");
        return nullptr;
    }
    return UlvoQueryCatalog::open(m_db, request, error);
}

qint64 UlvoMediaStore::mediaCount()
{
    UlvoStatement& count = cached(
        "SELECT (SELECT COUNT(*) FROM songs) + (SELECT COUNT(*) FROM videos)");
    // Stays -1 when the count fails, so that an error isn't taken for an empty index.
    qint64 result = -1;
    if (count.step() == UlvoStatement::Row)
        result = count.int64(0);
    else
        m_error = count.error();
    // A SELECT left on its row would keep a read transaction open and hold back WAL checkpoints.
    count.reset();
    return result;
}

bool UlvoMediaStore::markPlayed(const QString& uri, qint64 when)
{
    UlvoTransaction transaction(m_db);
    // Without the transaction each statement would land on its own.
    if (!transaction.isActive())
        return fail(m_db.lastError());
    UlvoStatement& update = cached(
        "UPDATE songs SET play_count = play_count + 1, last_played = ?1 WHERE uri = ?2");
    update.bind(1, nowOr(when)).bind(2, canonicalUri(uri));
    if (!update.run())
        return fail(update.error());
    // No row changed means that no song has this URI. The result is then false with no error set,
    // so false alone doesn't mean that the database failed. Videos have no play count here.
    const bool found = m_db.changes() > 0;
    return transaction.commit() && found;
}

bool UlvoMediaStore::setFavourite(const QString& uri, bool favourite)
{
    UlvoTransaction transaction(m_db);
    if (!transaction.isActive())
        return fail(m_db.lastError());
    UlvoStatement& update = cached("UPDATE songs SET favourite = ?1 WHERE uri = ?2");
    update.bind(1, favourite ? 1 : 0).bind(2, canonicalUri(uri));
    if (!update.run())
        return fail(update.error());
    // As in markPlayed(), false without an error means that no song has this URI.
    const bool found = m_db.changes() > 0;
    return transaction.commit() && found;
}

QVector<UlvoStoredPlaylist> UlvoMediaStore::publishedPlaylists(bool* ok)
{
    QVector<UlvoStoredPlaylist> result;
    QVector<qint64> ids;
    // Playlists imported from files have no published_id and are left out. The id settles the
    // order of lists created in the same millisecond.
    UlvoStatement lists = m_db.prepare(
        "SELECT id, published_id, name, source_uuid, shuffled, repeat_mode FROM playlists"
        " WHERE published_id IS NOT NULL ORDER BY created, id");
    UlvoStatement items = m_db.prepare("SELECT uri, title, duration, item_uuid FROM playlist_items"
                                       " WHERE playlist_id = ?1 ORDER BY position");
    bool good = lists.isValid() && items.isValid();
    while (good && lists.step() == UlvoStatement::Row) {
        UlvoStoredPlaylist playlist;
        playlist.publishedId = lists.text(1);
        playlist.name = lists.text(2);
        playlist.sourceUuid = lists.text(3);
        playlist.shuffled = lists.integer(4) != 0;
        playlist.repeat = lists.integer(5);
        items.bind(1, lists.int64(0));
        UlvoStatement::StepResult step;
        while ((step = items.step()) == UlvoStatement::Row)
            playlist.items.append(
                { items.text(0), items.text(1), items.integer(2), items.text(3) });
        // One list whose items can't be read ends the loop, and the lists read before it are given
        // up too, so that the caller doesn't take a part for the whole.
        good = step == UlvoStatement::Done;
        // SQLite refuses new values on a statement that is still being stepped, so it is reset
        // before the next list binds its id.
        items.reset();
        result.append(playlist);
    }
    if (!good)
        m_error = m_db.lastError();
    if (ok)
        *ok = good;
    return good ? result : QVector<UlvoStoredPlaylist>();
}

bool UlvoMediaStore::savePublishedPlaylist(const UlvoStoredPlaylist& playlist)
{
    const QVector<UlvoStoredPlaylist::Item>& items = playlist.items;
    // The lambda refers to the caller's vector, which is enough because it is used only during
    // this call.
    return savePublishedPlaylist(playlist, items.size(), [&items](int at) { return items.at(at); });
}

bool UlvoMediaStore::savePublishedPlaylist(const UlvoStoredPlaylist& playlist, int count,
                                           const ItemAt& itemAt)
{
    if (playlist.publishedId.isEmpty())
        return fail(QStringLiteral("a published playlist needs an id"));
    UlvoTransaction transaction(m_db);
    if (!transaction.isActive())
        return fail(m_db.lastError());
    // The created time is missing from the update, so a list saved again keeps its place in
    // publishedPlaylists().
    UlvoStatement upsert = m_db.prepare(
        "INSERT INTO playlists(name, published_id, source_uuid, created, shuffled, repeat_mode)"
        " VALUES(?1, ?2, ?3, ?4, ?5, ?6)"
        " ON CONFLICT(published_id) DO UPDATE SET name = excluded.name,"
        " source_uuid = excluded.source_uuid, shuffled = excluded.shuffled,"
        " repeat_mode = excluded.repeat_mode");
    upsert.bind(1, playlist.name).bind(2, playlist.publishedId).bind(3, playlist.sourceUuid);
    upsert.bind(4, QDateTime::currentMSecsSinceEpoch()).bind(5, playlist.shuffled ? 1 : 0);
    upsert.bind(6, playlist.repeat);
    if (!upsert.run())
        return fail(upsert.error());
    // The id is looked up because the last insert's row id says nothing when the upsert only
    // updated a row.
    UlvoStatement find = m_db.prepare("SELECT id FROM playlists WHERE published_id = ?1");
    find.bind(1, playlist.publishedId);
    if (find.step() != UlvoStatement::Row)
        return fail(find.error());
    // In the same transaction as the row, so other connections see either the old list or the new
    // one, not a name with the wrong items.
    if (!replaceItems(find.int64(0), count, itemAt))
        return false;
    return transaction.commit() || fail(m_db.lastError());
}

// Puts count new items in the place of the removed ones that start at from. With 5 items stored,
// from 1, removed 2 and count 3, positions 1 and 2 are deleted, 3 and 4 become 4 and 5, and the
// new items take 1 to 3, which makes 6 in all.
bool UlvoMediaStore::changePublishedPlaylist(const UlvoStoredPlaylist& playlist, int from,
                                             int removed, int count, const ItemAt& itemAt)
{
    UlvoTransaction transaction(m_db);
    if (!transaction.isActive())
        return fail(m_db.lastError());
    UlvoStatement& find = cached(
        "SELECT id, (SELECT COUNT(*) FROM playlist_items WHERE playlist_id = playlists.id)"
        " FROM playlists WHERE published_id = ?1");
    find.bind(1, playlist.publishedId);
    const UlvoStatement::StepResult found = find.step();
    // The values and the message are taken before the reset, which ends the row. Afterwards, Done
    // means that there is no such playlist and anything else but a row is an error.
    const qint64 id = found == UlvoStatement::Row ? find.int64(0) : -1;
    const qint64 stored = found == UlvoStatement::Row ? find.int64(1) : 0;
    const QString findError = find.error();
    find.reset();
    if (id < 0)
        return fail(found == UlvoStatement::Done
                        ? QStringLiteral("no published playlist %1").arg(playlist.publishedId)
                        : findError);
    UlvoStatement& update = cached(
        "UPDATE playlists SET name = ?1, source_uuid = ?2, shuffled = ?3, repeat_mode = ?4"
        " WHERE id = ?5");
    update.bind(1, playlist.name).bind(2, playlist.sourceUuid).bind(3, playlist.shuffled ? 1 : 0);
    update.bind(4, playlist.repeat).bind(5, id);
    if (!update.run())
        return fail(update.error());
    // The caller's idea of the list must fit what is stored. A range past the end would leave a
    // gap in the positions, so the change is refused before any item is touched.
    if (from < 0 || removed < 0 || from + removed > stored)
        return fail(QStringLiteral("playlist %1 holds %2 items, not %3")
                        .arg(playlist.publishedId)
                        .arg(stored)
                        .arg(from + removed));
    UlvoStatement& drop = cached("DELETE FROM playlist_items"
                                 " WHERE playlist_id = ?1 AND position >= ?2 AND position < ?3");
    drop.bind(1, id).bind(2, from).bind(3, from + removed);
    if (!drop.run())
        return fail(drop.error());
    // The order matters: the old items are gone already, the rest moves to open or close the gap,
    // and only then are the places for the new items free.
    if (!shiftItems(id, from + removed, count - removed) || !insertItems(id, from, count, itemAt))
        return false;
    return transaction.commit() || fail(m_db.lastError());
}

bool UlvoMediaStore::removePublishedPlaylist(const QString& publishedId)
{
    UlvoTransaction transaction(m_db);
    if (!transaction.isActive())
        return fail(m_db.lastError());
    UlvoStatement remove = m_db.prepare("DELETE FROM playlists WHERE published_id = ?1");
    remove.bind(1, publishedId);
    if (!remove.run())
        return fail(remove.error());
    return transaction.commit() || fail(m_db.lastError());
}

bool UlvoMediaStore::replaceItems(qint64 playlistId, const QVector<UlvoStoredPlaylist::Item>& items)
{
    return replaceItems(playlistId, items.size(), [&items](int at) { return items.at(at); });
}

bool UlvoMediaStore::replaceItems(qint64 playlistId, int count, const ItemAt& itemAt)
{
    // Needs the caller's transaction; on its own, a failure after this point would leave the
    // playlist empty or cut short.
    UlvoStatement& clear = cached("DELETE FROM playlist_items WHERE playlist_id = ?1");
    clear.bind(1, playlistId);
    if (!clear.run())
        return fail(clear.error());
    return insertItems(playlistId, 0, count, itemAt);
}

bool UlvoMediaStore::insertItems(qint64 playlistId, int from, int count, const ItemAt& itemAt)
{
    UlvoStatement& insert = cached(
        "INSERT INTO playlist_items(playlist_id, position, uri, title, duration, item_uuid)"
        " VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
    // Asks itemAt for one item at a time, in order from 0, so a long list need not exist as a
    // whole. The places from `from` to from + count - 1 must be free. URIs are stored in canonical
    // form, as for songs and videos.
    for (int at = 0; at < count; ++at) {
        const UlvoStoredPlaylist::Item item = itemAt(at);
        insert.bind(1, playlistId).bind(2, from + at).bind(3, canonicalUri(item.uri));
        insert.bind(4, item.title).bind(5, item.duration).bind(6, item.uuid);
        if (!insert.run())
            return fail(insert.error());
    }
    return true;
}

// The items from `from` on move `by` places. Positions are the key, and
// SQLite checks it row by row, so they pass through negative ones that no
// item has.
bool UlvoMediaStore::shiftItems(qint64 playlistId, int from, int by)
{
    if (by == 0)
        return true;
    // Moving by 1, position 3 becomes -1 - 4 = -5 here and -1 + 5 = 4 below. The extra -1 keeps a
    // target of 0 negative too, as -1; a plain change of sign would leave it at 0.
    UlvoStatement& away = cached("UPDATE playlist_items SET position = -1 - (position + ?3)"
                                 " WHERE playlist_id = ?1 AND position >= ?2");
    away.bind(1, playlistId).bind(2, from).bind(3, by);
    if (!away.run())
        return fail(away.error());
    // Takes all negative positions of the playlist, so both updates must share a transaction and
    // none may be left over from before.
    UlvoStatement& back = cached("UPDATE playlist_items SET position = -1 - position"
                                 " WHERE playlist_id = ?1 AND position < 0");
    back.bind(1, playlistId);
    return back.run() || fail(back.error());
}

bool UlvoMediaStore::visitFileStamps(const StampVisitor& visit)
{
    // Published playlists without a URI have no file behind them and are left out. For videos the
    // size column serves as the stamp's size.
    UlvoStatement all = m_db.prepare(
        "SELECT uri, file_mtime, file_size FROM songs"
        " UNION ALL SELECT uri, file_mtime, size FROM videos"
        " UNION ALL SELECT uri, file_mtime, file_size FROM playlists WHERE uri IS NOT NULL");
    UlvoStatement::StepResult step = UlvoStatement::Failed;
    while ((step = all.step()) == UlvoStatement::Row) {
        int size = 0;
        const char* uri = all.textData(0, &size);
        // The visitor gets a pointer into the current row and must copy what it keeps, because the
        // next step moves on. A null URI arrives as an empty string.
        visit(uri ? uri : "", size, { all.int64(1), all.int64(2) });
    }
    return step == UlvoStatement::Done || fail(all.error());
}

qint64 UlvoMediaStore::artistId(const UlvoEncodedSong& song, int text)
{
    const auto which = UlvoEncodedSong::Text(text);
    // Only wraps the song's bytes, so looking up an artist already known copies nothing.
    const QByteArray name = QByteArray::fromRawData(song.data(which), song.size(which));
    const auto known = m_artistIds.constFind(name);
    if (known != m_artistIds.constEnd())
        return *known;
    const qint64 id = insertArtist(name.constData(), name.size());
    // The key is a real copy this time: the wrapped bytes last only as long as the song, while the
    // map outlives it. A failed id isn't remembered, so the next song tries again.
    if (id >= 0)
        m_artistIds.insert(QByteArray(name.constData(), name.size()), id);
    return id;
}

// The id of the artist, added when new: a new artist takes one statement,
// not a look-up, an insert and a look-up again.
qint64 UlvoMediaStore::insertArtist(const char* name, int size)
{
    UlvoStatement& insert = cached("INSERT INTO artists(name) VALUES(?1)"
                                   " ON CONFLICT(name) DO NOTHING");
    insert.bindText(1, name, size);
    if (!insert.run()) {
        fail(insert.error());
        return -1;
    }
    // One change means that the row is new and its id is the last one inserted. With DO NOTHING on
    // a known name there are no changes, and the last id would be that of some other row, hence
    // the look-up.
    if (m_db.changes() == 1)
        return sqlite3_last_insert_rowid(m_db.handle());
    UlvoStatement& find = cached("SELECT id FROM artists WHERE name = ?1");
    find.bindText(1, name, size);
    const qint64 id = find.step() == UlvoStatement::Row ? find.int64(0) : -1;
    find.reset();
    return id;
}

qint64 UlvoMediaStore::albumId(const UlvoEncodedSong& song, qint64 artistId)
{
    const QByteArray title = QByteArray::fromRawData(song.data(UlvoEncodedSong::Album),
                                                     song.size(UlvoEncodedSong::Album));
    // The key includes the artist: two albums called "Live" by different artists are two albums.
    const auto known = m_albumIds.constFind(qMakePair(artistId, title));
    if (known != m_albumIds.constEnd())
        return *known;
    const qint64 id = insertAlbum(title.constData(), title.size(), artistId);
    if (id >= 0)
        m_albumIds.insert(qMakePair(artistId, QByteArray(title.constData(), title.size())), id);
    return id;
}

// As insertArtist(), for the album of that title by that artist.
qint64 UlvoMediaStore::insertAlbum(const char* title, int size, qint64 artistId)
{
    UlvoStatement& insert = cached("INSERT INTO albums(title, artist_id) VALUES(?1, ?2)"
                                   " ON CONFLICT(artist_id, title) DO NOTHING");
    insert.bindText(1, title, size).bind(2, artistId);
    if (!insert.run()) {
        fail(insert.error());
        return -1;
    }
    if (m_db.changes() == 1)
        return sqlite3_last_insert_rowid(m_db.handle());
    // Reached only when this artist already has an album of that title.
    UlvoStatement& find = cached("SELECT id FROM albums WHERE artist_id = ?1 AND title = ?2");
    find.bind(1, artistId).bindText(2, title, size);
    const qint64 id = find.step() == UlvoStatement::Row ? find.int64(0) : -1;
    find.reset();
    return id;
}

bool UlvoMediaStore::putSong(const UlvoSongRecord& song)
{
    // Passes true, so a video entry under the same URI is removed as well.
    return putSong(UlvoEncodedSong(song), true);
}

bool UlvoMediaStore::putSong(const UlvoEncodedSong& song, bool known)
{
    qint64 artist = -1;
    qint64 album = -1;
    // The song's row refers to its artist and album, so these are found or added first; without
    // both ids no song is stored.
    if (!songIds(song, &artist, &album))
        return false;
    // Insert, and update only what is there already: an upsert's update
    // branch makes SQLite keep a statement journal for every new song too
    // (a quarter of the indexer's writing).
    UlvoStatement& insert = cached(
        "INSERT INTO songs(uri, title, artist_id, album_id, track, duration, genre, added,"
        " downloaded, file_mtime, file_size, artist_name, album_title, file_name, art_uri)"
        " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)"
        " ON CONFLICT(uri) DO NOTHING");
    bindSong(insert, song, artist, album);
    if (!insert.run())
        return fail(insert.error());
    // No change means that the URI was there already, so the row is updated instead.
    if (m_db.changes() == 0 && !updateSong(song, artist, album))
        return false;
    // False skips a delete for each song, but the caller must then be sure that no video has this
    // URI.
    if (!known)
        return true;
    // A file is one kind of media: a former video entry of it goes.
    UlvoStatement& drop = cached("DELETE FROM videos WHERE uri = ?1");
    drop.bindText(1, song.data(UlvoEncodedSong::Uri), song.size(UlvoEncodedSong::Uri));
    return drop.run() || fail(drop.error());
}

bool UlvoMediaStore::songIds(const UlvoEncodedSong& song, qint64* artist, qint64* album)
{
    using S = UlvoEncodedSong;
    *artist = artistId(song, S::Artist);
    // Most often a look-up saved: the album belongs to the album artist, and when that is the same
    // text as the artist, the id is used again.
    const qint64 owner = song.same(S::AlbumArtist, S::Artist) ? *artist
                                                              : artistId(song, S::AlbumArtist);
    *album = *artist >= 0 && owner >= 0 ? albumId(song, owner) : -1;
    return *album >= 0;
}

// The update keeps the time the song was first added.
bool UlvoMediaStore::updateSong(const UlvoEncodedSong& song, qint64 artist, qint64 album)
{
    // Value 8, the time added, is left out, yet bindSong() may still bind it, since the numbering
    // goes up to 15. Play count, last played time and favourite aren't named either, so they
    // survive a changed file.
    UlvoStatement& update = cached(
        "UPDATE songs SET title = ?2, artist_id = ?3, album_id = ?4, track = ?5, duration = ?6,"
        " genre = ?7, downloaded = ?9, file_mtime = ?10, file_size = ?11, artist_name = ?12,"
        " album_title = ?13, file_name = ?14, art_uri = ?15 WHERE uri = ?1");
    bindSong(update, song, artist, album);
    return update.run() || fail(update.error());
}

// The insert's and the update's numbered values.
void UlvoMediaStore::bindSong(UlvoStatement& statement, const UlvoEncodedSong& song, qint64 artist,
                              qint64 album)
{
    using S = UlvoEncodedSong;
    // Both statements use the same numbers for the same values; a change to one must be made in
    // the other and here.
    statement.bindText(1, song.data(S::Uri), song.size(S::Uri));
    statement.bindText(2, song.data(S::Title), song.size(S::Title));
    statement.bind(3, artist).bind(4, album).bind(5, song.track).bind(6, song.duration);
    statement.bindText(7, song.data(S::Genre), song.size(S::Genre));
    statement.bind(8, nowOr(song.added)).bind(9, song.downloaded ? 1 : 0);
    statement.bind(10, song.stamp.mtime).bind(11, song.stamp.size);
    statement.bindText(12, song.data(S::Artist), song.size(S::Artist));
    statement.bindText(13, song.data(S::Album), song.size(S::Album));
    statement.bindText(14, song.data(S::FileName), song.size(S::FileName));
    statement.bindText(15, song.data(S::ArtUri), song.size(S::ArtUri));
}

bool UlvoMediaStore::putVideo(const UlvoVideoRecord& video)
{
    const QString uri = canonicalUri(video.uri);
    UlvoStatement& upsert = cached(
        "INSERT INTO videos(uri, file_name, duration, size, added, file_mtime, title)"
        " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)"
        " ON CONFLICT(uri) DO UPDATE SET file_name = excluded.file_name,"
        " duration = excluded.duration, size = excluded.size,"
        " file_mtime = excluded.file_mtime, title = excluded.title");
    upsert.bind(1, uri).bind(2, video.fileName);
    // A negative duration means that it isn't known and is stored as NULL, apart from a real
    // length of 0.
    if (video.duration >= 0)
        upsert.bind(3, video.duration);
    else
        upsert.bindNull(3);
    // visitFileStamps() reads this size back as part of the video's stamp, so it must be the
    // file's size; otherwise the video would look changed at each run. The time added is set only
    // for a new row.
    upsert.bind(4, video.size).bind(5, QDateTime::currentSecsSinceEpoch());
    upsert.bind(6, video.stamp.mtime).bind(7, video.title);
    if (!upsert.run())
        return fail(upsert.error());
    // The counterpart of the delete in putSong(): the file is a video now, and its song entry goes
    // together with its play count and favourite mark.
    UlvoStatement& drop = cached("DELETE FROM songs WHERE uri = ?1");
    drop.bind(1, uri);
    return drop.run() || fail(drop.error());
}

bool UlvoMediaStore::putPlaylistFile(const UlvoStoredPlaylist& playlist, const UlvoFileStamp& stamp)
{
    const QString uri = canonicalUri(playlist.fileUri);
    // A file read again takes its new name and stamp, while the source_uuid and created time of
    // the first import stay.
    UlvoStatement& upsert = cached(
        "INSERT INTO playlists(name, uri, source_uuid, created, file_mtime, file_size)"
        " VALUES(?1, ?2, ?3, ?4, ?5, ?6)"
        " ON CONFLICT(uri) DO UPDATE SET name = excluded.name,"
        " file_mtime = excluded.file_mtime, file_size = excluded.file_size");
    upsert.bind(1, playlist.name).bind(2, uri).bind(3, playlist.sourceUuid);
    upsert.bind(4, QDateTime::currentMSecsSinceEpoch()).bind(5, stamp.mtime);
    upsert.bind(6, stamp.size);
    if (!upsert.run())
        return fail(upsert.error());
    // The row exists after the upsert, whether new or updated; its id is needed for the items,
    // which are replaced as a whole.
    UlvoStatement& find = cached("SELECT id FROM playlists WHERE uri = ?1");
    find.bind(1, uri);
    const qint64 id = find.step() == UlvoStatement::Row ? find.int64(0) : -1;
    find.reset();
    if (id < 0)
        return fail(m_db.lastError());
    return replaceItems(id, playlist.items);
}

bool UlvoMediaStore::removeUri(const QString& uri)
{
    const QString canonical = canonicalUri(uri);
    // A playlist's items go with it here, not by the foreign key alone: the
    // indexer's connection does not check foreign keys.
    for (const char* sql :
         { "DELETE FROM songs WHERE uri = ?1", "DELETE FROM videos WHERE uri = ?1",
           "DELETE FROM playlist_items WHERE playlist_id IN"
           " (SELECT id FROM playlists WHERE uri = ?1)",
           "DELETE FROM playlists WHERE uri = ?1" }) {
        // The items go before their playlist, because their delete finds the playlist's id through
        // its row. A URI that a table doesn't hold deletes nothing there and is no error. Albums
        // and artists left without songs stay until removeOrphans().
        UlvoStatement& remove = cached(sql);
        remove.bind(1, canonical);
        if (!remove.run())
            return fail(remove.error());
    }
    return true;
}

bool UlvoMediaStore::removeOrphans()
{
    // The maps may hold ids of rows about to be deleted; a later song in the same transaction
    // would otherwise be given one of them.
    forgetIds();
    // Albums go first, so that an artist kept only by an album without songs can go in the second
    // delete. An artist with no songs of its own stays while an album belongs to it, as an album
    // artist does.
    const bool ok = m_db.exec("DELETE FROM albums WHERE id NOT IN (SELECT album_id FROM songs)")
        && m_db.exec("DELETE FROM artists WHERE id NOT IN (SELECT artist_id FROM songs)"
                     " AND id NOT IN (SELECT artist_id FROM albums)");
    return ok || fail(m_db.lastError());
}
