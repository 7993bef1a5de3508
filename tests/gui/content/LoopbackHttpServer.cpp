/*
 * Serves canned responses to download tests over the loopback interface. A new connection is wired
 * to answer(), which waits for the whole request head, looks its path up in the response table,
 * writes the reply and closes the connection. Tests must call listen() before url(), since the
 * port is known only then.
 */
#include "LoopbackHttpServer.h"

#include <QBuffer>
#include <QHostAddress>
#include <QImage>
#include <QTcpSocket>

LoopbackHttpServer::LoopbackHttpServer(QObject* parent)
    : QObject(parent)
    , m_requestCount(0)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::acceptConnection);
}

bool LoopbackHttpServer::listen()
{
    // Port 0 lets the system choose a free port, which url() reads back.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

void LoopbackHttpServer::setResponse(const QString& path, int status, const QByteArray& body)
{
    m_responses.insert(path, {status, body});
}

QString LoopbackHttpServer::url(const QString& path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
}

int LoopbackHttpServer::requestCount() const
{
    return m_requestCount;
}

void LoopbackHttpServer::acceptConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
    }
}

void LoopbackHttpServer::answer(QTcpSocket* socket)
{
    // The request head is small; answer once all of it is there.
    if (!socket->canReadLine() || !socket->peek(64 * 1024).contains("\r\n\r\n"))
        return;
    // peek() left the bytes buffered, so the request line is still there: "GET /a.png HTTP/1.1"
    // splits in three, and index 1 is the path.
    const QList<QByteArray> requestLine = socket->readLine().trimmed().split(' ');
    // Drops the headers, so a later readyRead does not find this request again and count it twice.
    socket->readAll();
    ++m_requestCount;
    const QString path = requestLine.size() > 1 ? QString::fromLatin1(requestLine.at(1))
                                                : QString();
    const Response response = m_responses.value(path, {404, QByteArray()});
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    head += "Content-Type: application/octet-stream\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head + response.body);
    // Closes only after the pending bytes are written.
    socket->disconnectFromHost();
}

QByteArray LoopbackHttpServer::pngBody()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}
