#pragma once

#include <QString>
#include <QUrl>

// What an entry of a playlist file names, as an absolute URL. Framework-internal.
class UlvoPlaylistEntryUri
{
public:
    // PLS and M3U entries are paths or URLs as people type them; XML
    // playlists hold URI references.
    enum Form { PathOrUrl, UriReference };

    // `base` is the playlist's folder, ending in '/'. An entry with a scheme
    // is taken as it stands; a Windows path with a drive letter becomes the
    // file URL that names it ("file:///C:/Music/a.mp3"), which names nothing
    // here; backslashes in a path are folder separators; a bare absolute
    // path names a local file, whatever the base; anything else is relative
    // to `base`. Empty for an entry that names nothing.
    static QUrl resolve(const QString& written, const QUrl& base, Form form);
};
