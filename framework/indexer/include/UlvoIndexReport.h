#pragma once

#include "ulvo_indexer_export.h"

#include <QString>
#include <QStringList>

// The outcome of one indexing run.
struct ULVO_INDEXER_EXPORT UlvoIndexReport
{
    bool storeOpened = false;
    QString storeError;
    QStringList folders; // walked
    QStringList missingFolders; // named but not there (or not folders)
    int found = 0; // media and playlist files seen
    int unchanged = 0;
    int added = 0;
    int updated = 0;
    int removed = 0;
    int songs = 0;
    int videos = 0;
    int playlists = 0;
    QStringList unreadable; // "path: reason"
    QStringList notes; // "path: note", e.g. playlist entries naming missing files
    QString writeError;
    // Stopped by its cancel flag: what was stored before stays, and nothing
    // vanished was dropped (the walk did not see every file).
    bool cancelled = false;
    qint64 elapsedMs = 0;

    int read() const
    {
        return added + updated;
    }
    // False only when nothing at all could be done: no store, no folder, or
    // every file that needed reading failed.
    bool anythingDone() const
    {
        if (!storeOpened || folders.isEmpty() || !writeError.isEmpty())
            return false;
        return unreadable.isEmpty() || read() > 0 || removed > 0 || unchanged > 0;
    }
};
