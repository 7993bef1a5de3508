/*
 * Serves one in-memory body over HTTP but stops short of the length it promised, to imitate a
 * broken transfer. Each socket gathers its request in a dynamic property until the blank line
 * arrives, then gets a single answer. The chosen ending closes the socket, resets it or parks it
 * for cut(). Signals drive all of this, so the owning thread must turn its event loop.
 */
#include "UlvoCuttingHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>

#include <sys/socket.h>

// The cut is clamped to the body, so a `cutAt` at or past its size sends everything.
UlvoCuttingHttpServer::UlvoCuttingHttpServer(const QByteArray& body,
                                             const QByteArray& contentType, qint64 cutAt,
                                             Ending ending, QObject* parent)
    : QTcpServer(parent)
    , m_body(body)
    , m_contentType(contentType)
    , m_cutAt(qBound<qint64>(0, cutAt, body.size()))
    , m_ending(ending)
    , m_requests(0)
{
    connect(this, &QTcpServer::newConnection, this, &UlvoCuttingHttpServer::acceptConnection);
}

bool UlvoCuttingHttpServer::start()
{
    // Port 0 lets the system pick a free port, so url() is usable only once this has succeeded.
    return listen(QHostAddress::LocalHost, 0);
}

QUrl UlvoCuttingHttpServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/stream").arg(serverPort()));
}

int UlvoCuttingHttpServer::requests() const
{
    return m_requests;
}

void UlvoCuttingHttpServer::cut(bool reset, bool goAway)
{
    if (goAway)
        close();
    else
        m_cutAt = m_body.size();
    // Listening or the cut is settled before any socket ends, so a client that reconnects at once
    // meets the new behaviour. A held socket already deleted after its client left reads as null
    // and is skipped.
    const QList<QPointer<QTcpSocket>> held = m_held;
    m_held.clear();
    for (const QPointer<QTcpSocket>& socket : held) {
        if (socket)
            end(socket, reset);
    }
}

void UlvoCuttingHttpServer::acceptConnection()
{
    while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void UlvoCuttingHttpServer::readRequest(QTcpSocket* socket)
{
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n"))
        return;
    socket->setProperty("answered", true);
    ++m_requests;
    QByteArray range;
    for (const QByteArray& line : request.split('\n')) {
        if (line.toLower().startsWith("range:"))
            range = line.mid(6).trimmed();
    }
    respond(socket, range);
}

// The headers promise the whole (ranged) body; the bytes stop at the cut.
void UlvoCuttingHttpServer::respond(QTcpSocket* socket, const QByteArray& range)
{
    const qint64 size = m_body.size();
    qint64 first = 0;
    const bool partial = range.startsWith("bytes=");
    if (partial)
        first = qBound<qint64>(0, range.mid(6).split('-').value(0).toLongLong(), size);
    QByteArray header = partial ? "HTTP/1.0 206 Partial Content\r\n" : "HTTP/1.0 200 OK\r\n";
    header += "Content-Type: " + m_contentType + "\r\n";
    header += "Content-Length: " + QByteArray::number(size - first) + "\r\n";
    header += "Accept-Ranges: bytes\r\n";
    if (partial) {
        header += "Content-Range: bytes " + QByteArray::number(first) + "-"
                  + QByteArray::number(size - 1) + "/" + QByteArray::number(size) + "\r\n";
    }
    header += "Connection: close\r\n\r\n";
    // With a 1000-byte body cut at 500, "bytes=200-" promises 800 bytes and sends 300; a range
    // starting at 600 gets headers alone.
    const qint64 sent = qMax<qint64>(0, m_cutAt - first);
    socket->write(header + m_body.mid(int(first), int(sent)));
    if (m_ending == Hold) {
        m_held.append(socket);
    } else if (m_ending == Reset && socket->bytesToWrite() > 0) {
        // Reset only once the bytes before the cut are on their way.
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket]() {
            if (socket->bytesToWrite() == 0)
                end(socket, true);
        });
    } else {
        end(socket, m_ending == Reset);
    }
}

void UlvoCuttingHttpServer::end(QTcpSocket* socket, bool reset)
{
    if (reset) {
        // No lingering: closing sends a reset instead of an orderly end.
        const struct linger noLinger = { 1, 0 };
        // Must precede abort(), which gives up the descriptor. abort() also drops unsent bytes,
        // hence the wait for an empty buffer in respond().
        setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger,
                   sizeof(noLinger));
        socket->abort();
        socket->deleteLater();
    } else {
        socket->disconnectFromHost();
    }
}
