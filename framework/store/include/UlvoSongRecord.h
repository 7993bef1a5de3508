#pragma once

#include "UlvoFileStamp.h"

#include <QString>

// One song as the indexer found it. Empty artist or album means untagged.
struct UlvoSongRecord
{
    QString uri;
    QString title;
    QString artist;
    QString albumArtist; // empty: the album belongs to `artist`
    QString album;
    QString genre;
    // Where its picture is: the song's own URI for one in the file's tags, a
    // picture file's URI for one in its folder; empty when it has none.
    QString artUri;
    int track = 0;
    int duration = 0; // whole seconds
    bool downloaded = false;
    UlvoFileStamp stamp;
    qint64 added = 0; // seconds since the epoch; 0 means now (kept on update)
};
