#pragma once

#include "UlvoFileStamp.h"
#include "UlvoIndexReport.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
class UlvoMediaStore;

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
    struct Candidate;
    struct WalkResult;

    bool cancelled() const;
    WalkResult walk(QHash<QString, UlvoFileStamp>* unseen, UlvoIndexReport* report) const;
    static QStringList outermost(QStringList folders);
    void readAndStore(UlvoMediaStore& store, const WalkResult& walked,
                      UlvoIndexReport* report) const;
    void dropVanished(UlvoMediaStore& store, const QHash<QString, UlvoFileStamp>& unseen,
                      const QStringList& roots, UlvoIndexReport* report) const;

    QString m_storePath;
    QStringList m_folders;
    int m_threads;
    int m_batchSize;
    Progress m_progress;
    const std::atomic_bool* m_cancelled;
};
