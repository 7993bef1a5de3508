#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QThread>
#include <QUrl>

#include <atomic>
#include <mutex>

class QTcpServer;
class QTcpSocket;

// An HTTP server on 127.0.0.1 for the suites, each path with a behaviour of
// its own:
//   serve            the bytes with their length; a byte range ("bytes=A-" or
//                    "bytes=A-B") is answered 206 with exactly that slice
//   serveAsStream    as a radio station sends: no length, no ranges, so no
//                    seeking
//   answerStatus     any status, with a body and its length
//   answerRaw        the bytes as they stand (status line, headers, body)
//   cut              as serve, with headers that promise the whole (ranged)
//                    body, but every answer stops at one byte; then the
//                    connection is closed, reset, or held open until endHeld()
//   hold             nothing at all: the connection is held open, silent,
//                    until endHeld()
//   answerEndlessly  an answer that never ends, until the client closes
//   protect          401 (Basic) to requests without these credentials
// Any other path gets 404. One request per connection.
//
// It runs on a thread of its own, so it answers and holds while the test's
// thread is busy or blocked; every call here comes from the test's thread.
class LoopbackHttpServer
{
public:
    enum class Ending { Close, Reset, Hold };
    enum class Endless { HeaderLinesFast, HeaderLinesSlowly, BodyFast };

    LoopbackHttpServer();
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    bool start();
    QUrl url(const QString& path) const;

    void serve(const QString& path, const QByteArray& body, const QByteArray& contentType);
    void serveAsStream(const QString& path, const QByteArray& body, const QByteArray& contentType);
    void answerStatus(const QString& path, int status, const QByteArray& body);
    void answerRaw(const QString& path, const QByteArray& response);
    void cut(const QString& path, const QByteArray& body, const QByteArray& contentType,
             qint64 cutAt, Ending ending);
    void hold(const QString& path);
    void answerEndlessly(const QString& path, Endless how);
    void protect(const QString& path, const QString& user, const QString& password);

    // Later answers of a cut path go on to the end, as from a server that
    // came back.
    void liftCut(const QString& path);
    // Ends every held connection: closed, or reset (no lingering). Later
    // requests are answered (and held) as before.
    void endHeld(bool reset);
    // Stops listening: later connections are refused, as by a server that
    // went down. Connections already made go on.
    void stop();

    // Requests received so far (their heads complete), and their heads.
    int requests() const;
    QList<QByteArray> requestHeads() const;
    // Endless answers and held connections that the client closed: a client
    // that gives up has to let go of the connection.
    int closedByClient() const;

private:
    enum class Kind { File, Stream, Status, Raw, Silent, Endless };
    struct Route
    {
        Kind kind = Kind::File;
        QByteArray body;
        QByteArray contentType;
        int status = 200;
        qint64 cutAt = -1;
        Ending ending = Ending::Close;
        Endless endless = Endless::BodyFast;
    };

    void route(const QString& path, const Route& route);
    void accept();
    void readRequest(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const QString& path, const QByteArray& request);
    void sendFile(QTcpSocket* socket, const Route& route, const QByteArray& request);
    void keepSending(QTcpSocket* socket, Endless how);
    void finish(QTcpSocket* socket, Ending ending);
    void end(QTcpSocket* socket, bool reset);
    // Runs `work` on the server's thread and waits for it.
    template <typename Work> void onServerThread(Work work);

    QThread m_thread;
    QTcpServer* m_listener = nullptr;
    quint16 m_port = 0;
    mutable std::mutex m_mutex;
    QHash<QString, Route> m_routes;
    QHash<QString, QByteArray> m_credentials;
    QList<QByteArray> m_heads;
    // Owned by the server's thread.
    QList<QPointer<QTcpSocket>> m_held;
    std::atomic<int> m_closedByClient{ 0 };
};
