#include "GeneratedStores.h"

#include "UlvoDatabase.h"
#include "UlvoMediaStore.h"
#include "UlvoSchema.h"
#include "UlvoStatement.h"
#include "UlvoTransaction_p.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace GeneratedStores {

namespace {

const char* const ChildOption = "--make-stores";
constexpr int SongsPerAlbum = 10;
constexpr int AlbumsPerArtist = 5;
constexpr int TimeoutMs = 300000;

// Titles are "<first> <second> <n>", picked by a multiplicative hash of the
// song's number: title order and insertion order differ, as in a library
// indexed folder by folder, so the title index walks the table out of order.
const QStringList FirstWords = { "Amber",  "Faded",  "Northern", "Quiet",  "Restless", "Scarlet",
                                 "Hollow", "Gentle", "Iron",     "Lunar",  "Rapid",    "Silver",
                                 "Tender", "Wicked", "Young",    "Ancient" };
const QStringList SecondWords = { "Lights", "Roads",  "Waves",   "Hearts", "Clouds",
                                  "Fields", "Towers", "Rivers",  "Bells",  "Dreams",
                                  "Stones", "Voices", "Winters", "Flames", "Gardens",
                                  "Skies",  "Doors",  "Wheels",  "Birds",  "Songs" };
const QStringList Genres = { "Rock",       "Pop",       "Jazz",  "Folk",
                             "Electronic", "Classical", "Blues", "Soul" };

// ?1 count. The artists and albums are numbered from 1 in insertion order;
// album a belongs to artist (a - 1) % ?2 + 1.
const char* const ArtistsSql =
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1)"
    " INSERT INTO artists(id, name) SELECT i + 1, printf('Artist %04d', i) FROM n";
const char* const AlbumsSql =
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1)"
    " INSERT INTO albums(id, title, artist_id)"
    " SELECT i + 1, printf('Album %05d', i), i % ?2 + 1 FROM n";
// ?1 songs, ?2 albums, ?3 artists, ?4 ?5 ?6 the lengths of the word and
// genre lists ?8 ?9 ?10 (JSON arrays), ?7 now in seconds. Song i is track
// i / albums + 1 of album i % albums; URIs are file URIs with their spaces
// encoded, as the store's writer writes them.
// {names} and {name values}: the song's artist and album names, where the
// schema keeps them with the song (from NamedSongsSchema on).
const char* const SongsSql =
    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?1),"
    " hashed(i, h, album) AS (SELECT i, (i + 1) * 2654435761 % 4294967296, i % ?2 FROM n),"
    " song(i, h, album, title) AS (SELECT i, h, album,"
    "   json_extract(?8, '$[' || (h % ?4) || ']') || ' '"
    "   || json_extract(?9, '$[' || (h / ?4 % ?5) || ']') || ' ' || (h / 1000 % 100)"
    "   FROM hashed)"
    " INSERT INTO songs(uri, title, artist_id, album_id, track, duration, genre, added,"
    "                   file_mtime, file_size{names})"
    " SELECT printf('file:///music/Artist%%20%04d/Album%%20%05d/%02d%%20%s.ogg',"
    "               album % ?3, album, i / ?2 + 1, replace(title, ' ', '%20')),"
    "        title, album % ?3 + 1, album + 1, i / ?2 + 1, 90 + h / 7 % 400,"
    "        json_extract(?10, '$[' || (h / 100000 % ?6) || ']'), ?7 - h % 34560000,"
    "        ?7 * 1000, 4000000 + h % 4000000{name values}"
    " FROM song";
constexpr int NamedSongsSchema = 3;
const char* const NameColumns = ", artist_name, album_title";
const char* const NameValues = ", printf('Artist %04d', album % ?3), printf('Album %05d', album)";

QString jsonList(const QStringList& words)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(words)).toJson(QJsonDocument::Compact));
}

// Numbers bind first (?1 on), then texts.
bool run(UlvoDatabase& db, const char* sql, const QVector<qint64>& numbers,
         const QStringList& texts, QString* error)
{
    UlvoStatement statement = db.prepare(sql);
    int parameter = 1;
    for (qint64 number : numbers)
        statement.bind(parameter++, number);
    for (const QString& text : texts)
        statement.bind(parameter++, text);
    if (statement.isValid() && statement.run())
        return true;
    *error = statement.error();
    return false;
}

// The schema at `version` on a new file at `path`, in WAL mode as the store
// keeps it.
bool makeSchema(UlvoDatabase& db, const QString& path, int version, QString* error)
{
    if (db.open(path) != UlvoDatabase::Opened || !db.exec("PRAGMA journal_mode = WAL")
        || !UlvoSchema::migrate(db, version)) {
        *error = db.lastError();
        return false;
    }
    return true;
}

// Straight SQL on the writer's connection, in one transaction: the store's
// own schema (or an earlier version's), none of the writer's per-song
// look-ups.
bool makeStore(const QString& path, int songs, int version, QString* error)
{
    UlvoMediaStore store;
    UlvoDatabase earlier;
    if (version > 0 ? !makeSchema(earlier, path, version, error) : !store.open(path)) {
        if (version <= 0)
            *error = store.lastError();
        return false;
    }
    UlvoDatabase& db = version > 0 ? earlier : store.database();
    const qint64 albums = qMax(1, songs / SongsPerAlbum);
    const qint64 artists = qMax<qint64>(1, albums / AlbumsPerArtist);
    // The whole transaction stays in memory until it commits: with the
    // default page cache the out-of-order index inserts spill to the file.
    if (!db.exec("PRAGMA cache_size = -262144")) {
        *error = db.lastError();
        return false;
    }
    UlvoTransaction transaction(db);
    const QVector<qint64> songNumbers = { songs,
                                          albums,
                                          artists,
                                          FirstWords.size(),
                                          SecondWords.size(),
                                          Genres.size(),
                                          QDateTime::currentSecsSinceEpoch() };
    const QStringList lists = { jsonList(FirstWords), jsonList(SecondWords), jsonList(Genres) };
    const bool names = version <= 0 || version >= NamedSongsSchema;
    const QByteArray songsSql = QByteArray(SongsSql)
                                    .replace("{names}", names ? NameColumns : "")
                                    .replace("{name values}", names ? NameValues : "");
    if (!run(db, ArtistsSql, { artists }, {}, error)
        || !run(db, AlbumsSql, { albums, artists }, {}, error)
        || !run(db, songsSql.constData(), songNumbers, lists, error))
        return false;
    if (transaction.commit())
        return true;
    *error = db.lastError();
    return false;
}

} // namespace

bool runChild(int argc, char** argv, int* exitCode)
{
    if (argc < 2 || std::strcmp(argv[1], ChildOption) != 0)
        return false;
    QCoreApplication app(argc, argv);
    *exitCode = 0;
    for (int i = 2; i + 2 < argc; i += 3) {
        QString error;
        if (!makeStore(QString::fromLocal8Bit(argv[i]), QByteArray(argv[i + 1]).toInt(),
                       QByteArray(argv[i + 2]).toInt(), &error)) {
            std::fprintf(stderr, "%s: %s\n", argv[i], qPrintable(error));
            *exitCode = 1;
            return true;
        }
    }
    return true;
}

bool make(const QVector<Store>& stores, QString* error)
{
    QStringList arguments{ QLatin1String(ChildOption) };
    for (const Store& store : stores)
        arguments << store.path << QString::number(store.songs)
                  << QString::number(store.schemaVersion);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(TimeoutMs) || child.exitStatus() != QProcess::NormalExit
        || child.exitCode() != 0) {
        *error = QStringLiteral("the generated stores could not be made");
        return false;
    }
    return true;
}

} // namespace GeneratedStores
