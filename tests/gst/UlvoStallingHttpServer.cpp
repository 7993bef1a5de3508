/*
 * Answers HTTP requests with blocking sockets on a separate thread and leaves each connection open
 * after a partial body. start() opens the listener and a wake pipe, then serve() polls both and
 * passes connections to answer() one at a time. Answered connections collect in m_held, which the
 * server's thread fills and release() empties under the mutex. The destructor writes to the pipe
 * to end the thread.
 */
#include "UlvoStallingHttpServer.h"

#include <QList>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The request's headers, read until the blank line (or the peer gives up).
QByteArray readRequest(int connection)
{
    QByteArray request;
    char buffer[1024];
    while (!request.contains("\r\n\r\n") && request.size() < 64 * 1024) {
        const ssize_t got = ::read(connection, buffer, sizeof(buffer));
        if (got <= 0)
            break;
        request.append(buffer, int(got));
    }
    return request;
}

// Gives the first byte asked for, or -1 without a Range header. "Range: bytes=100-199" gives 100;
// the end of the range is not used.
qint64 rangeStart(const QByteArray& request)
{
    for (const QByteArray& line : request.split('\n')) {
        const QByteArray lower = line.trimmed().toLower();
        if (lower.startsWith("range: bytes="))
            return lower.mid(13).split('-').value(0).toLongLong();
    }
    return -1;
}

bool writeAll(int connection, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        // send() may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error return instead of a SIGPIPE that would end the test process.
        const ssize_t put = ::send(connection, bytes.constData() + done,
                                   size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (put <= 0)
            return false;
        done += put;
    }
    return true;
}

} // namespace

// The stall point is clamped to the body: a negative one sends headers alone, one past the end
// sends everything.
UlvoStallingHttpServer::UlvoStallingHttpServer(const QByteArray& body,
                                               const QByteArray& contentType, qint64 stallAt)
    : m_body(body)
    , m_contentType(contentType)
    , m_stallAt(qBound<qint64>(0, stallAt, body.size()))
{
}

UlvoStallingHttpServer::~UlvoStallingHttpServer()
{
    if (m_thread.joinable()) {
        const char stop = 's';
        (void)!::write(m_wakePipe[1], &stop, 1);
        // The thread must be gone before the descriptors it polls are closed, and before the held
        // connections are closed for the last time, since it could still add one.
        m_thread.join();
    }
    closeHeld();
    for (int fd : { m_listener, m_wakePipe[0], m_wakePipe[1] }) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool UlvoStallingHttpServer::start()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0 || ::pipe2(m_wakePipe, O_CLOEXEC) != 0)
        return false;
    // The port stays zero, so the system picks a free one and getsockname() reads it back. The
    // thread starts last, when the listener and port are ready.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::listen(m_listener, 8) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this]() { serve(); });
    return true;
}

QUrl UlvoStallingHttpServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/stream").arg(m_port));
}

int UlvoStallingHttpServer::requests() const
{
    return m_requests;
}

void UlvoStallingHttpServer::release()
{
    closeHeld();
}

void UlvoStallingHttpServer::serve()
{
    pollfd watched[2] = { { m_listener, POLLIN, 0 }, { m_wakePipe[0], POLLIN, 0 } };
    while (::poll(watched, 2, -1) >= 0 || errno == EINTR) {
        // The wake pipe is looked at first, so a stop wins over a waiting connection.
        if (watched[1].revents)
            return;
        if (!(watched[0].revents & POLLIN))
            continue;
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0)
            answer(connection);
    }
}

// The headers promise the whole (ranged) body; the bytes stop at the stall.
void UlvoStallingHttpServer::answer(int connection)
{
    const QByteArray request = readRequest(connection);
    const qint64 size = m_body.size();
    const qint64 ranged = rangeStart(request);
    const qint64 first = qBound<qint64>(0, ranged, size);
    QByteArray header = ranged >= 0 ? "HTTP/1.0 206 Partial Content\r\n" : "HTTP/1.0 200 OK\r\n";
    header += "Content-Type: " + m_contentType + "\r\n";
    header += "Content-Length: " + QByteArray::number(size - first) + "\r\n";
    header += "Accept-Ranges: bytes\r\n";
    if (ranged >= 0) {
        header += "Content-Range: bytes " + QByteArray::number(first) + "-"
                  + QByteArray::number(size - 1) + "/" + QByteArray::number(size) + "\r\n";
    }
    header += "Connection: close\r\n\r\n";
    // With a 1000-byte body stalling at 600, a range from 200 promises 800 bytes and sends 400. A
    // range from 700 starts past the stall, so 600 - 700 is raised to 0 and just the headers go
    // out.
    const qint64 sent = qMax<qint64>(0, m_stallAt - first);
    writeAll(connection, header + m_body.mid(int(first), int(sent)));
    // The lock is taken after the blocking write, so release() on the test's thread does not wait
    // for a slow client. The connection is stored before the count rises, so a test that sees the
    // new count can already release it.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_held.push_back(connection);
    ++m_requests;
}

void UlvoStallingHttpServer::closeHeld()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int connection : m_held)
        ::close(connection);
    m_held.clear();
}
