#include "UlvoIndexer.h"

#include "UlvoBoundedQueue.h"
#include "UlvoEncodedSong_p.h"
#include "UlvoFolderWalk.h"
#include "UlvoIndexWriter.h"
#include "UlvoKnownFiles.h"
#include "UlvoMediaReader_p.h"
#include "UlvoMediaStore.h"
#include "UlvoTransaction_p.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <deque>
#include <thread>
#include <vector>

namespace {

// The writer's connection. Its page cache holds a batch's changed pages and
// the upper levels of every index, the same whatever the library's size
// (SQLite's default of 2 MB would write pages out and read them back within
// a batch), and checkpoints come after 32 MB of log rather than 4, so the
// pages a run changes again and again go to the database file fewer times.
// Its writes keep every reference by themselves (the ids it stores come from
// look-ups in the same transaction; a playlist it drops takes its items with
// it, UlvoMediaStore::removeUri): checking each one again would cost some
// 7 % of its writing.
const char* const WriterSetUp = "PRAGMA cache_size = -12288; PRAGMA wal_autocheckpoint = 8192;"
                                " PRAGMA foreign_keys = OFF";
// Files found and waiting for a reader, per reader: enough that no reader
// waits on the walk, few enough to hold nothing per library file.
constexpr int CandidatesPerReader = 32;
// Results read and waiting for the writer: enough to go on reading while
// the writer commits, few enough to hold little.
constexpr int ResultsWaiting = 512;
// The writer is woken for this many results at once, or after this long
// for fewer.
constexpr int ResultsPerWake = 32;
constexpr int PickUpMs = 20;

// Root folder URIs end in a slash, so "/music2" is not under "/music".
QString folderUri(const QString& folder)
{
    QString path = QDir(folder).absolutePath();
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return UlvoMediaStore::canonicalUri(path);
}

} // namespace

// One run's stages: the walk on threads of its own, the readers on a pool,
// the writer on the calling thread. Each stage waits on a full queue rather
// than heap up work; a failed write or a cancel stops the earlier stages.
class UlvoIndexer::Pipeline
{
public:
    Pipeline(const UlvoIndexer& indexer, UlvoKnownFiles& known, UlvoIndexReport* report)
        : m_indexer(indexer)
        , m_known(known)
        , m_report(report)
        , m_readers(indexer.readerCount())
        , m_candidates(size_t(m_readers * CandidatesPerReader))
        , m_results(size_t(ResultsWaiting), ResultsPerWake)
    {
    }

    // Blocks until every stage has ended.
    void run(UlvoMediaStore& store, const QStringList& trees)
    {
        std::thread walker([this, &trees] { walk(trees); });
        std::atomic_int running(m_readers);
        std::vector<std::thread> readers;
        for (int t = 0; t < m_readers; ++t) {
            readers.emplace_back([this, &running] {
                read();
                if (--running == 0)
                    m_results.close();
            });
        }
        write(store);
        // A failed write leaves results unread: the earlier stages stop.
        m_stopping = true;
        m_candidates.close();
        m_results.close();
        walker.join();
        for (std::thread& reader : readers)
            reader.join();
        m_report->found = m_found;
        m_report->unchanged = m_unchanged;
        for (const UlvoFolderWalk::Unreadable& what : m_unreadable)
            m_report->unreadable.append(what.path + QStringLiteral(": ") + what.reason);
    }

    // The walk saw every file under the folders.
    bool walkedWhole() const
    {
        return m_walkedWhole;
    }
    // The folders it could not read, as URIs: what the index holds from them
    // is not known to be gone.
    QStringList unreadFolders() const
    {
        QStringList folders;
        for (const UlvoFolderWalk::Unreadable& what : m_unreadable) {
            if (what.folder)
                folders.append(folderUri(what.path));
        }
        return folders;
    }

private:
    struct Candidate
    {
        QString path;
        QString uri;
        UlvoFileStamp stamp;
        bool known = false;
    };
    // A song travels encoded for the writer, its record's texts freed on the
    // reader's thread: the writer has the most to do of all the stages.
    struct Read
    {
        UlvoMediaReadResult result;
        UlvoEncodedSong song;
        bool known = false;
    };

    bool stopping() const
    {
        return m_stopping || m_indexer.cancelled();
    }

    void walk(const QStringList& trees)
    {
        const auto isMedia = [](const QString& name) {
            return UlvoMediaReader::classify(name) != UlvoMediaReader::NotMedia;
        };
        UlvoFolderWalk walker(isMedia, &UlvoMediaStore::canonicalUri,
                              [this] { return stopping(); });
        const UlvoFolderWalk::Sink sink = [this](UlvoFolderWalk::Entry&& entry) {
            ++m_found;
            const UlvoKnownFiles::Match match = m_known.find(entry.key, entry.stamp);
            if (match == UlvoKnownFiles::Unchanged) {
                ++m_unchanged;
                return;
            }
            ++m_toRead;
            m_candidates.push({ std::move(entry.path), std::move(entry.key), entry.stamp,
                                match == UlvoKnownFiles::Changed });
        };
        for (const QString& tree : trees)
            walker.walk(tree, sink, &m_unreadable);
        // A file that could not be looked at stays as the index has it.
        for (const UlvoFolderWalk::Unreadable& what : m_unreadable) {
            if (!what.folder)
                m_known.keep(UlvoMediaStore::canonicalUri(what.path));
        }
        m_walkedWhole = !stopping();
        m_candidates.close();
    }

    void read()
    {
        UlvoMediaReader reader(&m_folderArt);
        Candidate candidate;
        while (!stopping() && m_candidates.pop(&candidate)) {
            Read read{ reader.read(candidate.path, candidate.uri, candidate.stamp),
                       {},
                       candidate.known };
            if (read.result.kind == UlvoMediaReadResult::Song) {
                read.song = UlvoEncodedSong(read.result.song);
                read.result = UlvoMediaReadResult();
                read.result.kind = UlvoMediaReadResult::Song;
            }
            if (!m_results.push(std::move(read)))
                break;
        }
    }

    void write(UlvoMediaStore& store)
    {
        UlvoIndexWriter writer(store, m_report, m_indexer.m_batchSize);
        std::deque<Read> reads;
        int done = 0;
        for (;;) {
            const int due = writer.msUntilDue();
            const auto got = m_results.popAll(&reads, due >= 0 ? qMin(due, PickUpMs) : PickUpMs);
            if (got == decltype(m_results)::Ended)
                break;
            if (got == decltype(m_results)::TimedOut) {
                if (writer.msUntilDue() == 0 && !writer.commit())
                    return;
                continue;
            }
            for (const Read& read : reads) {
                if (!writer.add(read.result, read.song, read.known))
                    return;
                if (m_indexer.m_progress)
                    m_indexer.m_progress(++done, m_toRead);
            }
            reads.clear();
        }
        writer.commit();
    }

    const UlvoIndexer& m_indexer;
    UlvoKnownFiles& m_known;
    UlvoIndexReport* m_report;
    const int m_readers;
    UlvoBoundedQueue<Candidate> m_candidates;
    UlvoBoundedQueue<Read> m_results;
    UlvoFolderArt m_folderArt;
    std::atomic_bool m_stopping{ false };
    std::atomic_bool m_walkedWhole{ false };
    std::atomic_int m_found{ 0 };
    std::atomic_int m_unchanged{ 0 };
    std::atomic_int m_toRead{ 0 };
    // The walk's thread only, until the stages have ended.
    std::vector<UlvoFolderWalk::Unreadable> m_unreadable;
};

UlvoIndexer::UlvoIndexer()
    : m_threads(0)
    , m_batchSize(5000)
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
    UlvoMediaStore store;
    if (!store.open(m_storePath, UlvoMediaStore::Writer)) {
        report.storeError = store.lastError();
        return report;
    }
    report.storeOpened = true;
    store.database().exec(WriterSetUp);
    const QStringList roots = walkedFolders(&report);
    if (report.folders.isEmpty())
        return report;
    // What the index holds under the folders; the walk checks off every file
    // it finds.
    UlvoKnownFiles known;
    if (!known.load(store, roots, &report.writeError))
        return report;
    Pipeline pipeline(*this, known, &report);
    pipeline.run(store, outermost(report.folders));
    if (pipeline.walkedWhole() && report.writeError.isEmpty())
        dropVanished(store, known, pipeline.unreadFolders(), &report);

    report.cancelled = cancelled();
    report.elapsedMs = clock.elapsed();
    return report;
}

int UlvoIndexer::readerCount() const
{
    return qMax(1, m_threads > 0 ? m_threads : QThread::idealThreadCount());
}

bool UlvoIndexer::cancelled() const
{
    return m_cancelled && m_cancelled->load();
}

// The folders to walk, named in the report; gives their URIs.
QStringList UlvoIndexer::walkedFolders(UlvoIndexReport* report) const
{
    QStringList roots;
    for (const QString& folder : m_folders) {
        const QFileInfo info(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
        if (!info.isDir() || !info.isReadable()) {
            report->missingFolders.append(folder);
            continue;
        }
        report->folders.append(info.filePath());
        roots.append(folderUri(info.filePath()));
    }
    return roots;
}

// The folders that no other one holds: each tree is walked once, so no file
// is found twice.
QStringList UlvoIndexer::outermost(QStringList folders)
{
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return a.size() < b.size(); });
    QStringList trees;
    for (const QString& folder : folders) {
        const bool inside = std::any_of(trees.cbegin(), trees.cend(), [&](const QString& tree) {
            return folder == tree || tree == QLatin1String("/")
                || folder.startsWith(tree + QLatin1Char('/'));
        });
        if (!inside)
            trees.append(folder);
    }
    return trees;
}

// Drops what was indexed under the walked folders and is gone from them (what
// the index holds from a folder that could not be read, with its play counts
// and favourites, stays); updated songs may have left their former album or
// artist behind. An unchanged library writes nothing, nor does one that only
// grew.
void UlvoIndexer::dropVanished(UlvoMediaStore& store, const UlvoKnownFiles& known,
                               const QStringList& unreadFolders, UlvoIndexReport* report) const
{
    QStringList gone;
    if (!known.unfound(store, unreadFolders, &gone, &report->writeError))
        return;
    if (gone.isEmpty() && report->updated == 0)
        return;
    UlvoTransaction transaction(store.database());
    bool ok = transaction.isActive();
    for (const QString& uri : gone) {
        if (!ok || !store.removeUri(uri)) {
            ok = false;
            break;
        }
    }
    ok = ok && store.removeOrphans();
    if (ok && transaction.commit())
        report->removed += gone.size();
    else
        report->writeError = store.lastError();
}
