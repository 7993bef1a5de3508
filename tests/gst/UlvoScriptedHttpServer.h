#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// An HTTP server on 127.0.0.1 that answers each path with the bytes it was
// given, as they stand (status line, headers, body), or with an answer that
// never ends. It counts the connections the client closed while the answer
// was still going: a client that gives up has to let go of the connection.
// Runs on the test's thread.
class UlvoScriptedHttpServer : public QTcpServer
{
    Q_OBJECT
public:
    enum Endless { HeaderLinesFast, HeaderLinesSlowly, BodyFast };

    explicit UlvoScriptedHttpServer(QObject* parent = nullptr);

    bool start();
    QUrl url(const QString& path) const;
    void answer(const QString& path, const QByteArray& response);
    void answerEndlessly(const QString& path, Endless how);
    // Answers 401 (Basic) to requests for `path` without these credentials.
    void protect(const QString& path, const QString& user, const QString& password);
    // The request heads received, in order.
    QList<QByteArray> requests() const { return m_requests; }
    int closedByClient() const { return m_closedByClient; }

private slots:
    void acceptConnection();

private:
    void readRequest(QTcpSocket* socket);
    void keepSending(QTcpSocket* socket, Endless how);

    QHash<QString, QByteArray> m_answers;
    QHash<QString, Endless> m_endless;
    QHash<QString, QByteArray> m_credentials;
    QList<QByteArray> m_requests;
    int m_closedByClient;
};
