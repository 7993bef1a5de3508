/*
 * Walks a folder tree on several threads and hands the regular files whose names pass the filter
 * to a sink, with path, key and stamp. walk() first tries to open the root, then the calling
 * thread and its helpers all run Run::work(): take a folder from the shared queue, read it, queue
 * its subfolders. The walk ends when no folder is queued or being read, or when the cancel
 * callback says so. The filter, key, cancel and sink callbacks run on these threads at the same
 * time, so they must allow concurrent calls.
 */
#include "UlvoFolderWalk.h"

#include <QFile>
#include <QThread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int MaxThreads = 8;
constexpr int RootFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
constexpr int FolderFlags = RootFlags | O_NOFOLLOW;

UlvoFileStamp stampOf(const struct stat& info)
{
    // Milliseconds, as QFileInfo gives them: stamps stored by earlier
    // versions still match.
    return { qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000,
             qint64(info.st_size) };
}

bool isDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The kind of an entry, from readdir where the file system tells it.
unsigned char typeOf(int folder, const dirent* entry)
{
    if (entry->d_type != DT_UNKNOWN)
        return entry->d_type;
    // One extra call per entry, made only where readdir gave no type. A link is reported as a link
    // here, not as its target.
    struct stat info;
    if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return DT_UNKNOWN;
    return S_ISDIR(info.st_mode) ? DT_DIR
        : S_ISLNK(info.st_mode)  ? DT_LNK
        : S_ISREG(info.st_mode)  ? DT_REG
                                 : DT_UNKNOWN;
}

} // namespace

// One walk: folders still to read wait in a queue (as paths, so that a wide
// tree holds no more descriptors open than there are threads); each thread
// hands what it finds to the sink.
class UlvoFolderWalk::Run
{
public:
    Run(const UlvoFolderWalk& walk, const QString& root, const Sink& sink)
        : m_walk(walk)
        , m_root(root)
        , m_sink(sink)
        , m_pending(1)
    {
        m_folders.push_back(root);
    }

    void work()
    {
        QString folder;
        while (next(&folder)) {
            read(folder);
            std::lock_guard<std::mutex> lock(m_mutex);
            // Only now is the folder done: push() counted its subfolders while it was being read,
            // so zero means that nothing is left and nothing more can be added.
            if (--m_pending == 0)
                m_changed.notify_all();
        }
    }

private:
    bool next(QString* folder)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_folders.empty() || m_pending == 0; });
        // A cancelled thread leaves the queue as it is, so folders still in it let each waiting
        // thread through to this same test.
        if (m_walk.m_cancelled()) {
            m_changed.notify_all();
            return false;
        }
        if (m_folders.empty())
            return false;
        *folder = std::move(m_folders.front());
        m_folders.pop_front();
        return true;
    }

    void push(QString folder)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_folders.push_back(std::move(folder));
            ++m_pending;
        }
        m_changed.notify_one();
    }

    void read(const QString& path)
    {
        // The root may be a link (a music folder kept on another disk).
        const int flags = path == m_root ? RootFlags : FolderFlags;
        const int folder = ::open(QFile::encodeName(path).constData(), flags);
        // From here the listing owns the descriptor and closedir() closes it; only when
        // fdopendir() fails must it be closed by hand.
        DIR* listing = folder >= 0 ? ::fdopendir(folder) : nullptr;
        if (!listing) {
            if (folder >= 0)
                ::close(folder);
            return;
        }
        const QString prefix = path == QLatin1String("/") ? path : path + QLatin1Char('/');
        while (const dirent* entry = ::readdir(listing)) {
            if (m_walk.m_cancelled())
                break;
            if (isDotOrDotDot(entry->d_name))
                continue;
            const unsigned char type = typeOf(folder, entry);
            if (type == DT_DIR) {
                push(prefix + QFile::decodeName(entry->d_name));
                continue;
            }
            // A link to a folder gets past this test but fails S_ISREG below. Linked folders are
            // therefore not entered, and links can't lead the walk in a circle.
            if (type != DT_REG && type != DT_LNK)
                continue;
            const QString name = QFile::decodeName(entry->d_name);
            if (!m_walk.m_filter(name))
                continue;
            // Follows a link: what counts is the file it names.
            struct stat info;
            if (::fstatat(folder, entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode))
                continue;
            QString path = prefix + name;
            QString key = m_walk.m_key(path);
            m_sink({ std::move(path), std::move(key), stampOf(info) });
        }
        ::closedir(listing);
    }

    const UlvoFolderWalk& m_walk;
    const QString m_root;
    const Sink& m_sink;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QString> m_folders;
    int m_pending; // folders queued or being read
};

UlvoFolderWalk::UlvoFolderWalk(Filter filter, Key key, Cancelled cancelled, int threads)
    : m_filter(std::move(filter))
    , m_key(std::move(key))
    , m_cancelled(std::move(cancelled))
    , m_threads(threads > 0 ? threads : qBound(1, QThread::idealThreadCount(), MaxThreads))
{
}

bool UlvoFolderWalk::walk(const QString& root, const Sink& sink)
{
    const int probe = ::open(QFile::encodeName(root).constData(), RootFlags);
    if (probe < 0)
        return false;
    ::close(probe);
    QString path = root;
    // read() knows the root by comparing paths, and the prefix adds its own slash: "/music//"
    // becomes "/music", while "/" stays.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    Run run(*this, path, sink);
    std::vector<std::thread> threads;
    for (int t = 1; t < m_threads; ++t)
        threads.emplace_back([&run] { run.work(); });
    run.work();
    for (std::thread& thread : threads)
        thread.join();
    return true;
}
