#pragma once

#include <QByteArray>
#include <QUrl>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// An HTTP/1.0 server on 127.0.0.1 that stops sending: every answer promises
// the whole (ranged) body, sends it up to `stallAt`, then holds the
// connection open without another byte until release() or destruction,
// which close every connection. It runs on a thread of its own, so it goes
// on holding (and answering new connections) while the test's thread is
// busy or blocked.
class UlvoStallingHttpServer
{
public:
    UlvoStallingHttpServer(const QByteArray& body, const QByteArray& contentType, qint64 stallAt);
    ~UlvoStallingHttpServer();
    UlvoStallingHttpServer(const UlvoStallingHttpServer&) = delete;
    UlvoStallingHttpServer& operator=(const UlvoStallingHttpServer&) = delete;

    bool start();
    QUrl url() const;
    // Requests answered so far, each now held.
    int requests() const;
    // Closes the held connections; later ones are answered and held again.
    void release();

private:
    void serve();
    void answer(int connection);
    void closeHeld();

    const QByteArray m_body;
    const QByteArray m_contentType;
    const qint64 m_stallAt;
    int m_listener = -1;
    int m_wakePipe[2] = { -1, -1 };
    quint16 m_port = 0;
    std::atomic<int> m_requests{ 0 };
    std::mutex m_mutex;
    std::vector<int> m_held;
    std::thread m_thread;
};
