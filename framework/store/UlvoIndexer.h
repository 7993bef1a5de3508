#pragma once

#include "UlvoIndexReport.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// Brings the media index in step with folders on disk: new and changed files
// (by modification time and size) are read in parallel, vanished ones are
// dropped, playlist files are imported as stored playlists. Readers run on a
// pool of threads; one writer connection on the calling thread stores their
// results in batches, each batch one transaction. run() blocks: call it from
// a tool's main or a worker thread, never the GUI thread.
class UlvoIndexer
{
public:
    // Called on the calling thread after each file: files done, files to do.
    using Progress = std::function<void(int done, int total)>;

    UlvoIndexer();

    void setStorePath(const QString& path);
    void setFolders(const QStringList& folders);
    void setThreadCount(int threads);  // 0: one per core
    void setBatchSize(int files);
    void setProgress(Progress progress);
    // Checked between files; a cancelled run stores what it has read.
    void setCancelFlag(const std::atomic_bool* cancelled);

    // The user's XDG music and videos folders.
    static QStringList defaultFolders();

    UlvoIndexReport run();

private:
    QString m_storePath;
    QStringList m_folders;
    int m_threads;
    int m_batchSize;
    Progress m_progress;
    const std::atomic_bool* m_cancelled;
};
