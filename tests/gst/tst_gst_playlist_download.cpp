/*
 * Feeds HTTP answers to the code that downloads playlist files, at two levels. The first tests run
 * the whole reader against a loopback server and expect exactly one signal, finished with the
 * entries or failed with an error naming the address. The last one hands pieces of an answer
 * straight to UlvoGstHttpResponse and checks its state and body, without sockets or an event loop.
 * Size limits and timeouts are tried one at a time, so that a row shows which of them ended the
 * download.
 */
#include "LoopbackHttpServer.h"
#include "TestEnvironment.h"
#include "UlvoGstHttpResponse.h"
#include "UlvoGstPlaylistFileReader.h"
#include "UlvoGstTestSupport.h"

#include <QSignalSpy>
#include <QtTest>

// Lets the enum travel in a QVariant, which a test data column and QFETCH need.
Q_DECLARE_METATYPE(LoopbackHttpServer::Endless)

namespace {

// One entry, 31 bytes in all: the reader's tests expect exactly this address back.
const QByteArray M3u = "#EXTM3U\nhttp://127.0.0.1/a.ogg\n";

// A complete answer whose Content-Length is the true size of the body.
QByteArray ok(const QByteArray& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: audio/x-mpegurl\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

// Playlist files over HTTP, read by the renderer's reader: answers as servers
// give them, and servers that never stop answering, which the reader cuts
// off and lets go of.
class TestGstPlaylistDownload : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void answersAsServersGiveThem_data();
    void answersAsServersGiveThem();
    void endlessAnswerIsCutOff_data();
    void endlessAnswerIsCutOff();
    void responseFraming_data();
    void responseFraming();
};

void TestGstPlaylistDownload::initTestCase()
{
    // QSignalSpy stores signal arguments as QVariants, so both types must be known before the
    // first spy is made.
    qRegisterMetaType<UlvoError>();
    qRegisterMetaType<QList<UlvoContent>>();
}

void TestGstPlaylistDownload::answersAsServersGiveThem_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("finalPath"); // where the list finally comes from
    QTest::addColumn<QByteArray>("finalAnswer");
    QTest::addColumn<QString>("error"); // empty when the list is read
    QTest::addColumn<bool>("protect"); // asks for the credentials in the address

    // Chunk sizes are hexadecimal: 8 bytes of header line, then 17, which is 23 bytes, for the
    // address line. The ";x=y" is a chunk extension to be passed over, and the chunk of size 0
    // ends the body.
    const QByteArray chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                               "8\r\n#EXTM3U\n\r\n17;x=y\r\nhttp://127.0.0.1/a.ogg\n\r\n0\r\n\r\n";
    QTest::newRow("length given") << ok(M3u) << QString() << QByteArray() << QString() << false;
    QTest::newRow("chunked") << chunked << QString() << QByteArray() << QString() << false;
    // The interim 100 answer must be skipped. The real one gives no length, so its body lasts
    // until the connection closes.
    QTest::newRow("to the end of the connection, after 100 Continue")
        << "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.0 200 OK\r\n\r\n" + M3u << QString() << QByteArray()
        << QString() << false;
    // The new location is a path without a host, to be resolved against the address first asked
    // for.
    QTest::newRow("redirected") << QByteArray("HTTP/1.1 302 Found\r\nLocation: /b/list.m3u\r\n"
                                              "Content-Length: 0\r\n\r\n")
                                << "/b/list.m3u" << ok(M3u) << QString() << false;
    QTest::newRow("redirected to a local file")
        << QByteArray("HTTP/1.1 301 Moved\r\nLocation: file:///etc/passwd\r\n\r\n") << QString()
        << QByteArray() << "the server redirected to a file address" << false;
    QTest::newRow("not found") << QByteArray("HTTP/1.1 404 Not Found\r\n\r\n") << QString()
                               << QByteArray() << "the server answered 404 Not Found" << false;
    // 4194305 is 4 * 1024 * 1024 + 1, one byte over the limit; the header alone is enough to
    // refuse it.
    QTest::newRow("declared larger than 4 MB")
        << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 4194305\r\n\r\n#EXTM3U\n") << QString()
        << QByteArray() << "larger than 4 MB" << false;
    // 900 bytes are promised and 31 arrive, so the closing connection must count as an error and
    // not as the end of the list.
    QTest::newRow("cut short") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 900\r\n\r\n") + M3u
                               << QString() << QByteArray()
                               << "closed the connection before the end of its answer" << false;
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << QString() << QByteArray()
                              << "not HTTP" << false;
    QTest::newRow("the password in the address, when asked")
        << ok(M3u) << QString() << QByteArray() << QString() << true;
}

void TestGstPlaylistDownload::answersAsServersGiveThem()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, finalPath);
    QFETCH(QByteArray, finalAnswer);
    QFETCH(QString, error);
    QFETCH(bool, protect);
    LoopbackHttpServer server;
    QVERIFY(server.start());
    server.answerRaw("/a/list.m3u", answer);
    QUrl url = server.url("/a/list.m3u");
    if (protect) {
        server.protect("/a/list.m3u", "tester", "s3cret");
        url.setUserName("tester");
        url.setPassword("s3cret");
    }
    if (!finalPath.isEmpty())
        server.answerRaw(finalPath, finalAnswer);
    UlvoGstPlaylistFileReader reader;
    QSignalSpy finished(&reader, &UlvoGstPlaylistFileReader::finished);
    QSignalSpy failed(&reader, &UlvoGstPlaylistFileReader::failed);

    reader.read(url);
    // Either signal ends the wait, so a wrong outcome is seen at once and not after a timeout.
    QTRY_COMPARE_WITH_TIMEOUT(finished.count() + failed.count(), 1, WaitMs);
    if (error.isEmpty()) {
        QCOMPARE(finished.count(), 1);
        const auto entries = finished.first().first().value<QList<UlvoContent>>();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().uri(), QUrl("http://127.0.0.1/a.ogg"));
    } else {
        const UlvoError reported = failed.first().first().value<UlvoError>();
        QVERIFY2(reported.message().contains(error), qPrintable(reported.message()));
        // The message names the address that was asked for.
        QVERIFY2(reported.message().contains(server.url("/a/list.m3u").toString()),
                 qPrintable(reported.message()));
    }
    // Two requests when redirected, one for each address, and two when protected: the first
    // without credentials, the second with them. Otherwise a single one.
    QCOMPARE(server.requestHeads().size(), finalPath.isEmpty() && !protect ? 1 : 2);
    // Credentials go out only when asked for.
    QVERIFY(!server.requestHeads().first().contains("Authorization"));
}

void TestGstPlaylistDownload::endlessAnswerIsCutOff_data()
{
    // The fast rows get ten minutes, so only a size limit can end them in time; the slow row gets
    // 1000 ms, so that the timeout ends it before the headers grow large.
    QTest::addColumn<LoopbackHttpServer::Endless>("how");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("reason");
    QTest::newRow("header lines without end, fast")
        << LoopbackHttpServer::Endless::HeaderLinesFast << 600000 << int(UlvoError::NetworkError)
        << "the server sent more than 64 kB of headers";
    QTest::newRow("header lines without end, one at a time")
        << LoopbackHttpServer::Endless::HeaderLinesSlowly << 1000 << int(UlvoError::NetworkError)
        << "the server did not answer within 1 s";
    QTest::newRow("a body without end")
        << LoopbackHttpServer::Endless::BodyFast << 600000 << int(UlvoError::PlaylistFileUnreadable)
        << "is larger than 4 MB";
}

// The reader reports, and the connection is closed at once: nothing goes on
// reading (and taking memory) after the report.
void TestGstPlaylistDownload::endlessAnswerIsCutOff()
{
    QFETCH(LoopbackHttpServer::Endless, how);
    QFETCH(int, timeoutMs);
    QFETCH(int, code);
    QFETCH(QString, reason);
    LoopbackHttpServer server;
    QVERIFY(server.start());
    server.answerEndlessly("/list.m3u", how);
    UlvoGstPlaylistFileReader reader;
    // Set before read(), so that it holds for this download.
    reader.setDownloadTimeout(timeoutMs);
    QSignalSpy failed(&reader, &UlvoGstPlaylistFileReader::failed);

    reader.read(server.url("/list.m3u"));
    QVERIFY(failed.wait(WaitMs));
    const UlvoError error = failed.first().first().value<UlvoError>();
    QCOMPARE(error.code(), code);
    // The whole text is compared. Network errors put the reason after a colon, while a file that
    // is too large makes one sentence of address and reason.
    QCOMPARE(error.message(),
             (code == UlvoError::NetworkError
                  ? QStringLiteral("Cannot download the playlist file %1: %2")
                  : QStringLiteral("The playlist file %1 %2"))
                 .arg(server.url("/list.m3u").toString(), reason));
    // Seen from the server's side: the client has closed the connection. The count of failed
    // signals after it shows that closing brought no second report.
    QTRY_COMPARE_WITH_TIMEOUT(server.closedByClient(), 1, WaitMs);
    QVERIFY(!reader.isReading());
    QCOMPARE(failed.count(), 1);
}

void TestGstPlaylistDownload::responseFraming_data()
{
    // Each row lists the pieces in the order they are fed, then the state and body expected after
    // the last one.
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<int>("state");
    QTest::addColumn<QByteArray>("body");
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n";
    // Cuts the answer at every possible place, so the parser can rely on no line or header
    // arriving whole.
    QTest::newRow("bytes one at a time") <<
        [&] {
            QList<QByteArray> bytes;
            for (char c : head + "hello")
                bytes << QByteArray(1, c);
            return bytes;
        }() << int(UlvoGstHttpResponse::Complete)
                                         << QByteArray("hello");
    // The indented line continues X-A and must not be read as a header of its own; the length
    // after it still has to be found.
    QTest::newRow("bare line feeds, a folded header")
        << QList<QByteArray>{ "HTTP/1.0 200 OK\nX-A: a\n  b\nContent-Length: 2\n\nhi" }
        << int(UlvoGstHttpResponse::Complete) << QByteArray("hi");
    // The cuts fall between \r and \n, inside the data "abc", and before the blank line that ends
    // the trailer. The sizes 3 and 2 give "abcde".
    QTest::newRow("chunks split anywhere")
        << QList<QByteArray>{ "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r", "\nab",
                              "c\r\n2\r\nde\r\n0\r\nX-T: t\r\n", "\r\n" }
        << int(UlvoGstHttpResponse::Complete) << QByteArray("abcde");
    // fffffff is 268435455 bytes, far over the cap of 4194304, so the size line alone must fail
    // the answer before any data comes.
    QTest::newRow("a chunk larger than the cap")
        << QList<QByteArray>{ "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nfffffff\r\n" }
        << int(UlvoGstHttpResponse::Failed) << QByteArray();
    // 2000 digits and no line end: the parser must give up, not go on collecting.
    QTest::newRow("a chunk-size line without end") << QList<QByteArray>{
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + QByteArray(2000, '1')
    } << int(UlvoGstHttpResponse::Failed) << QByteArray();
    QTest::newRow("a negative length")
        << QList<QByteArray>{ "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n" }
        << int(UlvoGstHttpResponse::Failed) << QByteArray();
    QTest::newRow("no status code") << QList<QByteArray>{ "HTTP/1.1 OK\r\n\r\n" }
                                    << int(UlvoGstHttpResponse::Failed) << QByteArray();
}

void TestGstPlaylistDownload::responseFraming()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(int, state);
    QFETCH(QByteArray, body);
    // The argument is the cap on the body in bytes, the same 4 MB the reader's messages speak of.
    UlvoGstHttpResponse response(4 * 1024 * 1024);
    for (const QByteArray& piece : pieces)
        response.feed(piece);
    QCOMPARE(int(response.state()), state);
    QCOMPARE(response.body(), body);
    // A problem text must be there exactly when the answer is not complete.
    QCOMPARE(response.problemText().isEmpty(), state == UlvoGstHttpResponse::Complete);
}

ULVO_TEST_MAIN(TestGstPlaylistDownload)
#include "tst_gst_playlist_download.moc"
