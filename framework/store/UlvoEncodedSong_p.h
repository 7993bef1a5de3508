#pragma once

#include "UlvoFileStamp.h"

#include <QByteArray>

struct UlvoSongRecord;

// A song as the store writes it: its URI in the index's form and its texts
// in UTF-8, all in one buffer. The indexer makes these on its reader threads,
// so the one thread that writes the store only binds them.
class UlvoEncodedSong
{
public:
    enum Text { Uri, Title, Artist, AlbumArtist, Album, Genre, FileName, ArtUri, TextCount };

    UlvoEncodedSong() = default;
    // AlbumArtist is the album's owner: the record's album artist, or its
    // artist when it names none. FileName is the last segment of the URI,
    // decoded; ArtUri the picture's location in the index's form.
    explicit UlvoEncodedSong(const UlvoSongRecord& song);

    const char* data(Text text) const;
    int size(Text text) const;
    bool same(Text a, Text b) const;

    int track = 0;
    int duration = 0;
    bool downloaded = false;
    UlvoFileStamp stamp;
    qint64 added = 0;

private:
    QByteArray m_bytes;
    int m_start[TextCount + 1] = {};
};
