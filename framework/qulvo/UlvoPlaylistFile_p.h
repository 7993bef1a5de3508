#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVector>

// Playlist files as people write them, read one way for every reader (the
// indexer and the renderer): PLS, M3U and M3U8 (extended or plain), XSPF,
// ASX and WPL, told apart by their content; UTF-8 with or without a
// byte-order mark, UTF-16 with one, or a legacy 8-bit encoding; Windows
// paths with drive letters or backslashes. Entries come out as absolute
// URLs: relative ones resolve against the file's own folder (or the address
// it was fetched from), a bare absolute path names a local file. Nothing
// here blocks on anything but the file it reads, and no more than
// MaximumSize of it is read. Any thread.
class UlvoPlaylistFile
{
public:
    struct Entry
    {
        QUrl uri;
        QString title;
        int seconds = -1; // -1 when the file does not say
    };

    enum Outcome { Read, Unreadable, NotAPlaylist, Malformed };

    struct Result
    {
        Outcome outcome = NotAPlaylist;
        QString title; // the playlist's own title, where the file gives one
        QVector<Entry> entries;
        // Why the file was not read (Unreadable, Malformed), or what of it
        // was left out (Read).
        QString problem;

        // False, with the problem said, once MaximumEntries are there.
        bool append(const Entry& entry);
    };

    static constexpr qint64 MaximumSize = 4 * 1024 * 1024;
    // Far beyond any playlist a person keeps; bounds the memory a file of
    // one-letter lines would take.
    static constexpr int MaximumEntries = 100000;

    // A local file by name; only a regular file up to MaximumSize is read.
    static Result read(const QString& path);
    // Bytes already fetched. `base` is the folder relative entries resolve
    // against (ending in '/'); `name` (a file name or an address's path) and
    // `contentType` mark an M3U file that has no "#EXTM3U" header.
    static Result parse(const QByteArray& bytes, const QUrl& base, const QString& name,
                        const QString& contentType = QString());
};
