#pragma once

#include "UlvoFileStamp.h"
#include "UlvoIndexReport.h"
#include "ulvo_indexer_export.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
class UlvoKnownFiles;
class UlvoMediaStore;

// Brings the media index in step with folders on disk: new and changed files
// (by modification time and size) are read in parallel, vanished ones are
// dropped, playlist files are imported as stored playlists. The run is a
// pipeline whose stages overlap and hand on through bounded queues, so its
// memory stays the same whatever the library's size: the walk finds files
// and checks them against the index as it goes, a pool of readers reads the
// new and changed ones, and one writer connection on the calling thread
// stores the results in batches, each batch one transaction. run() blocks:
// call it from a tool's main or a worker thread, never the GUI thread.
class ULVO_INDEXER_EXPORT UlvoIndexer
{
public:
    // Called on the calling thread after each file read: files done, files
    // found to read (while the walk goes on, those found so far).
    using Progress = std::function<void(int done, int total)>;

    UlvoIndexer();

    void setStorePath(const QString& path);
    void setFolders(const QStringList& folders);
    void setThreadCount(int threads); // 0: one per core
    void setBatchSize(int files);
    void setProgress(Progress progress);
    // Checked between files; a cancelled run stores what it has read.
    void setCancelFlag(const std::atomic_bool* cancelled);

    // The user's XDG music and videos folders.
    static QStringList defaultFolders();

    UlvoIndexReport run();

private:
    class Pipeline;

    int readerCount() const;
    bool cancelled() const;
    QStringList walkedFolders(UlvoIndexReport* report) const;
    static QStringList outermost(QStringList folders);
    void dropVanished(UlvoMediaStore& store, const UlvoKnownFiles& known,
                      const QStringList& unreadFolders, UlvoIndexReport* report) const;

    QString m_storePath;
    QStringList m_folders;
    int m_threads;
    int m_batchSize;
    Progress m_progress;
    const std::atomic_bool* m_cancelled;
};
