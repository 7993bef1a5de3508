#pragma once

#include "UlvoFolderArt.h"
#include "UlvoMediaReadResult.h"
#include "ulvo_indexer_export.h"

#include <QString>

typedef struct _GstDiscoverer GstDiscoverer;
typedef struct _GMainContext GMainContext;

// Reads one media or playlist file at a time: tags, duration and where the
// album's picture is (in the tags, else in the folder) with TagLib,
// GStreamer's discoverer for what TagLib can't read (video containers, a file
// whose extension lies), playlist files with UlvoPlaylistFile, as the
// renderer reads them. An object belongs to the thread that made it and must
// be destroyed there: it makes that thread's GLib main context its own, so
// GLib callbacks run inside calls on this thread rather than on the GUI
// thread's loop.
class ULVO_INDEXER_EXPORT UlvoMediaReader
{
public:
    enum FileClass { NotMedia, Audio, Video, PlaylistFile };

    // Readers of one run share the folders' pictures they have found.
    explicit UlvoMediaReader(UlvoFolderArt* sharedFolderArt = nullptr);
    ~UlvoMediaReader();
    UlvoMediaReader(const UlvoMediaReader&) = delete;
    UlvoMediaReader& operator=(const UlvoMediaReader&) = delete;

    static FileClass classify(const QString& path);

    UlvoMediaReadResult read(const QString& path, const UlvoFileStamp& stamp);
    // As above, with the file's URI in the index's form already made.
    UlvoMediaReadResult read(const QString& path, const QString& uri, const UlvoFileStamp& stamp);

private:
    // `lengthMs` is TagLib's length, or the MP3 frame walk's.
    bool readWithTagLib(UlvoMediaReadResult* result, qint64* lengthMs);
    bool readWithDiscoverer(UlvoMediaReadResult* result, bool durationOnly);
    void readPlaylist(UlvoMediaReadResult* result);
    GstDiscoverer* discoverer(QString* error);
    bool isDownloaded(const QString& path) const;

    GstDiscoverer* m_discoverer;
    GMainContext* m_context;
    // Looked up once: QStandardPaths reads the user's folder settings file
    // on every call.
    QString m_downloads;
    UlvoFolderArt m_ownFolderArt;
    UlvoFolderArt* m_folderArt;
};
