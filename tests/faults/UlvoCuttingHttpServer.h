#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// An HTTP/1.0 server on 127.0.0.1 for one file that breaks off: every answer
// (byte ranges honoured) carries the file only up to `cutAt`, then the
// connection is closed, reset, or held open until cut() ends it. A server
// that has been cut with `goAway` refuses every later connection, as one that
// went down would; without, it answers later requests whole, as one that
// came back would. Runs on the test's thread.
class UlvoCuttingHttpServer : public QTcpServer
{
    Q_OBJECT
public:
    enum Ending { Close, Reset, Hold };

    UlvoCuttingHttpServer(const QByteArray& body, const QByteArray& contentType,
                          qint64 cutAt, Ending ending, QObject* parent = nullptr);

    bool start();
    QUrl url() const;
    int requests() const;
    // Ends every held connection (closed, or reset when `reset`); with
    // `goAway` the server stops listening too, without it the cut is lifted.
    void cut(bool reset, bool goAway);

private slots:
    void acceptConnection();

private:
    void readRequest(QTcpSocket* socket);
    void respond(QTcpSocket* socket, const QByteArray& range);
    void end(QTcpSocket* socket, bool reset);

    QByteArray m_body;
    QByteArray m_contentType;
    qint64 m_cutAt;
    Ending m_ending;
    int m_requests;
    QList<QPointer<QTcpSocket>> m_held;
};
