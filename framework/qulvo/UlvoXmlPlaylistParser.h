#pragma once

#include "UlvoPlaylistFile_p.h"

// The XML playlists: XSPF ("<playlist>", track locations, titles and
// durations), ASX ("<asx>", entry refs, any case) and WPL ("<smil>", media
// sources). Their entries are URI references. Framework-internal.
class UlvoXmlPlaylistParser
{
public:
    static UlvoPlaylistFile::Result parse(const QByteArray& bytes, const QUrl& base);
};
