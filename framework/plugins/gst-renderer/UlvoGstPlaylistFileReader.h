#pragma once

#include "UlvoContent.h"
#include "UlvoError.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <memory>

class QThreadPool;
class UlvoGstHttpDownload;

// Reads a playlist file without blocking the GUI thread: a file over HTTP is
// downloaded on this thread's event loop (UlvoGstHttpDownload), then every
// file is parsed on one of this reader's worker threads. Results come back
// as queued calls on the GUI thread. Only the latest read reports; starting
// another or cancelling silences the one before.
class UlvoGstPlaylistFileReader : public QObject
{
    Q_OBJECT
public:
    explicit UlvoGstPlaylistFileReader(QObject* parent = nullptr);
    // Waits a bounded time for the workers: a read the file system holds up
    // is left to end on its own, and reports to no one.
    ~UlvoGstPlaylistFileReader() override;

    void read(const QUrl& url);
    void cancel();
    bool isReading() const;
    // For the next download; the default is UlvoGstHttpDownload's 30 s.
    void setDownloadTimeout(int ms);

    // Content types that name a playlist file; the file's own content then
    // decides which kind it is.
    static bool isPlaylistType(const QString& contentType);

    static constexpr int ShutdownWaitMs = 5000;

signals:
    // At least one entry.
    void finished(const QList<UlvoContent>& entries);
    void failed(const UlvoError& error);

private slots:
    void downloaded(const QByteArray& body, const QUrl& source, const QString& contentType);
    void downloadFailed(int failure, const QString& reason);

private:
    struct Mailbox;
    void parseLater(const QUrl& shownAs, const QByteArray& body, const QUrl& source,
                    const QString& contentType);
    void deliver(quint64 request, const QList<UlvoContent>& entries, const UlvoError& error);

    QThreadPool* m_workers;
    std::shared_ptr<Mailbox> m_mailbox;
    UlvoGstHttpDownload* m_download;
    QUrl m_downloading;
    quint64 m_request;
    bool m_reading;
};
