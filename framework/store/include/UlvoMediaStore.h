#pragma once

#include "UlvoDatabase.h"
#include "UlvoFileStamp.h"
#include "UlvoQueryRequest.h"
#include "UlvoSongRecord.h"
#include "UlvoStoredPlaylist.h"
#include "UlvoVideoRecord.h"
#include "ulvo_store_export.h"

#include <QHash>
#include <QPair>
#include <QString>
#include <QVector>

#include <functional>
#include <map>
#include <memory>

class UlvoEncodedSong;
class UlvoStoreCursor;

// The media index: one connection to the SQLite store and the operations the
// framework performs on it. An object belongs to one thread at a time and
// every thread opens its own (the store is in WAL mode, so readers on other
// connections go on while one writer writes). Every call that changes the
// store does so in a transaction: either one of its own, or, for the
// indexer's put/remove calls, one the caller holds (UlvoTransaction), so that
// a batch lands whole or not at all.
class ULVO_STORE_EXPORT UlvoMediaStore
{
public:
    UlvoMediaStore();
    ~UlvoMediaStore();
    UlvoMediaStore(const UlvoMediaStore&) = delete;
    UlvoMediaStore& operator=(const UlvoMediaStore&) = delete;

    // ULVO_STORE when set, otherwise ulvo/media.db in the user's data folder
    // (XDG_DATA_HOME, by default ~/.local/share).
    static QString defaultPath();
    // The index's form of a media location: a local path or file: URL becomes
    // a fully encoded file URL; other URLs stay as they are.
    static QString canonicalUri(const QString& location);

    // Who opens the store. Both make a missing store (its folder and file
    // private to the user). A file that is not a database is reported and
    // left where it is by a Reader; a Writer, about to make a new index,
    // moves it aside (a warning names both paths), but only once SQLite has
    // found it is not one, and makes a new store in its place. A damaged
    // database is never moved.
    enum Role { Reader, Writer };

    bool open(const QString& path = QString(), Role role = Reader);
    void close();
    bool isOpen() const;
    // Makes sure the store at `path` (the default path when empty) is open
    // and is still the file there: one deleted, renamed or overwritten while
    // open is reported with a warning, let go without writing into what is
    // there now, and opened afresh (a new store where the file is gone).
    // False when it can't be; `reopened` tells whether it was opened again.
    bool ensureOpen(const QString& path, Role role, bool* reopened = nullptr);
    // Creates `folder` and its missing parents, private to the user (0700);
    // folders already there stay as they are.
    static bool makeFolder(const QString& folder);
    QString path() const;
    QString lastError() const;
    UlvoDatabase& database();

    // A cursor over one of the tracker queries; null with `error` set on
    // failure. It must go before this store closes.
    std::unique_ptr<UlvoStoreCursor> openCursor(const UlvoQueryRequest& request, QString* error);
    // Songs plus videos; -1 on failure.
    qint64 mediaCount();

    // A song of the index was played now (or at `when`, seconds since the
    // epoch): its play count goes up by one. False when no song has the URI.
    bool markPlayed(const QString& uri, qint64 when = 0);
    bool setFavourite(const QString& uri, bool favourite);

    // Playlists published by clients, in the order they were first stored.
    QVector<UlvoStoredPlaylist> publishedPlaylists(bool* ok = nullptr);
    // Stores the playlist's name, how it plays and its whole item list in one
    // transaction, replacing what was stored under its published id.
    bool savePublishedPlaylist(const UlvoStoredPlaylist& playlist);
    // The same with the items read one at a time (0 to count - 1), so that a
    // long playlist is never copied whole first; `playlist.items` is unused.
    using ItemAt = std::function<UlvoStoredPlaylist::Item(int position)>;
    bool savePublishedPlaylist(const UlvoStoredPlaylist& playlist, int count, const ItemAt& itemAt);
    // One edit of a stored published playlist, in one transaction: its name
    // and how it plays, and from `from` on `removed` items replaced by
    // `count` items read from `itemAt`; the items after them keep their
    // order. What one edit of a long playlist writes is the edit, not the
    // playlist. False, changing nothing, when no playlist is stored under the
    // id or it holds fewer than from + removed items.
    bool changePublishedPlaylist(const UlvoStoredPlaylist& playlist, int from, int removed,
                                 int count, const ItemAt& itemAt);
    bool removePublishedPlaylist(const QString& publishedId);

    // --- the indexer's side; call inside a transaction ---
    // Every song, video and imported playlist file: its URI (UTF-8, valid
    // during the call only) and stamp. False, with lastError(), on failure.
    using StampVisitor = std::function<void(const char* uri, int size, const UlvoFileStamp& stamp)>;
    bool visitFileStamps(const StampVisitor& visit);
    bool putSong(const UlvoSongRecord& song);
    // The same, encoded off the writer's thread. `known`: the index may hold
    // the URI already; a file new to it skips the look for a video entry to
    // replace.
    bool putSong(const UlvoEncodedSong& song, bool known);
    bool putVideo(const UlvoVideoRecord& video);
    bool putPlaylistFile(const UlvoStoredPlaylist& playlist, const UlvoFileStamp& stamp);
    bool removeUri(const QString& uri);
    // Albums and artists that no song refers to any more.
    bool removeOrphans();

private:
    bool openAt(const QString& path, Role role);
    bool moveAside(const QString& path);
    void dropOrphanJournals(const QString& path);
    // The statement for `sql`, prepared once per connection. Keyed by the
    // text's address, which only a string literal keeps for the program's
    // life: never pass a built or temporary string.
    UlvoStatement& cached(const char* sql);
    bool songIds(const UlvoEncodedSong& song, qint64* artist, qint64* album);
    bool updateSong(const UlvoEncodedSong& song, qint64 artist, qint64 album);
    static void bindSong(UlvoStatement& statement, const UlvoEncodedSong& song, qint64 artist,
                         qint64 album);
    qint64 artistId(const UlvoEncodedSong& song, int text);
    qint64 insertArtist(const char* name, int size);
    qint64 albumId(const UlvoEncodedSong& song, qint64 artistId);
    qint64 insertAlbum(const char* title, int size, qint64 artistId);
    void forgetIds();
    bool replaceItems(qint64 playlistId, const QVector<UlvoStoredPlaylist::Item>& items);
    bool replaceItems(qint64 playlistId, int count, const ItemAt& itemAt);
    bool insertItems(qint64 playlistId, int from, int count, const ItemAt& itemAt);
    bool shiftItems(qint64 playlistId, int from, int by);
    bool fail(const QString& error);

    UlvoDatabase m_db;
    QString m_path;
    QString m_error;
    std::map<const char*, std::unique_ptr<UlvoStatement>> m_statements;
    // Ids found or made in the current transaction (the indexer's batches
    // repeat the same artists and albums); dropped when it ends.
    QHash<QByteArray, qint64> m_artistIds;
    QHash<QPair<qint64, QByteArray>, qint64> m_albumIds;
};
