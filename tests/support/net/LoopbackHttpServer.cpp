/*
 * Answers HTTP requests on the loopback address from a table of routes keyed by path. The test's
 * thread fills the table under m_mutex; the server's thread copies an entry out under the same
 * lock, so routes can change between requests. A connection goes from accept() to readRequest(),
 * which gathers the head, then to respond(), which writes the answer, and finish() or
 * keepSending() settles how it ends. Once start() has run, the listener, its sockets and m_held
 * are handled on the server's thread, reached through onServerThread(). start() has to come before
 * url(), because the port is known only then.
 */
#include "LoopbackHttpServer.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace {

const char* const NotFound =
    "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// A status not listed still gets a word, so 503 is sent as "503 Status"; clients go by the number.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// The value of the request's Range header, empty without one.
QByteArray rangeOf(const QByteArray& request)
{
    // Lowering the case applies only to the comparison, so the value keeps its own. The carriage
    // return left by the split goes with trimmed(): "Range: bytes=5-9\r" gives "bytes=5-9".
    for (const QByteArray& line : request.split('\n')) {
        if (line.toLower().startsWith("range:"))
            return line.mid(6).trimmed();
    }
    return QByteArray();
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer() = default;

// Sockets are aborted on their own thread before it is told to quit. wait() then holds the
// destructor until the thread has ended, because the handlers of those sockets still use m_held
// and m_closedByClient.
LoopbackHttpServer::~LoopbackHttpServer()
{
    if (!m_listener)
        return;
    onServerThread([this]() {
        m_listener->close();
        // QTcpServer makes each accepted socket its child, which is how they are all found here
        // without a list of their own.
        for (QTcpSocket* socket : m_listener->findChildren<QTcpSocket*>())
            socket->abort();
        // Deleted, with its sockets, as the thread finishes.
        m_listener->deleteLater();
    });
    m_thread.quit();
    m_thread.wait();
}

// The blocking call lets `work` capture the caller's locals by reference. It must not be used from
// the server's thread, which would wait for itself forever. Before start() the work is silently
// skipped.
template <typename Work> void LoopbackHttpServer::onServerThread(Work work)
{
    if (m_listener)
        QMetaObject::invokeMethod(m_listener, work, Qt::BlockingQueuedConnection);
}

// Works once per object: the listener stays set after a failed listen and after stop(), so a
// second call returns false.
bool LoopbackHttpServer::start()
{
    if (m_listener)
        return false;
    m_thread.start();
    m_listener = new QTcpServer;
    // The move comes before connect and listen, so that the listening socket is set up on the
    // thread whose event loop serves it. A listener with a parent could not be moved.
    m_listener->moveToThread(&m_thread);
    bool listening = false;
    onServerThread([this, &listening]() {
        QObject::connect(m_listener, &QTcpServer::newConnection, m_listener,
                         [this]() { accept(); });
        // Port 0 lets the system pick a free one, which is read back at once. The caller is
        // blocked meanwhile, so it sees m_port set when start() returns.
        listening = m_listener->listen(QHostAddress::LocalHost, 0);
        m_port = m_listener->serverPort();
    });
    return listening;
}

QUrl LoopbackHttpServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

// Replaces an earlier route for the path. Credentials are kept in a table of their own and survive
// this.
void LoopbackHttpServer::route(const QString& path, const Route& route)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes.insert(path, route);
}

void LoopbackHttpServer::serve(const QString& path, const QByteArray& body,
                               const QByteArray& contentType)
{
    Route file;
    file.body = body;
    file.contentType = contentType;
    route(path, file);
}

void LoopbackHttpServer::serveAsStream(const QString& path, const QByteArray& body,
                                       const QByteArray& contentType)
{
    Route stream;
    stream.kind = Kind::Stream;
    stream.body = body;
    stream.contentType = contentType;
    route(path, stream);
}

void LoopbackHttpServer::answerStatus(const QString& path, int status, const QByteArray& body)
{
    Route answer;
    answer.kind = Kind::Status;
    answer.status = status;
    answer.body = body;
    route(path, answer);
}

void LoopbackHttpServer::answerRaw(const QString& path, const QByteArray& response)
{
    Route raw;
    raw.kind = Kind::Raw;
    raw.body = response;
    route(path, raw);
}

void LoopbackHttpServer::cut(const QString& path, const QByteArray& body,
                             const QByteArray& contentType, qint64 cutAt, Ending ending)
{
    Route file;
    file.body = body;
    file.contentType = contentType;
    // Limits the cut to the body, as a negative value in a route means no cut. For 100 bytes, -5
    // becomes 0 and 250 becomes 100.
    file.cutAt = qBound<qint64>(0, cutAt, body.size());
    file.ending = ending;
    route(path, file);
}

void LoopbackHttpServer::hold(const QString& path)
{
    Route silent;
    silent.kind = Kind::Silent;
    route(path, silent);
}

void LoopbackHttpServer::answerEndlessly(const QString& path, Endless how)
{
    Route endless;
    endless.kind = Kind::Endless;
    endless.endless = how;
    route(path, endless);
}

void LoopbackHttpServer::protect(const QString& path, const QString& user, const QString& password)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Stores the whole header line the client must send, so a request is checked with a plain
    // search. User "u" with password "p" gives "Authorization: Basic dTpw".
    m_credentials.insert(
        path, "Authorization: Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64());
}

// The ending is put back to Close as well, or the complete body would still be followed by a reset
// or a hold. An answer already begun works from its own copy and keeps its cut.
void LoopbackHttpServer::liftCut(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_routes.find(path);
    if (found != m_routes.end()) {
        found->cutAt = -1;
        found->ending = Ending::Close;
    }
}

void LoopbackHttpServer::endHeld(bool reset)
{
    onServerThread([this, reset]() {
        // The list is copied and emptied first because ending a socket can run its disconnected
        // handler, which removes it from m_held. Finding nothing there, the handler does not count
        // the connection as closed by the client.
        const QList<QPointer<QTcpSocket>> held = m_held;
        m_held.clear();
        for (const QPointer<QTcpSocket>& socket : held) {
            if (socket)
                end(socket, reset);
        }
    });
}

void LoopbackHttpServer::stop()
{
    onServerThread([this]() { m_listener->close(); });
}

int LoopbackHttpServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_heads.size();
}

QList<QByteArray> LoopbackHttpServer::requestHeads() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_heads;
}

int LoopbackHttpServer::closedByClient() const
{
    return m_closedByClient;
}

// What follows runs on the server's thread.

void LoopbackHttpServer::accept()
{
    while (QTcpSocket* socket = m_listener->nextPendingConnection()) {
        QObject::connect(socket, &QTcpSocket::readyRead, socket,
                         [this, socket]() { readRequest(socket); });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// State for one connection lives in two properties of its socket: the bytes so far and whether it
// was answered. A head may come in pieces, so nothing happens until the blank line is in.
void LoopbackHttpServer::readRequest(QTcpSocket* socket)
{
    if (socket->property("answered").toBool()) {
        // Later bytes are read and dropped, so neither a request body nor a second request gets an
        // answer.
        socket->readAll();
        return;
    }
    const QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    const int end = request.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    socket->setProperty("answered", true);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_heads.append(request.left(end));
    }
    const QByteArray requestLine = request.left(request.indexOf('\n'));
    // The target is used as sent, undecoded and with any query, so "/a.ogg?x=1" does not match a
    // route for "/a.ogg". A malformed line gives an empty path.
    const QString path = QString::fromUtf8(requestLine.split(' ').value(1));
    respond(socket, path, request);
}

void LoopbackHttpServer::respond(QTcpSocket* socket, const QString& path, const QByteArray& request)
{
    Route found;
    bool known = false;
    QByteArray credentials;
    {
        // Everything needed is copied under one lock, which is released before any writing.
        std::lock_guard<std::mutex> lock(m_mutex);
        known = m_routes.contains(path);
        found = m_routes.value(path);
        credentials = m_credentials.value(path);
    }
    // Checked before the route, so a protected path that has no route answers 401 first and 404
    // only with the right credentials.
    if (!credentials.isEmpty() && !request.contains(credentials)) {
        socket->write("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"x\"\r\n"
                      "Content-Length: 0\r\n\r\n");
        finish(socket, Ending::Close);
        return;
    }
    if (!known) {
        socket->write(NotFound);
        finish(socket, Ending::Close);
        return;
    }
    switch (found.kind) {
    case Kind::File:
        sendFile(socket, found, request);
        return;
    case Kind::Stream:
        socket->write("HTTP/1.0 200 OK\r\nContent-Type: " + found.contentType
                      + "\r\nConnection: close\r\n\r\n" + found.body);
        finish(socket, Ending::Close);
        return;
    case Kind::Status:
        socket->write(
            "HTTP/1.1 " + QByteArray::number(found.status) + ' ' + reasonPhrase(found.status)
            + "\r\nContent-Type: application/octet-stream\r\nContent-Length: "
            + QByteArray::number(found.body.size()) + "\r\nConnection: close\r\n\r\n" + found.body);
        finish(socket, Ending::Close);
        return;
    case Kind::Raw:
        socket->write(found.body);
        finish(socket, Ending::Close);
        return;
    case Kind::Silent:
        finish(socket, Ending::Hold);
        return;
    case Kind::Endless:
        keepSending(socket, found.endless);
        return;
    }
}

// The headers promise the whole (ranged) body; the bytes stop at the cut.
void LoopbackHttpServer::sendFile(QTcpSocket* socket, const Route& route, const QByteArray& request)
{
    const qint64 size = route.body.size();
    const QByteArray range = rangeOf(request);
    const bool partial = range.startsWith("bytes=");
    qint64 first = 0;
    qint64 last = size - 1;
    if (partial) {
        const QList<QByteArray> bounds = range.mid(6).split('-');
        // Both bounds are inclusive. With 100 bytes, "bytes=90-" gives 90 to 99 and a length of
        // 10, and "bytes=20-500" ends at 99. The lower limit of first - 1 keeps the length from
        // going below zero.
        first = qBound<qint64>(0, bounds.value(0).toLongLong(), size);
        if (!bounds.value(1).trimmed().isEmpty())
            last = qBound<qint64>(first - 1, bounds.value(1).toLongLong(), size - 1);
    }
    QByteArray header = partial ? "HTTP/1.0 206 Partial Content\r\n" : "HTTP/1.0 200 OK\r\n";
    header += "Content-Type: " + route.contentType + "\r\n";
    header += "Content-Length: " + QByteArray::number(last - first + 1) + "\r\n";
    header += "Accept-Ranges: bytes\r\n";
    if (partial) {
        header += "Content-Range: bytes " + QByteArray::number(first) + "-"
            + QByteArray::number(last) + "/" + QByteArray::number(size) + "\r\n";
    }
    header += "Connection: close\r\n\r\n";
    // The cut is an offset in the whole body, not in the range. With 100 bytes cut at 40, a full
    // request promises 100 and gets 40, "bytes=30-" promises 70 and gets 10, and "bytes=50-" gets
    // headers only. The floor of 0 matters because mid() takes a length of -1 as all the rest.
    const qint64 end = route.cutAt < 0 ? last + 1 : qMin(last + 1, route.cutAt);
    socket->write(header + route.body.mid(int(first), int(qMax<qint64>(0, end - first))));
    finish(socket, route.ending);
}

// Writes on each turn of the event loop while the client takes the bytes,
// until the client closes the connection.
void LoopbackHttpServer::keepSending(QTcpSocket* socket, Endless how)
{
    // Only the body variant closes its head with a blank line; for the others each later line is
    // one more header.
    socket->write(how == Endless::BodyFast
                      ? "HTTP/1.1 200 OK\r\nContent-Type: audio/x-mpegurl\r\n\r\n"
                      : "HTTP/1.1 200 OK\r\n");
    // As a child of the socket, the timer goes away with it.
    auto* timer = new QTimer(socket);
    timer->setInterval(how == Endless::HeaderLinesSlowly ? 50 : 0);
    int line = 0;
    QObject::connect(timer, &QTimer::timeout, socket, [socket, how, line]() mutable {
        // Skips a turn while over 256 KiB wait unsent, so a client that stops reading does not
        // make the buffer grow without end.
        if (socket->bytesToWrite() > 256 * 1024)
            return;
        QByteArray bytes;
        // The slow variant leaves after one line per 50 ms tick; the fast ones gather at least 16
        // KiB per turn.
        do {
            bytes += how == Endless::BodyFast
                ? QByteArray("http://127.0.0.1/a.ogg\n")
                : "X-Line-" + QByteArray::number(++line) + ": filler\r\n";
        } while (how != Endless::HeaderLinesSlowly && bytes.size() < 16 * 1024);
        socket->write(bytes);
    });
    // Short of the destructor, the server does not end these connections itself, so a disconnect
    // is counted as the client's.
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this]() { ++m_closedByClient; });
    timer->start();
}

// Call after the answer is written. A reset throws away unsent bytes and so has to wait for the
// buffer to drain; an orderly close needs no such wait, as disconnectFromHost() sends what is
// pending first.
void LoopbackHttpServer::finish(QTcpSocket* socket, Ending ending)
{
    if (ending == Ending::Hold) {
        m_held.append(socket);
        // Only the client ends a connection still held (endHeld() lets go of
        // it first).
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket]() {
            if (m_held.removeAll(socket) > 0)
                ++m_closedByClient;
        });
    } else if (ending == Ending::Reset && socket->bytesToWrite() > 0) {
        // Reset only once the bytes before the cut are on their way.
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket]() {
            if (socket->bytesToWrite() == 0)
                end(socket, true);
        });
    } else {
        end(socket, ending == Ending::Reset);
    }
}

void LoopbackHttpServer::end(QTcpSocket* socket, bool reset)
{
    if (reset) {
        // No lingering: closing sends a reset instead of an orderly end.
        const struct linger noLinger = { 1, 0 };
        // Has to precede abort(), after which the socket has no descriptor to set the option on.
        setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger,
                   sizeof(noLinger));
        socket->abort();
        socket->deleteLater();
    } else {
        socket->disconnectFromHost();
    }
}
