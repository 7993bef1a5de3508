#pragma once

#include "UlvoContent.h"
#include "UlvoError.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// Reads a playlist file without blocking the GUI thread: a file over HTTP is
// downloaded by Qt's network stack, then every file is parsed on this
// reader's own worker thread. Results come back as queued calls on the GUI
// thread. Only the latest read reports; starting another or cancelling
// silences the one before.
class UlvoGstPlaylistFileReader : public QObject
{
    Q_OBJECT
public:
    explicit UlvoGstPlaylistFileReader(QObject* parent = nullptr);
    // Waits for a parse in progress (a local read, short) so that the worker
    // never outlives the reader.
    ~UlvoGstPlaylistFileReader() override;

    void read(const QUrl& url);
    void cancel();
    bool isReading() const;

    // Content types that name a playlist file; the file's own content then
    // decides which kind it is.
    static bool isPlaylistType(const QString& contentType);

    static constexpr qint64 MaximumDownload = 4 * 1024 * 1024;
    static constexpr int TransferTimeoutMs = 30000;

signals:
    // At least one entry.
    void finished(const QList<UlvoContent>& entries);
    void failed(const UlvoError& error);

private slots:
    void downloadProgress(qint64 received, qint64 total);
    void downloadFinished();

private:
    void download(const QUrl& url);
    void parseLater(const QUrl& file, const QUrl& base, const QUrl& shownAs, bool removeFile);
    void deliver(quint64 request, const QList<UlvoContent>& entries, const UlvoError& error);
    void abortDownload();
    static UlvoError downloadError(QNetworkReply* reply, const QUrl& url);

    QThreadPool m_worker;
    QNetworkAccessManager* m_network;
    QPointer<QNetworkReply> m_reply;
    quint64 m_request;
    bool m_reading;
};
