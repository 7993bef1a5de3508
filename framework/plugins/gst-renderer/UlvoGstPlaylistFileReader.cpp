/*
 * Turns one URL at a time into a list of entries or an error, reported by signal. An http or https
 * address is downloaded first and its bytes then go to a worker; a local file or a path without a
 * scheme goes to a worker at once; other schemes fail through a queued call. The routes meet again
 * in deliver(), which drops an outcome whose request number is no longer m_request. Workers touch
 * the reader only through the mailbox, whose lock ties their posting to its lifetime.
 */
#include "UlvoGstPlaylistFileReader.h"

#include "UlvoGstHttpDownload.h"
#include "UlvoGstPlaylistParser.h"
#include "UlvoPlaylistFile_p.h"

#include <QDebug>
#include <QMutex>
#include <QThreadPool>

#include <vector>

namespace {

// While both workers are held up, a further read waits in the pool's queue.
constexpr int WorkerThreads = 2;

// Pools whose workers did not end in time: kept, never deleted (deleting a
// pool waits for its workers), and kept reachable so that they count as
// used, not leaked.
std::vector<QThreadPool*>& abandonedPools()
{
    static auto* pools = new std::vector<QThreadPool*>();
    return *pools;
}

} // namespace

// Shared with the workers, so that one that ends after the reader is gone
// finds out under the lock instead of posting to a deleted object.
struct UlvoGstPlaylistFileReader::Mailbox
{
    // Guards `reader`, and is held while a worker posts to it.
    QMutex mutex;
    // Null again once the destructor has begun to shut down.
    UlvoGstPlaylistFileReader* reader = nullptr;
};

// The pool gets no parent, because the destructor decides whether it is deleted or abandoned.
UlvoGstPlaylistFileReader::UlvoGstPlaylistFileReader(QObject* parent)
    : QObject(parent)
    , m_workers(new QThreadPool)
    , m_mailbox(std::make_shared<Mailbox>())
    , m_download(new UlvoGstHttpDownload(UlvoPlaylistFile::MaximumSize, this))
    , m_request(0)
    , m_reading(false)
{
    // More than one: a read held up by its file system must not hold up the next.
    m_workers->setMaxThreadCount(WorkerThreads);
    // No lock needed yet: no worker has been started that could see the mailbox.
    m_mailbox->reader = this;
    connect(m_download, &UlvoGstHttpDownload::finished, this,
            &UlvoGstPlaylistFileReader::downloaded);
    connect(m_download, &UlvoGstHttpDownload::failed, this,
            &UlvoGstPlaylistFileReader::downloadFailed);
}

UlvoGstPlaylistFileReader::~UlvoGstPlaylistFileReader()
{
    cancel();
    {
        // Waits for a worker that is just posting; workers that take the lock later find null and
        // drop their result.
        QMutexLocker lock(&m_mailbox->mutex);
        m_mailbox->reader = nullptr;
    }
    // Outside the lock: a worker needs it to end, so waiting while holding it would block both
    // until the time runs out.
    if (m_workers->waitForDone(ShutdownWaitMs)) {
        delete m_workers;
        return;
    }
    qWarning() << "UlvoGstPlaylistFileReader: a playlist file is still being read;"
                  " left to end on its own";
    abandonedPools().push_back(m_workers);
}

void UlvoGstPlaylistFileReader::read(const QUrl& url)
{
    // Before m_reading is set, since cancel() clears it.
    cancel();
    m_reading = true;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        m_downloading = url;
        m_download->start(url);
        return;
    }
    if (!scheme.isEmpty() && !url.isLocalFile()) {
        // Queued, so that read() returns before failed is emitted, and numbered, so that a
        // cancel() in between silences it.
        const quint64 request = m_request;
        const UlvoError error(UlvoError::PlaylistFileUnreadable,
                              QStringLiteral("Cannot read the playlist file %1: only local files "
                                             "and http or https addresses are read")
                                  .arg(url.toDisplayString()));
        QMetaObject::invokeMethod(
            this, [this, request, error]() { deliver(request, {}, error); }, Qt::QueuedConnection);
        return;
    }
    parseLater(url, QByteArray(), QUrl(), QString());
}

void UlvoGstPlaylistFileReader::cancel()
{
    // Workers are not interrupted, only outdated: a first read runs as 1, the next as 2, and a
    // result that still carries 1 is dropped.
    ++m_request;
    m_reading = false;
    m_download->abort();
}

bool UlvoGstPlaylistFileReader::isReading() const
{
    return m_reading;
}

void UlvoGstPlaylistFileReader::setDownloadTimeout(int ms)
{
    m_download->setTimeout(ms);
}

bool UlvoGstPlaylistFileReader::isPlaylistType(const QString& contentType)
{
    static const char* const types[] = {
        "audio/x-scpls",        "audio/scpls",           "audio/x-mpegurl",
        "audio/mpegurl",        "application/x-mpegurl", "application/vnd.apple.mpegurl",
        "application/xspf+xml", "audio/x-ms-asx",        "video/x-ms-asf-plugin",
        "application/x-wpl",
    };
    // Only case and surrounding spaces are forgiven; otherwise the whole string has to match an
    // entry.
    const QString type = contentType.trimmed().toLower();
    for (const char* known : types) {
        if (type == QLatin1String(known))
            return true;
    }
    return false;
}

void UlvoGstPlaylistFileReader::downloaded(const QByteArray& body, const QUrl& source,
                                           const QString& contentType)
{
    parseLater(m_downloading, body, source, contentType);
}

// The reason for TooLarge completes the sentence "The playlist file ... is". NetworkFailure
// becomes NetworkError, and the remaining failures count as an unreadable file.
void UlvoGstPlaylistFileReader::downloadFailed(int failure, const QString& reason)
{
    const QString name = m_downloading.toDisplayString();
    const UlvoError error = failure == UlvoGstHttpDownload::TooLarge
        ? UlvoError(UlvoError::PlaylistFileUnreadable,
                    QStringLiteral("The playlist file %1 is %2").arg(name, reason))
        : UlvoError(failure == UlvoGstHttpDownload::NetworkFailure
                        ? UlvoError::NetworkError
                        : UlvoError::PlaylistFileUnreadable,
                    QStringLiteral("Cannot download the playlist file %1: %2").arg(name, reason));
    deliver(m_request, {}, error);
}

// A local file (no `source`) is read by name on the worker; a downloaded one
// is parsed there from its bytes.
void UlvoGstPlaylistFileReader::parseLater(const QUrl& shownAs, const QByteArray& body,
                                           const QUrl& source, const QString& contentType)
{
    // Copied here, on the reader's thread; the worker must not read m_request, which changes
    // without a lock.
    const quint64 request = m_request;
    // The worker's own share keeps the mutex alive after the reader is gone.
    const std::shared_ptr<Mailbox> mailbox = m_mailbox;
    m_workers->start([mailbox, request, shownAs, body, source, contentType]() {
        // Parsed without the lock, so that a slow file does not hold up the destructor.
        const UlvoGstPlaylistParser::Result result = source.isEmpty()
            ? UlvoGstPlaylistParser::parseFile(
                shownAs.isLocalFile() ? shownAs.toLocalFile() : shownAs.path(), shownAs)
            : UlvoGstPlaylistParser::parseDownload(body, source, contentType, shownAs);
        // Held until the call is queued, so the reader cannot be destroyed between the check and
        // the post.
        QMutexLocker lock(&mailbox->mutex);
        UlvoGstPlaylistFileReader* reader = mailbox->reader;
        if (!reader)
            return;
        QMetaObject::invokeMethod(
            reader,
            [reader, request, result]() { reader->deliver(request, result.entries, result.error); },
            Qt::QueuedConnection);
    });
}

void UlvoGstPlaylistFileReader::deliver(quint64 request, const QList<UlvoContent>& entries,
                                        const UlvoError& error)
{
    if (request != m_request)
        return;
    qDebug() << "UlvoGstPlaylistFileReader:" << entries.size() << "entries" << error.message();
    // Cleared before the signal, so that a slot sees the read as over and may start another.
    m_reading = false;
    if (error.isError())
        emit failed(error);
    else
        emit finished(entries);
}
