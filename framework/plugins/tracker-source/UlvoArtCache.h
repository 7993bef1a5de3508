#pragma once

#include <QString>

// Pictures taken out of media files' tags, kept as files in the user's cache
// folder (XDG_CACHE_HOME/ulvo/art, private to the user) so that anything that
// reads a file: address can show them. One file per media file and version
// of it: a file changed since has a new entry. Thread-safe.
class UlvoArtCache
{
public:
    UlvoArtCache();

    QString folder() const;
    // The cached picture of the media file at `mediaUri` as a file: URL,
    // taken out of its tags when not cached yet; empty when the file holds
    // no picture or the cache cannot be written (`error` says why).
    QString pictureOf(const QString& mediaUri, qint64 mtime, qint64 size, QString* error) const;

    static constexpr qint64 MaximumPictureBytes = 16 * 1024 * 1024;

private:
    QString m_folder;
};
