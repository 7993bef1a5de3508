#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A tiny HTTP/1.0 server on 127.0.0.1 for the suites: GET of the files it was
// given (byte ranges too), 404 for anything else. One request per
// connection. Runs on the test's thread.
class UlvoTestHttpServer : public QTcpServer
{
    Q_OBJECT
public:
    explicit UlvoTestHttpServer(QObject* parent = nullptr);

    bool start();
    void serve(const QString& path, const QByteArray& body, const QByteArray& contentType);
    // As a radio station sends: no length, no byte ranges, so no seeking.
    void serveAsStream(const QString& path, const QByteArray& body,
                       const QByteArray& contentType);
    QUrl url(const QString& path) const;
    int requests() const;

private slots:
    void acceptConnection();

private:
    void readRequest(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const QByteArray& path, const QByteArray& range);

    struct File {
        QByteArray body;
        QByteArray contentType;
        bool stream;
    };
    QHash<QString, File> m_files;
    int m_requests;
};
