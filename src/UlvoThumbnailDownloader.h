#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches one image with a GET request and hands its body on. Replies finish
// on the GUI thread through the event loop; errors are not told apart from
// success: a failed download hands on whatever body it carried.
class UlvoThumbnailDownloader : public QObject
{
    Q_OBJECT
public:
    explicit UlvoThumbnailDownloader(QObject* parent);
    ~UlvoThumbnailDownloader() override;

    void download(const QString& file);

signals:
    void downloadFinished(QByteArray array);

private slots:
    void requestFinished(QNetworkReply* reply);

private:
    QNetworkAccessManager* m_networkManager;
    // The last reply to finish; released by the next download.
    QNetworkReply* m_reply;
};
