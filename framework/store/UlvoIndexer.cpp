/*
 * Compares the media files under the configured folders with the stamps held in the index and
 * stores the differences. run() loads the stamps into unseen; walk() takes out the files it finds
 * and lists the new and changed ones. readAndStore() lets reader threads pick these by a shared
 * counter and pass results through a queue to the calling thread, which does all the writing.
 * dropVanished() then removes what is left in unseen under the walked folders, so it has to come
 * last and only after a walk that was not cut short.
 */
#include "UlvoIndexer.h"

#include "UlvoFolderWalk.h"
#include "UlvoMediaReader.h"
#include "UlvoMediaStore.h"
#include "UlvoTransaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QVector>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {


// Results travel from the reader threads to the writer in arrival order.
struct ResultQueue
{
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<UlvoMediaReadResult> results;

    void push(UlvoMediaReadResult result)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            results.push_back(std::move(result));
        }
        ready.notify_one();
    }

    // Waits at most waitMs for a result; false means that none came in that time, not that the
    // readers are done.
    bool pop(UlvoMediaReadResult* result, int waitMs)
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!ready.wait_for(lock, std::chrono::milliseconds(waitMs),
                            [this] { return !results.empty(); }))
            return false;
        *result = std::move(results.front());
        results.pop_front();
        return true;
    }
};

// Root folder URIs end in a slash, so "/music2" is not under "/music".
QString folderUri(const QString& folder)
{
    QString path = QDir(folder).absolutePath();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return UlvoMediaStore::canonicalUri(path);
}

// What the index holds of a folder or file that could not be read stays
// (play counts and favourites with it): it is not known to be gone.
void keepUnread(QHash<QString, UlvoFileStamp>* unseen, const UlvoFolderWalk::Unreadable& what)
{
    // Taking an entry out of unseen is what keeps it: dropVanished() deletes only what is still
    // there. For a folder this covers everything below it, at any depth.
    if (!what.folder) {
        unseen->remove(UlvoMediaStore::canonicalUri(what.path));
        return;
    }
    const QString prefix = folderUri(what.path);
    for (auto it = unseen->begin(); it != unseen->end();)
        it = it.key().startsWith(prefix) ? unseen->erase(it) : std::next(it);
}

// Runs inside the caller's transaction. An unreadable file counts as success, since there is
// nothing to store and what the index holds of it stays.
bool write(UlvoMediaStore& store, const UlvoMediaReadResult& result)
{
    switch (result.kind) {
    case UlvoMediaReadResult::Song:
        return store.putSong(result.song);
    case UlvoMediaReadResult::Video:
        return store.putVideo(result.video);
    case UlvoMediaReadResult::Playlist:
        return store.putPlaylistFile(result.playlist, result.stamp);
    case UlvoMediaReadResult::Vanished:
        return store.removeUri(result.uri);
    case UlvoMediaReadResult::Unreadable:
        break;
    }
    return true;
}

// Known tells whether the index held the file before this run, which decides between updated and
// added.
void count(UlvoIndexReport* report, const UlvoMediaReadResult& result, bool known)
{
    for (const QString& note : result.notes)
        report->notes.append(result.path + QStringLiteral(": ") + note);
    switch (result.kind) {
    case UlvoMediaReadResult::Unreadable:
        report->unreadable.append(result.path + QStringLiteral(": ") + result.error);
        return;
    case UlvoMediaReadResult::Vanished:
        // A file that was never indexed and is gone by the time it is read changes nothing in the
        // index, so it isn't counted.
        if (known)
            ++report->removed;
        return;
    case UlvoMediaReadResult::Song:
        ++report->songs;
        break;
    case UlvoMediaReadResult::Video:
        ++report->videos;
        break;
    case UlvoMediaReadResult::Playlist:
        ++report->playlists;
        break;
    }
    ++(known ? report->updated : report->added);
}

} // namespace

struct UlvoIndexer::Candidate
{
    QString path;
    UlvoFileStamp stamp;
};

// What the walk found on disk that needs reading.
struct UlvoIndexer::WalkResult
{
    QStringList roots; // folder URIs
    std::vector<Candidate> toRead;
    QSet<QString> changed; // URIs among toRead that the index holds already
};

UlvoIndexer::UlvoIndexer()
    : m_threads(0)
    , m_batchSize(250)
    , m_cancelled(nullptr)
{
}

void UlvoIndexer::setStorePath(const QString& path)
{
    m_storePath = path;
}

void UlvoIndexer::setFolders(const QStringList& folders)
{
    m_folders = folders;
}

void UlvoIndexer::setThreadCount(int threads)
{
    m_threads = threads;
}

void UlvoIndexer::setBatchSize(int files)
{
    // Zero or a negative size becomes one, which stores each file in a transaction of its own.
    m_batchSize = qMax(1, files);
}

void UlvoIndexer::setProgress(Progress progress)
{
    m_progress = std::move(progress);
}

void UlvoIndexer::setCancelFlag(const std::atomic_bool* cancelled)
{
    // The flag isn't owned: it must outlive run(), and another thread may set it meanwhile. With a
    // null pointer a run can't be cancelled.
    m_cancelled = cancelled;
}

QStringList UlvoIndexer::defaultFolders()
{
    QStringList folders;
    for (auto location : { QStandardPaths::MusicLocation, QStandardPaths::MoviesLocation }) {
        const QString folder = QStandardPaths::writableLocation(location);
        // A location that is the home folder itself is left out, as it would bring all of the home
        // folder into the index. Two locations that share a folder give it once.
        if (!folder.isEmpty() && folder != QDir::homePath() && !folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

UlvoIndexReport UlvoIndexer::run()
{
    UlvoIndexReport report;
    QElapsedTimer clock;
    clock.start();
    UlvoMediaStore store;
    if (!store.open(m_storePath, UlvoMediaStore::Writer)) {
        report.storeError = store.lastError();
        return report;
    }
    report.storeOpened = true;
    // Room for a whole batch's changed pages: a smaller cache writes pages
    // out to the WAL and reads them back within one transaction.
    store.database().exec("PRAGMA cache_size = -65536");
    bool stampsOk = false;
    // What the index holds; the walk takes out every file it finds.
    QHash<QString, UlvoFileStamp> unseen = store.fileStamps(&stampsOk);
    // Going on without the stamps would make every file look new and have it read again.
    if (!stampsOk) {
        report.writeError = store.lastError();
        return report;
    }
    const WalkResult walked = walk(&unseen, &report);
    // With no folder to walk nothing is dropped: a library on a disk that isn't mounted keeps its
    // entries.
    if (report.folders.isEmpty())
        return report;
    readAndStore(store, walked, &report);
    // After a cancelled walk, unseen still holds files that exist but were not reached; dropping
    // those would delete their entries.
    if (!cancelled() && report.writeError.isEmpty())
        dropVanished(store, unseen, walked.roots, &report);
    report.elapsedMs = clock.elapsed();
    return report;
}

bool UlvoIndexer::cancelled() const
{
    return m_cancelled && m_cancelled->load();
}

UlvoIndexer::WalkResult UlvoIndexer::walk(QHash<QString, UlvoFileStamp>* unseen,
                                          UlvoIndexReport* report) const
{
    WalkResult walked;
    for (const QString& folder : m_folders) {
        // Made absolute and cleaned of ".." and double slashes, because outermost() compares
        // folders as text.
        const QFileInfo info(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
        if (!info.isDir() || !info.isReadable()) {
            report->missingFolders.append(folder);
            continue;
        }
        report->folders.append(info.filePath());
        walked.roots.append(folderUri(info.filePath()));
    }
    const auto isMedia = [](const QString& name) {
        return UlvoMediaReader::classify(name) != UlvoMediaReader::NotMedia;
    };
    // The keys are made by canonicalUri(), the same form as the keys of unseen; in another form no
    // file would be found there and all would count as new.
    UlvoFolderWalk walker(isMedia, &UlvoMediaStore::canonicalUri, [this] { return cancelled(); });
    std::vector<UlvoFolderWalk::Entry> entries;
    std::vector<UlvoFolderWalk::Unreadable> unreadable;
    for (const QString& tree : outermost(report->folders))
        walker.walk(tree, &entries, &unreadable);
    for (const UlvoFolderWalk::Unreadable& what : unreadable) {
        report->unreadable.append(what.path + QStringLiteral(": ") + what.reason);
        keepUnread(unseen, what);
    }
    for (UlvoFolderWalk::Entry& entry : entries) {
        ++report->found;
        const auto stored = unseen->find(entry.key);
        const bool known = stored != unseen->end();
        if (known && *stored == entry.stamp) {
            ++report->unchanged;
        } else {
            // Remembered now, because the entry leaves unseen below and count() must later tell an
            // update from an addition.
            if (known)
                walked.changed.insert(entry.key);
            walked.toRead.push_back({ std::move(entry.path), entry.stamp });
        }
        // Found on disk, so not vanished, whether it changed or not. This comes last because
        // stored is no longer valid afterwards.
        if (known)
            unseen->erase(stored);
    }
    return walked;
}

// The folders that no other one holds: each tree is walked once, so no file
// is found twice.
QStringList UlvoIndexer::outermost(QStringList folders)
{
    // A folder is always longer than one that holds it, so by length the holder is already in
    // trees when its subfolders come. "/music/a", "/music" and "/music2" sort to "/music",
    // "/music2", "/music/a" and leave the first two.
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return a.size() < b.size(); });
    QStringList trees;
    for (const QString& folder : folders) {
        // The added slash keeps "/music2" from counting as inside "/music". The root has its own
        // test, since "/" with a slash added would be "//", which starts none of these paths.
        const bool inside = std::any_of(trees.cbegin(), trees.cend(), [&](const QString& tree) {
            return folder == tree || tree == QLatin1String("/")
                || folder.startsWith(tree + QLatin1Char('/'));
        });
        if (!inside)
            trees.append(folder);
    }
    return trees;
}

// Reads in parallel; writes here, a batch per transaction.
void UlvoIndexer::readAndStore(UlvoMediaStore& store, const WalkResult& walked,
                               UlvoIndexReport* report) const
{
    const std::vector<Candidate>& toRead = walked.toRead;
    const int total = int(toRead.size());
    if (total == 0)
        return;
    // No more threads than files. The early return above makes total at least one, as the bounds
    // need.
    const int threads = qBound(1, m_threads > 0 ? m_threads : QThread::idealThreadCount(),
                               total);
    ResultQueue queue;
    std::atomic_int next(0);
    std::vector<std::thread> readers;
    for (int t = 0; t < threads; ++t) {
        readers.emplace_back([&] {
            UlvoMediaReader reader;
            // Each index is handed out once, so no two readers take the same file. Cancelling
            // stops a reader before its next file, not within one.
            for (int i = next++; i < total && !cancelled(); i = next++)
                queue.push(reader.read(toRead[i].path, toRead[i].stamp));
            // The empty path marks the end of this reader. It is sent after a cancel too, as the
            // loop below waits for one from each reader. The queue keeps order, so the last marker
            // comes after all results.
            queue.push(UlvoMediaReadResult{ UlvoMediaReadResult::Unreadable, QString(),
                                            QString(), {}, {}, {}, {}, QString(), {} });
        });
    }
    int done = 0;
    int finishedReaders = 0;
    std::vector<UlvoMediaReadResult> batch;
    // A batch counts once it is stored: one taken back by a failed write is
    // neither added nor updated, and after a failure nothing more is kept.
    auto flush = [&] {
        if (!batch.empty() && report->writeError.isEmpty()) {
            UlvoTransaction transaction(store.database());
            bool ok = transaction.isActive();
            for (const UlvoMediaReadResult& result : batch)
                ok = ok && write(store, result);
            if (ok && transaction.commit()) {
                for (const UlvoMediaReadResult& result : batch)
                    count(report, result, walked.changed.contains(result.uri));
            } else {
                // A failed commit may leave no message in the store, so the database's own is
                // taken then. Once writeError is set, later batches are discarded unwritten.
                report->writeError = store.lastError().isEmpty()
                    ? store.database().lastError()
                    : store.lastError();
            }
        }
        batch.clear();
    };
    while (finishedReaders < int(readers.size())) {
        UlvoMediaReadResult result;
        // When half a second passes without a result, what has been read so far is stored instead
        // of waiting for a full batch.
        if (!queue.pop(&result, 500)) {
            flush();
            continue;
        }
        if (result.path.isEmpty()) {
            ++finishedReaders;
            continue;
        }
        // Files that can't be read are named whether or not the rest lands.
        if (result.kind == UlvoMediaReadResult::Unreadable)
            count(report, result, false);
        else
            batch.push_back(std::move(result));
        if (int(batch.size()) >= m_batchSize)
            flush();
        // End markers don't get this far, so done counts files only; after a cancel it may stop
        // short of total.
        if (m_progress)
            m_progress(++done, total);
    }
    for (std::thread& reader : readers)
        reader.join();
    // Stores the rest: without pauses, 620 readable files in batches of 250 are written as 250,
    // 250 and, here, 120.
    flush();
}

// Drops what was indexed under the walked folders and is gone from them. An
// unchanged library writes nothing.
void UlvoIndexer::dropVanished(UlvoMediaStore& store, const QHash<QString, UlvoFileStamp>& unseen,
                               const QStringList& roots, UlvoIndexReport* report) const
{
    QStringList gone;
    for (auto it = unseen.constBegin(); it != unseen.constEnd(); ++it) {
        // Only entries under folders walked this time can go. Those of missing folders, or of
        // folders no longer configured, stay unless a walked folder holds them.
        if (std::any_of(roots.cbegin(), roots.cend(),
                        [&](const QString& root) { return it.key().startsWith(root); }))
            gone.append(it.key());
    }
    // Orphans can arise only when something was removed or read, so otherwise no transaction is
    // opened.
    if (gone.isEmpty() && report->read() == 0)
        return;
    UlvoTransaction transaction(store.database());
    bool ok = transaction.isActive();
    for (const QString& uri : gone) {
        if (!ok || !store.removeUri(uri)) {
            ok = false;
            break;
        }
    }
    // Updated songs may have left their former album or artist behind.
    ok = ok && store.removeOrphans();
    // Counted only once committed. A file that vanished between walk and reading isn't counted
    // again here, because walk() had taken it out of unseen.
    if (ok && transaction.commit())
        report->removed += gone.size();
    else
        report->writeError = store.lastError();
}
