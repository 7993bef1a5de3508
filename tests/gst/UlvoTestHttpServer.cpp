/*
 * Answers HTTP requests from an in-memory table of bodies, so playback can be tried over a network
 * URL without leaving the machine. serve() and serveAsStream() fill the table, and start() must
 * succeed before url() is asked for, as the port is known only from then on. An accepted socket
 * gathers its request over one or more reads, then is answered from the table and closed. The
 * bytes read so far and the mark that an answer went out are kept as properties on the socket
 * itself.
 */
#include "UlvoTestHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>

UlvoTestHttpServer::UlvoTestHttpServer(QObject* parent)
    : QTcpServer(parent)
    , m_requests(0)
{
    connect(this, &QTcpServer::newConnection, this, &UlvoTestHttpServer::acceptConnection);
}

bool UlvoTestHttpServer::start()
{
    // Port 0 lets the system pick a free one, so suites running side by side don't collide.
    return listen(QHostAddress::LocalHost, 0);
}

void UlvoTestHttpServer::serve(const QString& path, const QByteArray& body,
                               const QByteArray& contentType)
{
    m_files.insert(path, { body, contentType, false });
}

void UlvoTestHttpServer::serveAsStream(const QString& path, const QByteArray& body,
                                       const QByteArray& contentType)
{
    m_files.insert(path, { body, contentType, true });
}

QUrl UlvoTestHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
}

int UlvoTestHttpServer::requests() const
{
    return m_requests;
}

void UlvoTestHttpServer::acceptConnection()
{
    while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void UlvoTestHttpServer::readRequest(QTcpSocket* socket)
{
    if (socket->property("answered").toBool())
        return;
    // A request may arrive in pieces, so the bytes so far stay on the socket until the blank line
    // that ends the headers is there.
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    if (!request.contains("\r\n\r\n"))
        return;
    socket->setProperty("answered", true);
    ++m_requests;
    const QList<QByteArray> lines = request.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    QByteArray range;
    for (const QByteArray& line : lines) {
        if (line.toLower().startsWith("range:"))
            range = line.mid(6).trimmed();
    }
    respond(socket, first.value(1), range);
}

void UlvoTestHttpServer::respond(QTcpSocket* socket, const QByteArray& path,
                                 const QByteArray& range)
{
    const auto file = m_files.constFind(QString::fromUtf8(path));
    if (file == m_files.constEnd()) {
        socket->write("HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    if (file->stream) {
        // With no Content-Length, the closing of the connection is what marks the end of the body.
        socket->write("HTTP/1.0 200 OK\r\nContent-Type: " + file->contentType
                      + "\r\nConnection: close\r\n\r\n" + file->body);
        socket->disconnectFromHost();
        return;
    }
    // "bytes=FIRST-" or "bytes=FIRST-LAST", answered with exactly that slice.
    const qint64 size = file->body.size();
    qint64 first = 0;
    qint64 last = size - 1;
    const bool partial = range.startsWith("bytes=");
    if (partial) {
        const QList<QByteArray> bounds = range.mid(6).split('-');
        // Both bounds are inclusive. For a body of 1000 bytes, bytes=200-299 gives first 200 and
        // last 299, a slice of 100; bytes=1000- gives first 1000 and last 999, an empty one.
        first = qBound<qint64>(0, bounds.value(0).toLongLong(), size);
        // The lower limit of first - 1 keeps the length from going negative: bytes=5-2 ends at 4
        // and yields 0 bytes.
        if (!bounds.value(1).trimmed().isEmpty())
            last = qBound<qint64>(first - 1, bounds.value(1).toLongLong(), size - 1);
    }
    const QByteArray body = file->body.mid(int(first), int(last - first + 1));
    QByteArray header = partial ? "HTTP/1.0 206 Partial Content\r\n" : "HTTP/1.0 200 OK\r\n";
    header += "Content-Type: " + file->contentType + "\r\n";
    header += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    header += "Accept-Ranges: bytes\r\n";
    if (partial) {
        header += "Content-Range: bytes " + QByteArray::number(first) + "-"
                  + QByteArray::number(last) + "/" + QByteArray::number(size) + "\r\n";
    }
    header += "Connection: close\r\n\r\n";
    socket->write(header + body);
    // Bytes still waiting are written out before the socket closes.
    socket->disconnectFromHost();
}
