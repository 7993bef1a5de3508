#include "UlvoFolderWalk.h"

#include <QFile>
#include <QThread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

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

// A name from the disk as text, and whether the text names the same bytes
// again (QFile::encodeName), as every later use of the path needs.
QString decoded(const char* name, bool* reachable)
{
    const QString text = QFile::decodeName(name);
    *reachable = QFile::encodeName(text) == name;
    return text;
}

// The bytes of a name that can't be decoded, shown as \xNN.
QString readableName(const char* name)
{
    const QByteArray raw(name);
    QString text;
    for (int i = 0; i < raw.size();) {
        const uchar lead = uchar(raw[i]);
        const int length = lead < 0x80 ? 1
            : (lead & 0xE0) == 0xC0    ? 2
            : (lead & 0xF0) == 0xE0    ? 3
            : (lead & 0xF8) == 0xF0    ? 4
                                       : 0;
        const QString piece = length > 0 && i + length <= raw.size()
            ? QString::fromUtf8(raw.constData() + i, length)
            : QString();
        if (!piece.isEmpty() && !piece.contains(QChar::ReplacementCharacter)) {
            text += piece;
            i += length;
        } else {
            text += QStringLiteral("\\x%1").arg(uint(lead), 2, 16, QLatin1Char('0'));
            ++i;
        }
    }
    return text;
}

QString errorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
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
// hands the files it finds to the sink and collects what it can't read.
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

    void work(std::vector<Unreadable>* unreadable)
    {
        QString folder;
        while (next(&folder)) {
            read(folder, unreadable);
            std::lock_guard<std::mutex> lock(m_mutex);
            if (--m_pending == 0)
                m_changed.notify_all();
        }
    }

private:
    bool next(QString* folder)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_folders.empty() || m_pending == 0; });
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

    void read(const QString& path, std::vector<Unreadable>* unreadable)
    {
        // The root may be a link (a music folder kept on another disk).
        const int flags = path == m_root ? RootFlags : FolderFlags;
        const int folder = ::open(QFile::encodeName(path).constData(), flags);
        DIR* listing = folder >= 0 ? ::fdopendir(folder) : nullptr;
        if (!listing) {
            const int error = errno;
            if (folder >= 0)
                ::close(folder);
            // Gone since it was listed: its entries went with it.
            if (error != ENOENT)
                unreadable->push_back({ path, unreadableFolder(error), true });
            return;
        }
        const QString prefix = path == QLatin1String("/") ? path : path + QLatin1Char('/');
        errno = 0;
        while (const dirent* entry = ::readdir(listing)) {
            if (m_walk.m_cancelled())
                break;
            if (!isDotOrDotDot(entry->d_name))
                take(folder, prefix, entry, unreadable);
            errno = 0;
        }
        if (errno != 0 && !m_walk.m_cancelled())
            unreadable->push_back({ path, unreadableFolder(errno), true });
        ::closedir(listing);
    }

    // One entry of a folder being read.
    void take(int folder, const QString& prefix, const dirent* entry,
              std::vector<Unreadable>* unreadable)
    {
        bool reachable = false;
        const QString name = decoded(entry->d_name, &reachable);
        const unsigned char type = typeOf(folder, entry);
        if (type == DT_DIR) {
            if (reachable)
                push(prefix + name);
            else
                unreadable->push_back({ prefix + readableName(entry->d_name),
                                        badName("folder", "what it holds"), true });
            return;
        }
        if (type != DT_REG && type != DT_LNK)
            return;
        if (!m_walk.m_filter(name))
            return;
        if (!reachable) {
            unreadable->push_back(
                { prefix + readableName(entry->d_name), badName("file", "it"), false });
            return;
        }
        // Follows a link: what counts is the file it names.
        struct stat info;
        QString path = prefix + name;
        if (::fstatat(folder, entry->d_name, &info, 0) != 0) {
            // A dangling link or a file gone since, or one that can't be seen.
            if (errno != ENOENT)
                unreadable->push_back({ std::move(path), errorText(errno), false });
            return;
        }
        if (!S_ISREG(info.st_mode))
            return;
        QString key = m_walk.m_key(path);
        m_sink({ std::move(path), std::move(key), stampOf(info) });
    }

    static QString unreadableFolder(int error)
    {
        return QStringLiteral("the folder can't be read (%1); what the index holds from it "
                              "is kept")
            .arg(errorText(error));
    }

    static QString badName(const char* kind, const char* what)
    {
        return QStringLiteral("the %1 name is not valid UTF-8; rename it to index %2")
            .arg(QLatin1String(kind), QLatin1String(what));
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

bool UlvoFolderWalk::walk(const QString& root, const Sink& sink,
                          std::vector<Unreadable>* unreadable)
{
    const int probe = ::open(QFile::encodeName(root).constData(), RootFlags);
    if (probe < 0)
        return false;
    ::close(probe);
    QString path = root;
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    Run run(*this, path, sink);
    std::vector<std::vector<Unreadable>> failed(static_cast<size_t>(m_threads));
    std::vector<std::thread> threads;
    for (int t = 1; t < m_threads; ++t)
        threads.emplace_back([&run, &failed, t] { run.work(&failed[size_t(t)]); });
    run.work(&failed[0]);
    for (std::thread& thread : threads)
        thread.join();
    for (std::vector<Unreadable>& part : failed)
        unreadable->insert(unreadable->end(), std::make_move_iterator(part.begin()),
                           std::make_move_iterator(part.end()));
    return true;
}
