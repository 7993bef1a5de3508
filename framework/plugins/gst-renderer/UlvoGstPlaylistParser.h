#pragma once

#include "UlvoContent.h"
#include "UlvoError.h"

#include <QList>
#include <QUrl>

// Reads a playlist file (PLS, M3U, M3U8, XSPF, ... told apart by content)
// with the playlist-parser library. Blocking: run it on a worker thread.
class UlvoGstPlaylistParser
{
public:
    struct Result {
        QList<UlvoContent> entries;
        UlvoError error;
    };

    // `file` is read; relative entries resolve against `base` (the file's own
    // folder when `base` is empty). `shownAs` names the file in messages.
    static Result parse(const QUrl& file, const QUrl& base, const QUrl& shownAs);
};
