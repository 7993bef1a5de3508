#include "UlvoGstPlaylistFileReader.h"

#include "UlvoGstErrorMapper.h"
#include "UlvoGstPlaylistParser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>

UlvoGstPlaylistFileReader::UlvoGstPlaylistFileReader(QObject* parent)
    : QObject(parent)
    , m_network(nullptr)
    , m_request(0)
    , m_reading(false)
{
    m_worker.setMaxThreadCount(1);
}

UlvoGstPlaylistFileReader::~UlvoGstPlaylistFileReader()
{
    cancel();
    m_worker.waitForDone();
}

void UlvoGstPlaylistFileReader::read(const QUrl& url)
{
    cancel();
    m_reading = true;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        download(url);
        return;
    }
    const QUrl file = scheme.isEmpty() ? QUrl::fromLocalFile(url.path()) : url;
    parseLater(file, QUrl(), url, false);
}

void UlvoGstPlaylistFileReader::cancel()
{
    ++m_request;
    m_reading = false;
    abortDownload();
}

bool UlvoGstPlaylistFileReader::isReading() const
{
    return m_reading;
}

bool UlvoGstPlaylistFileReader::isPlaylistType(const QString& contentType)
{
    static const char* const types[] = {
        "audio/x-scpls", "audio/scpls", "audio/x-mpegurl", "audio/mpegurl",
        "application/x-mpegurl", "application/vnd.apple.mpegurl", "application/xspf+xml",
        "audio/x-ms-asx", "video/x-ms-asf-plugin", "application/x-wpl",
    };
    const QString type = contentType.trimmed().toLower();
    for (const char* known : types) {
        if (type == QLatin1String(known))
            return true;
    }
    return false;
}

void UlvoGstPlaylistFileReader::downloadProgress(qint64 received, qint64)
{
    if (received <= MaximumDownload)
        return;
    const QUrl url = m_reply ? m_reply->request().url() : QUrl();
    abortDownload();
    deliver(m_request, {}, UlvoError(UlvoError::PlaylistFileUnreadable,
                                     QStringLiteral("The playlist file %1 is too large")
                                         .arg(url.toDisplayString())));
}

void UlvoGstPlaylistFileReader::downloadFinished()
{
    QNetworkReply* reply = m_reply;
    if (!reply || reply != sender())
        return;
    m_reply = nullptr;
    reply->deleteLater();
    const QUrl url = reply->request().url();
    if (reply->error() != QNetworkReply::NoError) {
        deliver(m_request, {}, downloadError(reply, url));
        return;
    }
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/ulvo-playlist-XXXXXX.")
                        + QFileInfo(url.path()).suffix());
    file.setAutoRemove(false);
    if (!file.open() || file.write(reply->readAll()) < 0) {
        file.remove();
        deliver(m_request, {}, UlvoError(UlvoError::PlaylistFileUnreadable,
                                         QStringLiteral("Cannot store the playlist file %1")
                                             .arg(url.toDisplayString())));
        return;
    }
    file.close();
    const QUrl base = reply->url().adjusted(QUrl::RemoveFilename | QUrl::RemoveQuery
                                            | QUrl::RemoveFragment);
    parseLater(QUrl::fromLocalFile(file.fileName()), base, url, true);
}

void UlvoGstPlaylistFileReader::download(const QUrl& url)
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(TransferTimeoutMs);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress,
            this, &UlvoGstPlaylistFileReader::downloadProgress);
    connect(m_reply, &QNetworkReply::finished, this, &UlvoGstPlaylistFileReader::downloadFinished);
}

// Worker thread for the parse; the reader outlives it (its destructor waits),
// so the queued delivery always has a receiver.
void UlvoGstPlaylistFileReader::parseLater(const QUrl& file, const QUrl& base,
                                           const QUrl& shownAs, bool removeFile)
{
    const quint64 request = m_request;
    m_worker.start([this, request, file, base, shownAs, removeFile]() {
        const UlvoGstPlaylistParser::Result result =
            UlvoGstPlaylistParser::parse(file, base, shownAs);
        if (removeFile)
            QFile::remove(file.toLocalFile());
        QMetaObject::invokeMethod(
            this, [this, request, result]() { deliver(request, result.entries, result.error); },
            Qt::QueuedConnection);
    });
}

void UlvoGstPlaylistFileReader::deliver(quint64 request, const QList<UlvoContent>& entries,
                                        const UlvoError& error)
{
    if (request != m_request)
        return;
    qDebug() << "UlvoGstPlaylistFileReader:" << entries.size() << "entries" << error.message();
    m_reading = false;
    if (error.isError())
        emit failed(error);
    else
        emit finished(entries);
}

void UlvoGstPlaylistFileReader::abortDownload()
{
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
}

UlvoError UlvoGstPlaylistFileReader::downloadError(QNetworkReply* reply, const QUrl& url)
{
    const int code = reply->error();
    const bool network = code < QNetworkReply::ContentAccessDenied;
    return UlvoError(network ? UlvoError::NetworkError : UlvoError::PlaylistFileUnreadable,
                     QStringLiteral("Cannot download the playlist file %1: %2")
                         .arg(url.toDisplayString(),
                              UlvoGstErrorMapper::withoutPassword(reply->errorString(), url)));
}
