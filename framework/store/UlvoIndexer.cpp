#include "UlvoIndexer.h"

#include "UlvoMediaReader.h"
#include "UlvoMediaStore.h"
#include "UlvoTransaction.h"

#include <QDir>
#include <QDirIterator>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QVector>

#include <gst/gst.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct Candidate
{
    QString path;
    UlvoFileStamp stamp;
};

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

UlvoFileStamp stampOf(const QFileInfo& info)
{
    return { info.lastModified().toMSecsSinceEpoch(), info.size() };
}

// Root folder URIs end in a slash, so "/music2" is not under "/music".
QString folderUri(const QString& folder)
{
    QString path = QDir(folder).absolutePath();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return UlvoMediaStore::canonicalUri(path);
}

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

void count(UlvoIndexReport* report, const UlvoMediaReadResult& result, bool known)
{
    for (const QString& note : result.notes)
        report->notes.append(result.path + QStringLiteral(": ") + note);
    switch (result.kind) {
    case UlvoMediaReadResult::Unreadable:
        report->unreadable.append(result.path + QStringLiteral(": ") + result.error);
        return;
    case UlvoMediaReadResult::Vanished:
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
    m_batchSize = qMax(1, files);
}

void UlvoIndexer::setProgress(Progress progress)
{
    m_progress = std::move(progress);
}

void UlvoIndexer::setCancelFlag(const std::atomic_bool* cancelled)
{
    m_cancelled = cancelled;
}

QStringList UlvoIndexer::defaultFolders()
{
    QStringList folders;
    for (auto location : { QStandardPaths::MusicLocation, QStandardPaths::MoviesLocation }) {
        const QString folder = QStandardPaths::writableLocation(location);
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
    auto cancelled = [this] { return m_cancelled && m_cancelled->load(); };

    GError* gerror = nullptr;
    if (!gst_init_check(nullptr, nullptr, &gerror))
        g_clear_error(&gerror); // the discoverer then fails per file, named in the report

    UlvoMediaStore store;
    if (!store.open(m_storePath)) {
        report.storeError = store.lastError();
        return report;
    }
    report.storeOpened = true;
    bool stampsOk = false;
    const QHash<QString, UlvoFileStamp> known = store.fileStamps(&stampsOk);
    if (!stampsOk) {
        report.writeError = store.lastError();
        return report;
    }

    // Walk: what is on disk now, and which of it needs reading.
    QSet<QString> seen;
    QStringList roots;
    std::vector<Candidate> toRead;
    for (const QString& folder : m_folders) {
        const QFileInfo info(folder);
        if (!info.isDir() || !info.isReadable()) {
            report.missingFolders.append(folder);
            continue;
        }
        report.folders.append(info.absoluteFilePath());
        roots.append(folderUri(folder));
        QDirIterator it(info.absoluteFilePath(), QDir::Files | QDir::Readable | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext() && !cancelled()) {
            const QString path = it.next();
            if (UlvoMediaReader::classify(path) == UlvoMediaReader::NotMedia)
                continue;
            const QString uri = UlvoMediaStore::canonicalUri(path);
            if (seen.contains(uri))
                continue;
            seen.insert(uri);
            ++report.found;
            const UlvoFileStamp stamp = stampOf(it.fileInfo());
            const auto stored = known.constFind(uri);
            if (stored != known.constEnd() && *stored == stamp)
                ++report.unchanged;
            else
                toRead.push_back({ path, stamp });
        }
    }
    if (report.folders.isEmpty())
        return report;

    // Read in parallel; write here, a batch per transaction.
    const int total = int(toRead.size());
    const int threads = qBound(1, m_threads > 0 ? m_threads : QThread::idealThreadCount(),
                               qMax(1, total));
    ResultQueue queue;
    std::atomic_int next(0);
    std::vector<std::thread> readers;
    for (int t = 0; t < threads && total > 0; ++t) {
        readers.emplace_back([&] {
            UlvoMediaReader reader;
            for (int i = next++; i < total && !cancelled(); i = next++)
                queue.push(reader.read(toRead[i].path, toRead[i].stamp));
            queue.push(UlvoMediaReadResult{ UlvoMediaReadResult::Unreadable, QString(),
                                            QString(), {}, {}, {}, {}, QString(), {} });
        });
    }
    int done = 0;
    int finishedReaders = 0;
    std::vector<UlvoMediaReadResult> batch;
    auto flush = [&] {
        if (batch.empty() || !report.writeError.isEmpty())
            return;
        UlvoTransaction transaction(store.database());
        bool ok = transaction.isActive();
        for (const UlvoMediaReadResult& result : batch)
            ok = ok && write(store, result);
        if (!ok || !transaction.commit())
            report.writeError = store.lastError().isEmpty() ? store.database().lastError()
                                                            : store.lastError();
        batch.clear();
    };
    while (finishedReaders < int(readers.size())) {
        UlvoMediaReadResult result;
        if (!queue.pop(&result, 500)) {
            flush();
            continue;
        }
        if (result.path.isEmpty()) {
            ++finishedReaders;
            continue;
        }
        count(&report, result, known.contains(result.uri));
        batch.push_back(std::move(result));
        if (int(batch.size()) >= m_batchSize)
            flush();
        if (m_progress)
            m_progress(++done, total);
    }
    for (std::thread& reader : readers)
        reader.join();
    flush();

    // Drop what was indexed under the walked folders and is gone from them.
    if (!cancelled() && report.writeError.isEmpty()) {
        UlvoTransaction transaction(store.database());
        bool ok = transaction.isActive();
        for (auto it = known.constBegin(); ok && it != known.constEnd(); ++it) {
            if (seen.contains(it.key()))
                continue;
            const bool underRoot = std::any_of(roots.cbegin(), roots.cend(),
                [&](const QString& root) { return it.key().startsWith(root); });
            if (!underRoot)
                continue;
            ok = store.removeUri(it.key());
            ++report.removed;
        }
        ok = ok && store.removeOrphans();
        if (!ok || !transaction.commit())
            report.writeError = store.lastError();
    }
    report.elapsedMs = clock.elapsed();
    return report;
}
