/*
 * Drives UlvoThumbnailDownloader against a loopback HTTP server and checks which bytes it hands on
 * and when it frees its network replies. The server is started once and shared by the tests, so
 * each download gets an answer registered under its own path first. Results arrive asynchronously
 * through downloadFinished, so the tests wait on a signal spy for up to ten seconds.
 */
#include "LogCapture.h"
#include "LoopbackHttpServer.h"
#include "MediaFixtures.h"
#include "TestEnvironment.h"
#include "UlvoThumbnailDownloader.h"

#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

class TestThumbnailDownloader : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void handsOnTheBody_data();
    void handsOnTheBody();
    void nextDownloadReleasesTheFinishedReply();

private:
    LoopbackHttpServer m_server;
};

void TestThumbnailDownloader::initTestCase()
{
    // A failure here makes Qt Test skip the test functions, which all need the server.
    QVERIFY(m_server.start());
}

void TestThumbnailDownloader::handsOnTheBody_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("png image") << 200 << MediaFixtures::png(QSize(16, 16), Qt::blue);
    QTest::newRow("bytes that are no image") << 200 << QByteArray("plainly not a picture");
    QTest::newRow("not found, with an error page") << 404 << QByteArray("<html>gone</html>");
    // A null QByteArray compares equal to an empty one, so either form satisfies this row.
    QTest::newRow("server error, no body") << 500 << QByteArray();
}

// Errors are not told apart: every finished download hands on its body
// unchanged, and the window decides whether it is a picture.
void TestThumbnailDownloader::handsOnTheBody()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    // The row name becomes the path: "not found, with an error page" is served at
    // /not_found_with_an_error_page, so no two rows share an answer.
    const QString path = QStringLiteral("/%1").arg(QString::fromLatin1(QTest::currentDataTag())
                                                       .replace(QLatin1Char(' '), QLatin1Char('_'))
                                                       .remove(QLatin1Char(',')));
    m_server.answerStatus(path, status, body);

    LogCapture log;
    UlvoThumbnailDownloader downloader(nullptr);
    QSignalSpy finished(&downloader, SIGNAL(downloadFinished(QByteArray)));
    downloader.download(m_server.url(path).toString());

    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toByteArray(), body);
    QVERIFY(log.contains(QStringLiteral("UlvoThumbnailDownloader::download, file")));
    QVERIFY(log.contains(m_server.url(path).toString()));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestThumbnailDownloader::nextDownloadReleasesTheFinishedReply()
{
    m_server.answerStatus(QStringLiteral("/first"), 200, QByteArray("1"));
    m_server.answerStatus(QStringLiteral("/second"), 200, QByteArray("2"));
    UlvoThumbnailDownloader downloader(nullptr);
    QSignalSpy finished(&downloader, SIGNAL(downloadFinished(QByteArray)));

    downloader.download(m_server.url(QStringLiteral("/first")).toString());
    // The manager exists from the first download on; its reply finishes later.
    auto* manager = downloader.findChild<QNetworkAccessManager*>();
    QVERIFY(manager);
    // QPointer turns null when its reply is destroyed, so deletion can be observed without
    // touching freed memory.
    QList<QPointer<QNetworkReply>> replies;
    connect(manager, &QNetworkAccessManager::finished, this,
            [&replies](QNetworkReply* reply) { replies.append(reply); });
    QVERIFY(finished.wait(10000));
    QCOMPARE(replies.size(), 1);
    QVERIFY(replies.at(0));

    downloader.download(m_server.url(QStringLiteral("/second")).toString());
    // The spy still holds the first result, so the second download is complete at a count of two.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 10000);
    QCOMPARE(finished.at(1).at(0).toByteArray(), QByteArray("2"));
    // Retrying runs the event loop, which lets a deferred deletion happen. The second reply must
    // outlive the first.
    QTRY_VERIFY_WITH_TIMEOUT(replies.at(0).isNull(), 10000);
    QVERIFY(replies.at(1));
}

ULVO_TEST_MAIN(TestThumbnailDownloader)
#include "tst_gui_content_thumbnails.moc"
