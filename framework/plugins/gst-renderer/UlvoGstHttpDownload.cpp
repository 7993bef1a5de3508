/*
 * Fetches one URL with an HTTP GET written by hand onto a QSslSocket. start() arms the deadline
 * and calls request(), which opens a socket with a fresh parser; readAnswer() feeds the parser
 * until it completes or fails. answered() then follows a redirect, retries with credentials,
 * reports a failure or emits finished(). Redirects and the retry go through request() again, so
 * they share one deadline. m_socket is null while no exchange is under way.
 */
#include "UlvoGstHttpDownload.h"

#include "UlvoGstHttpResponse.h"

#include <QSslSocket>

namespace {

bool isHttps(const QUrl& url)
{
    return url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

int portOf(const QUrl& url)
{
    // A port in the address wins: https without one gives 443, with :8443 it gives 8443.
    return url.port(isHttps(url) ? 443 : 80);
}

QByteArray hostField(const QUrl& url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // QUrl::host() gives an IPv6 literal without brackets; they go back on so that its colons are
    // not taken for the one before the port.
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() >= 0)
        host += ':' + QByteArray::number(url.port());
    return host;
}

QByteArray requestFor(const QUrl& url, bool withCredentials)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    // The parser undoes no compression, hence "identity". Each request has its own socket, hence
    // "close", which also marks the end of a body sent without a length.
    QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: " + hostField(url)
        + "\r\nUser-Agent: UlvoGstRenderer\r\nAccept: */*\r\nAccept-Encoding: identity\r\n"
          "Connection: close\r\n";
    if (withCredentials) {
        const QByteArray pair = (url.userName() + QLatin1Char(':') + url.password()).toUtf8();
        request += "Authorization: Basic " + pair.toBase64() + "\r\n";
    }
    return request + "\r\n";
}

QString timeText(int ms)
{
    // 30000 gives "30 s", 1500 gives "1500 ms".
    return ms % 1000 == 0 ? QStringLiteral("%1 s").arg(ms / 1000) : QStringLiteral("%1 ms").arg(ms);
}

} // namespace

UlvoGstHttpDownload::UlvoGstHttpDownload(qint64 maximumSize, QObject* parent)
    : QObject(parent)
    , m_maximumSize(maximumSize)
    , m_timeoutMs(DefaultTimeoutMs)
    , m_socket(nullptr)
    , m_redirects(0)
    , m_sentCredentials(false)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, &UlvoGstHttpDownload::timedOut);
}

UlvoGstHttpDownload::~UlvoGstHttpDownload()
{
    dropConnection();
}

void UlvoGstHttpDownload::setTimeout(int ms)
{
    m_timeoutMs = ms;
}

void UlvoGstHttpDownload::start(const QUrl& url)
{
    abort();
    // Reset here and not in request(), which also serves each redirect; the same goes for the
    // deadline.
    m_redirects = 0;
    m_deadline.start(m_timeoutMs);
    request(url);
}

void UlvoGstHttpDownload::abort()
{
    m_deadline.stop();
    dropConnection();
}

void UlvoGstHttpDownload::request(const QUrl& url)
{
    dropConnection();
    m_url = url;
    m_sentCredentials = false;
    m_response.reset(new UlvoGstHttpResponse(m_maximumSize));
    m_socket = new QSslSocket(this);
    connect(m_socket, &QSslSocket::readyRead, this, &UlvoGstHttpDownload::readAnswer);
    connect(m_socket, &QSslSocket::disconnected, this, &UlvoGstHttpDownload::connectionClosed);
    connect(m_socket, &QSslSocket::errorOccurred, this, &UlvoGstHttpDownload::socketFailed);
    // Over https the request waits for encrypted(), which follows the TLS handshake; connected()
    // would come before it.
    if (isHttps(url)) {
        connect(m_socket, &QSslSocket::encrypted, this, &UlvoGstHttpDownload::sendRequest);
        m_socket->connectToHostEncrypted(url.host(), quint16(portOf(url)));
    } else {
        connect(m_socket, &QSslSocket::connected, this, &UlvoGstHttpDownload::sendRequest);
        m_socket->connectToHost(url.host(), quint16(portOf(url)));
    }
}

void UlvoGstHttpDownload::sendRequest()
{
    m_socket->write(requestFor(m_url, m_sentCredentials));
}

void UlvoGstHttpDownload::readAnswer()
{
    if (!m_socket)
        return;
    const UlvoGstHttpResponse::State state = m_response->feed(m_socket->readAll());
    if (state == UlvoGstHttpResponse::Complete)
        answered();
    else if (state == UlvoGstHttpResponse::Failed)
        fail(m_response->problem() == UlvoGstHttpResponse::TooLarge ? TooLarge : NetworkFailure,
             m_response->problemText());
}

void UlvoGstHttpDownload::connectionClosed()
{
    if (!m_socket)
        return;
    // Bytes that arrived just before the close may still be unread, and finish() must judge the
    // answer with them included.
    readAnswer();
    if (!m_socket)
        return;
    if (m_response->finish() == UlvoGstHttpResponse::Complete)
        answered();
    else
        fail(NetworkFailure, m_response->problemText());
}

void UlvoGstHttpDownload::socketFailed(QAbstractSocket::SocketError error)
{
    if (!m_socket)
        return;
    // The end of an answer that runs to the close of the connection.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        connectionClosed();
        return;
    }
    fail(NetworkFailure, m_socket->errorString());
}

void UlvoGstHttpDownload::timedOut()
{
    fail(NetworkFailure,
         QStringLiteral("the server did not answer within %1").arg(timeText(m_timeoutMs)));
}

void UlvoGstHttpDownload::answered()
{
    const int status = m_response->status();
    // A 3xx without a Location falls through to the refusal below, as does a 401 that cannot be
    // retried.
    if (status >= 300 && status < 400 && followRedirect())
        return;
    if (status == 401 && retryWithCredentials())
        return;
    if (status < 200 || status >= 300) {
        fail(ServerRefused,
             QStringLiteral("the server answered %1 %2").arg(status).arg(m_response->reason()));
        return;
    }
    // Copied out before dropConnection() deletes the response. The signal comes last, so a slot
    // may call start() at once without its new download being torn down here.
    const QByteArray body = m_response->body();
    const QString type = QString::fromLatin1(m_response->header("content-type"));
    const QUrl source = m_url;
    m_deadline.stop();
    dropConnection();
    emit finished(body, source, type);
}

// False when the answer is not a redirect to follow; true when it was
// followed or refused (the failure then reported).
bool UlvoGstHttpDownload::followRedirect()
{
    const QByteArray location = m_response->header("location");
    if (location.isEmpty())
        return false;
    // A relative Location keeps the host and credentials of m_url: "b.m3u" against "/x/a.m3u"
    // gives "/x/b.m3u". One with its own host brings only the credentials written in it.
    const QUrl next = m_url.resolved(QUrl::fromEncoded(location, QUrl::TolerantMode));
    const QString scheme = next.scheme().toLower();
    // The count goes up before it is compared, so with a maximum of 10 the tenth redirect is
    // followed and the eleventh refused.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        fail(ServerRefused, QStringLiteral("the server redirected to a %1 address").arg(scheme));
    else if (isHttps(m_url) && !isHttps(next))
        fail(ServerRefused, QStringLiteral("the server redirected from https to http"));
    else if (++m_redirects > MaximumRedirects)
        fail(ServerRefused, QStringLiteral("too many redirects"));
    else
        request(next);
    return true;
}

// Credentials written into the address go out only when the server asks.
bool UlvoGstHttpDownload::retryWithCredentials()
{
    const bool basic = m_response->header("www-authenticate").toLower().startsWith("basic");
    // One retry for each request: a second 401 finds m_sentCredentials set and ends as a refusal.
    // A redirect clears the flag again.
    if (m_sentCredentials || !basic || m_url.userName().isEmpty())
        return false;
    const QUrl url = m_url;
    request(url);
    // Must follow request(), which clears the flag; sendRequest() reads it once the new connection
    // is up.
    m_sentCredentials = true;
    return true;
}

void UlvoGstHttpDownload::fail(int failure, const QString& reason)
{
    // Everything is let go before the signal, so a slot may start another download.
    abort();
    emit failed(failure, reason);
}

void UlvoGstHttpDownload::dropConnection()
{
    m_response.reset();
    QSslSocket* socket = m_socket;
    // Cleared and disconnected before the abort, whose own signals would otherwise come back into
    // these slots. The socket may be the sender of the signal being handled, so it is deleted
    // later, from the event loop.
    m_socket = nullptr;
    if (!socket)
        return;
    disconnect(socket, nullptr, this, nullptr);
    socket->abort();
    socket->deleteLater();
}
