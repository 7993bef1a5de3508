/*
 * Serves prepared answers over plain sockets, driven by the event loop. A test registers answers
 * by path; each connection then collects its request until the blank line, and the path picks an
 * endless answer, a 401 or the stored bytes. Progress is kept in properties of the socket itself,
 * so connections do not mix.
 */
#include "UlvoScriptedHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

UlvoScriptedHttpServer::UlvoScriptedHttpServer(QObject* parent)
    : QTcpServer(parent)
    , m_closedByClient(0)
{
    connect(this, &QTcpServer::newConnection, this, &UlvoScriptedHttpServer::acceptConnection);
}

bool UlvoScriptedHttpServer::start()
{
    // Port 0 lets the system choose a free port, so url() is meaningful only after this succeeds.
    return listen(QHostAddress::LocalHost, 0);
}

QUrl UlvoScriptedHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
}

void UlvoScriptedHttpServer::answer(const QString& path, const QByteArray& response)
{
    m_answers.insert(path, response);
}

void UlvoScriptedHttpServer::answerEndlessly(const QString& path, Endless how)
{
    m_endless.insert(path, how);
}

void UlvoScriptedHttpServer::protect(const QString& path, const QString& user,
                                     const QString& password)
{
    // Kept as the whole header line so that a request can be checked by a plain search: user "a"
    // with password "b" is stored as "Authorization: Basic YTpi".
    m_credentials.insert(path, "Authorization: Basic "
                                   + (user + QLatin1Char(':') + password).toUtf8().toBase64());
}

void UlvoScriptedHttpServer::acceptConnection()
{
    while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void UlvoScriptedHttpServer::readRequest(QTcpSocket* socket)
{
    // One request is answered per connection; whatever arrives later is read and dropped.
    if (socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    // A request may arrive in pieces, so what came earlier is joined with the new bytes before
    // looking for the end.
    const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    const int end = request.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    socket->setProperty("answered", true);
    m_requests.append(request.left(end));
    const QString path = QString::fromLatin1(request.split(' ').value(1));
    // Endless answers are chosen first, so credentials set for the same path are not asked for.
    if (m_endless.contains(path)) {
        keepSending(socket, m_endless.value(path));
        return;
    }
    if (m_credentials.contains(path) && !request.contains(m_credentials.value(path))) {
        socket->write("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n"
                      "Content-Length: 0\r\n\r\n");
    } else {
        socket->write(
            m_answers.value(path, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"));
    }
    // Closing waits until the pending bytes are written.
    socket->disconnectFromHost();
}

// Writes on each turn of the event loop while the client takes the bytes,
// until the client closes the connection.
void UlvoScriptedHttpServer::keepSending(QTcpSocket* socket, Endless how)
{
    // The header variants leave out the blank line, so the client stays inside the headers.
    socket->write(how == BodyFast ? "HTTP/1.1 200 OK\r\nContent-Type: audio/x-mpegurl\r\n\r\n"
                                  : "HTTP/1.1 200 OK\r\n");
    QPointer<QTcpSocket> guarded(socket);
    auto* timer = new QTimer(socket);
    timer->setInterval(how == HeaderLinesSlowly ? 50 : 0);
    int line = 0;
    connect(timer, &QTimer::timeout, socket, [guarded, how, line]() mutable {
        // A client that reads slowly makes turns pass unused once 256 KiB are queued, which bounds
        // the memory taken.
        if (!guarded || guarded->bytesToWrite() > 256 * 1024)
            return;
        QByteArray bytes;
        // The fast kinds fill at least 16 KiB a turn; the slow one sends a single line every 50
        // ms.
        do {
            bytes += how == BodyFast ? QByteArray("http://127.0.0.1/a.ogg\n")
                                     : "X-Line-" + QByteArray::number(++line) + ": filler\r\n";
        } while (how != HeaderLinesSlowly && bytes.size() < 16 * 1024);
        guarded->write(bytes);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this]() { ++m_closedByClient; });
    timer->start();
}
