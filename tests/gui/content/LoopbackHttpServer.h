#pragma once

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A one-request-per-connection HTTP server on 127.0.0.1 for download tests.
// Each path answers with the status and body given to it; unknown paths get
// 404 with an empty body.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT
public:
    explicit LoopbackHttpServer(QObject* parent = nullptr);

    bool listen();
    void setResponse(const QString& path, int status, const QByteArray& body);
    QString url(const QString& path) const;
    int requestCount() const;

    // A small PNG picture to serve.
    static QByteArray pngBody();

private slots:
    void acceptConnection();

private:
    struct Response {
        int status;
        QByteArray body;
    };

    void answer(QTcpSocket* socket);

    QTcpServer m_server;
    QMap<QString, Response> m_responses;
    int m_requestCount;
};
