#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A small media index with known content, for the query tests: six songs by
// two artists and one untagged, two tagged albums and two unknown ones, an
// imported playlist (with an indexed song, a missing local file, a stream and
// another song), a published playlist and three videos (one with a title). Times are relative to
// `now` (seconds since the epoch).
class StoreFixture
{
public:
    static constexpr const char* UnknownAlbum = "Unknown Album";
    static constexpr const char* UnknownArtist = "Unknown Artist";
    static constexpr const char* StreamUri = "http://127.0.0.1:1/stream.ogg";

    // Fills a new store at `path`; false with `error` set on failure.
    static bool build(const QString& path, qint64 now, QString* error);

    static QString songUri(const QString& title);

    // A database at `path` (new) whose schema page is garbage past the file
    // header, as a torn write leaves it: SQLite calls it malformed, not "no
    // database". Its bytes, or empty on failure.
    static QByteArray damagedDatabase(const QString& path);
};
