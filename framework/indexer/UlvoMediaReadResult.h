#pragma once

#include "UlvoFileStamp.h"
#include "UlvoSongRecord.h"
#include "UlvoStoredPlaylist.h"
#include "UlvoVideoRecord.h"

#include <QString>
#include <QStringList>

// What reading one file gave the indexer.
struct UlvoMediaReadResult
{
    enum Kind { Song, Video, Playlist, Unreadable, Vanished };

    Kind kind = Unreadable;
    QString path;
    QString uri;
    UlvoFileStamp stamp;
    UlvoSongRecord song;
    UlvoVideoRecord video;
    UlvoStoredPlaylist playlist;
    QString error; // why an unreadable file could not be read
    QStringList notes; // e.g. playlist entries that name missing files
};
