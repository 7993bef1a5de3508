#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <memory>

class QSslSocket;
class UlvoGstHttpResponse;

// One GET of a playlist file over HTTP or HTTPS, on the thread that owns it,
// with a bound on everything a server controls: the whole answer must come
// within the time-out (redirects included), its headers within 64 KB, its
// body within the size cap. A server that breaks any of them is cut off at
// once and its connection closed: nothing is left reading. Qt's own HTTP
// client reads a header that never ends for as long as the server sends
// it, on a thread no abort reaches.
class UlvoGstHttpDownload : public QObject
{
    Q_OBJECT
public:
    enum Failure { NetworkFailure, ServerRefused, TooLarge };

    static constexpr int DefaultTimeoutMs = 30000;
    static constexpr int MaximumRedirects = 10;

    UlvoGstHttpDownload(qint64 maximumSize, QObject* parent = nullptr);
    ~UlvoGstHttpDownload() override;

    // For the next start().
    void setTimeout(int ms);
    // Ends a download in progress without a word, then starts this one.
    void start(const QUrl& url);
    void abort();

signals:
    // `source` is the address the file finally came from.
    void finished(const QByteArray& body, const QUrl& source, const QString& contentType);
    // `reason` names no address, so no password either.
    void failed(int failure, const QString& reason);

private slots:
    void sendRequest();
    void readAnswer();
    void connectionClosed();
    void socketFailed(QAbstractSocket::SocketError error);
    void timedOut();

private:
    void request(const QUrl& url);
    void answered();
    bool followRedirect();
    bool retryWithCredentials();
    void fail(int failure, const QString& reason);
    void dropConnection();

    const qint64 m_maximumSize;
    int m_timeoutMs;
    QTimer m_deadline;
    QSslSocket* m_socket;
    std::unique_ptr<UlvoGstHttpResponse> m_response;
    QUrl m_url;
    int m_redirects;
    bool m_sentCredentials;
};
