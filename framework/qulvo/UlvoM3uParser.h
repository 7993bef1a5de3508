#pragma once

#include "UlvoPlaylistFile_p.h"

// M3U and M3U8: one path or URL a line; "#EXTINF:seconds,title" describes
// the entry after it, "#PLAYLIST:" names the list, other "#" lines are
// comments. Framework-internal.
class UlvoM3uParser
{
public:
    static UlvoPlaylistFile::Result parse(const QString& text, const QUrl& base);
};
