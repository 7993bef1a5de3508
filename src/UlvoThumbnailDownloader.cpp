#include "UlvoThumbnailDownloader.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

UlvoThumbnailDownloader::UlvoThumbnailDownloader(QObject* parent)
    : QObject(parent)
    , m_networkManager(nullptr)
    , m_reply(nullptr)
{
}

UlvoThumbnailDownloader::~UlvoThumbnailDownloader()
{
    delete m_reply;
}

void UlvoThumbnailDownloader::download(const QString& file)
{
    // The address may carry a password; the log never shows it.
    qDebug() << "UlvoThumbnailDownloader::download, file"
             << QUrl(file).toString(QUrl::RemovePassword);
    if (m_reply) {
        // Later, not at once: a receiver of downloadFinished may start the
        // next download while the manager is still emitting that reply's
        // finished().
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    if (!m_networkManager) {
        // Made at the first download: a manager loads Qt's bearer plug-ins,
        // which would otherwise delay the window's first paint. It keeps its
        // default network configuration: Qt 5.15 deprecates the bearer API,
        // and the default is the system's own anyway.
        m_networkManager = new QNetworkAccessManager(this);
        connect(m_networkManager,
                SIGNAL(finished(QNetworkReply*)), this, SLOT(requestFinished(QNetworkReply*)));
    }
    m_networkManager->get(QNetworkRequest(QUrl(file)));
}

void UlvoThumbnailDownloader::requestFinished(QNetworkReply* reply)
{
    m_reply = reply;
    emit downloadFinished(reply->readAll());
}
