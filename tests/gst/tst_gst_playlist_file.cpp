/*
 * Hands playlist files to playUriWithType() and checks which entries are played, skipped or
 * reported. The call returns before the file is read, so a bad file shows as a later error and not
 * as a false return. Lists are written beside two generated songs, a.ogg and b.ogg, or served over
 * loopback HTTP, so relative entries have something to resolve to. The log is compared as well as
 * the watcher, because skipped entries and refused files are named there.
 */
#include "GLibCriticalLog.h"
#include "LoopbackHttpServer.h"
#include "SpecialFiles.h"
#include "TestEnvironment.h"
#include "UlvoGstTestSupport.h"
#include "UlvoRendererTestCase.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QScopedPointer>
#include <QtTest>

// Playlist files given to playUriWithType: read by content, local or over
// HTTP, their entries played in order; files that can't be read are errors.
class TestGstPlaylistFile : public UlvoRendererTestCase
{
    Q_OBJECT

private slots:
    // There is no init() here: each test finds m_renderer, m_watcher and m_log ready from the base
    // class.
    void initTestCase();

    void plsWithMissingEntryReportsAndGoesOn();
    void kindIsToldByContent_data();
    void kindIsToldByContent();
    void windowsPathsInAnM3u();
    void playlistAndSongsOverHttp();
    void networkPlaylistPlaysOnlyNetworkEntries();
    void unreadablePlaylistFile_data();
    void unreadablePlaylistFile();
    void stopWhileReadingSilencesTheRead();
    void specialFilesAreRefusedAtOnce_data();
    void specialFilesAreRefusedAtOnce();
    void passwordInTheAddressIsNeverWrittenOut_data();
    void passwordInTheAddressIsNeverWrittenOut();

private:
    MediaFixtures m_media;
    // Paths of the one-second songs, made once; tests also reach them by name through m_media.
    QString m_a;
    QString m_b;
};

void TestGstPlaylistFile::initTestCase()
{
    useFakeSinks();
    m_a = generatedSong(m_media, "a.ogg", "A", 1);
    m_b = generatedSong(m_media, "b.ogg", "B", 1);
    QVERIFY2(!m_a.isEmpty() && !m_b.isEmpty(), qPrintable(m_media.lastError()));
}

void TestGstPlaylistFile::plsWithMissingEntryReportsAndGoesOn()
{
    // Three ways to name an entry: relative to the list, a file that does not exist, and a full
    // file URL.
    const QByteArray pls = "[playlist]\nNumberOfEntries=3\nFile1=a.ogg\nTitle1=First\n"
                           "File2=missing.ogg\nFile3="
        + m_media.url("b.ogg").toEncoded() + "\nVersion=2\n";
    const QString file = writtenFile(m_media, "three.pls", pls);
    QVERIFY(m_renderer->playUriWithType(QUrl::fromLocalFile(file), "audio/x-scpls"));
    // Reported before the file has been read, so the user sees at once that something is under
    // way.
    QCOMPARE(m_watcher->state(), UlvoRenderer::Transitioning);

    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->completed, 1, WaitMs * 2);
    QCOMPARE(m_watcher->uris(),
             (QStringList{ m_media.url("a.ogg").toString(), m_media.url("missing.ogg").toString(),
                           m_media.url("b.ogg").toString() }));
    QCOMPARE(m_watcher->media.first().title(), QString("First"));
    // These items belong to no assigned playlist, so each has the index -1.
    QCOMPARE(m_watcher->mediaIndexes, (QList<int>{ -1, -1, -1 }));
    // The missing second entry is the only error, and does not keep the third from playing or the
    // list from completing.
    QCOMPARE(m_watcher->errors.size(), 1);
    QCOMPARE(m_watcher->errors.first().code(), int(UlvoError::ResourceNotFound));
    QCOMPARE(m_watcher->state(), UlvoRenderer::Stopped);
}

// Every row leads to a.ogg, by whatever kind of list, so the test function can expect the same
// single URI for all.
void TestGstPlaylistFile::kindIsToldByContent_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("contentType");
    const QByteArray a = m_media.path("a.ogg").toUtf8();
    // The content type says pls while the first line says M3U; the content must win.
    QTest::newRow("m3u given as pls") << "list.m3u"
                                      << "#EXTM3U\n" + a + "\n"
                                      << "audio/x-scpls";
    QTest::newRow("m3u8 with relative entry")
        << "list.m3u8" << QByteArray("#EXTM3U\n#EXTINF:1,A\na.ogg\n") << "audio/x-mpegurl";
    QTest::newRow("xspf") << "list.xspf"
                          << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">"
                                        "<trackList><track><location>a.ogg</location></track>"
                                        "</trackList></playlist>\n")
                          << "audio/x-scpls";
    QTest::newRow("pls without suffix") << "list"
                                        << "[playlist]\nFile1=" + a + "\n"
                                        << "audio/x-scpls";
    // As editors on Windows save them: a byte-order mark first.
    const QByteArray bom = "\xEF\xBB\xBF";
    // The mark stands before the section header, and the keys are not in their usual case; neither
    // may hide the entry.
    QTest::newRow("pls: byte-order mark, lower-case keys, relative path")
        << "bom.pls" << bom + "[playlist]\r\nnumberofentries=1\r\nfile1=a.ogg\r\n"
        << "audio/x-scpls";
    QTest::newRow("m3u: byte-order mark before the header")
        << "bom.m3u" << bom + "#EXTM3U\r\n#EXTINF:10,A\r\na.ogg\r\n"
        << "audio/x-scpls";
    QTest::newRow("xspf: byte-order mark") << "bom.xspf"
                                           << bom
            + "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlist version=\"1\" "
              "xmlns=\"http://xspf.org/ns/0/\"><trackList><track><location>a.ogg</location>"
              "</track></trackList></playlist>\n"
                                           << "audio/x-scpls";
}

void TestGstPlaylistFile::kindIsToldByContent()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, contents);
    QFETCH(QString, contentType);
    // Made before the renderer gets the file, so that criticals from reading it are caught as well
    // as those from playing.
    GLibCriticalLog glib;
    const QString path = writtenFile(m_media, file, contents);
    QVERIFY(m_renderer->playUriWithType(QUrl::fromLocalFile(path), contentType));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
    // Exactly one URI: a header or comment line taken for an entry would show here as a second
    // one.
    QCOMPARE(m_watcher->uris(), QStringList{ m_media.url("a.ogg").toString() });
    QVERIFY(m_watcher->errors.isEmpty());
    QVERIFY(m_renderer->stop());
    ULVO_VERIFY_NO_GLIB_CRITICALS(glib);
}

// A Windows path names nothing here and is reported as the missing file it
// is; a relative one with backslashes is found beside the list.
void TestGstPlaylistFile::windowsPathsInAnM3u()
{
    GLibCriticalLog glib;
    const QString path = writtenFile(m_media, "windows.m3u",
                                     "#EXTM3U\r\nC:\\Windows\\Path\\song.mp3\r\n.\\a.ogg\r\n");
    QVERIFY(m_renderer->playUriWithType(QUrl::fromLocalFile(path), "audio/x-mpegurl"));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
    // Both entries are tried in order. The drive path becomes a file URL and fails, and .\a.ogg
    // resolves to the song in the list's own directory.
    QCOMPARE(m_watcher->uris(),
             (QStringList{ "file:///C:/Windows/Path/song.mp3", m_media.url("a.ogg").toString() }));
    QCOMPARE(m_watcher->errors.size(), 1);
    QCOMPARE(m_watcher->errors.first().code(), int(UlvoError::ResourceNotFound));
    QVERIFY(m_renderer->stop());
    ULVO_VERIFY_NO_GLIB_CRITICALS(glib);
}

void TestGstPlaylistFile::playlistAndSongsOverHttp()
{
    LoopbackHttpServer server;
    QVERIFY(server.start());
    // Served in the same directory as the list, so the relative File1=a.ogg becomes /music/a.ogg
    // on the server.
    for (const QString& song : { m_a, m_b }) {
        QFile file(song);
        QVERIFY(file.open(QIODevice::ReadOnly));
        server.serve("/music/" + QFileInfo(song).fileName(), file.readAll(), "audio/ogg");
    }
    server.serve("/music/songs.pls", "[playlist]\nNumberOfEntries=2\nFile1=a.ogg\nFile2=b.ogg\n",
                 "audio/x-scpls");

    QVERIFY(m_renderer->playUriWithType(server.url("/music/songs.pls"), "audio/x-scpls"));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->completed, 1, WaitMs * 2);
    QCOMPARE(m_watcher->uris(),
             (QStringList{ server.url("/music/a.ogg").toString(),
                           server.url("/music/b.ogg").toString() }));
    QVERIFY(m_watcher->errors.isEmpty());
    // Once for each song: going from one to the next reaches Playing anew.
    QCOMPARE(m_watcher->stateCount(UlvoRenderer::Playing), 2);
    // Songs from the network report how far they are buffered, and the last report must be full,
    // 1.0.
    QVERIFY(!m_watcher->buffering.isEmpty());
    QCOMPARE(m_watcher->buffering.last(), 1.0f);
}

// A playlist fetched from the network never makes the renderer read a local
// file: whatever is not a network address is named in the log and skipped.
void TestGstPlaylistFile::networkPlaylistPlaysOnlyNetworkEntries()
{
    LoopbackHttpServer server;
    QVERIFY(server.start());
    QFile song(m_b);
    QVERIFY(song.open(QIODevice::ReadOnly));
    server.serve("/music/b.ogg", song.readAll(), "audio/ogg");
    // A file URL, a plain path, and a song that could well be played: if the last were let
    // through, it would turn up among the URIs.
    const QStringList local = { "file:///etc/passwd", "/etc/hostname", m_a };
    server.serve("/music/list.m3u", "#EXTM3U\n" + local.join('\n').toUtf8() + "\nb.ogg\n",
                 "audio/x-mpegurl");

    QVERIFY(m_renderer->playUriWithType(server.url("/music/list.m3u"), "audio/x-mpegurl"));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
    QCOMPARE(m_watcher->uris(), QStringList{ server.url("/music/b.ogg").toString() });
    QVERIFY(m_watcher->errors.isEmpty());
    for (const QString& entry : local) {
        const QString uri = entry.startsWith('/') ? QUrl::fromLocalFile(entry).toString() : entry;
        QCOMPARE(m_log->count("skipping " + uri + " in the network playlist "
                              + server.url("/music/list.m3u").toString()),
                 1);
    }
    QVERIFY(m_renderer->stop());

    // Listing nothing else, it is a playlist of nothing to play.
    server.serve("/music/local.m3u", "#EXTM3U\n" + local.join('\n').toUtf8() + "\n",
                 "audio/x-mpegurl");
    QVERIFY(m_renderer->playUriWithType(server.url("/music/local.m3u"), "audio/x-mpegurl"));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->errors.size(), 1, WaitMs);
    QCOMPARE(m_watcher->lastErrorCode(), int(UlvoError::PlaylistFileEmpty));
    // Still the one URI from the first list; nothing of the second was started.
    QCOMPARE(m_watcher->uris().size(), 1);
}

void TestGstPlaylistFile::unreadablePlaylistFile_data()
{
    // "kind" is the key by which the test function builds the file or server address; a row whose
    // kind is not handled there gets the missing file.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");
    QTest::newRow("missing file") << "missing" << int(UlvoError::PlaylistFileUnreadable);
    QTest::newRow("empty file") << "empty" << int(UlvoError::PlaylistFileEmpty);
    QTest::newRow("pls of no entries") << "no entries" << int(UlvoError::PlaylistFileEmpty);
    QTest::newRow("text, not a playlist") << "text" << int(UlvoError::PlaylistFileUnreadable);
    QTest::newRow("xspf cut short") << "broken xml" << int(UlvoError::PlaylistFileUnreadable);
    // A server that answers 404 has been reached, so the file is what cannot be read; a refused
    // connection is a network error.
    QTest::newRow("http not found") << "http 404" << int(UlvoError::PlaylistFileUnreadable);
    QTest::newRow("http refused") << "http refused" << int(UlvoError::NetworkError);
}

void TestGstPlaylistFile::unreadablePlaylistFile()
{
    QFETCH(QString, kind);
    QFETCH(int, code);
    LoopbackHttpServer server;
    QVERIFY(server.start());
    // Never written, so it serves as the missing file when no branch below replaces it.
    QUrl url = m_media.url("nowhere.pls");
    if (kind == "empty")
        url = QUrl::fromLocalFile(writtenFile(m_media, "empty.pls", ""));
    else if (kind == "no entries")
        url = QUrl::fromLocalFile(
            writtenFile(m_media, "none.pls", "[playlist]\nNumberOfEntries=0\n"));
    else if (kind == "text")
        url = QUrl::fromLocalFile(writtenFile(m_media, "words.pls", "Just some words.\n"));
    else if (kind == "broken xml")
        url = QUrl::fromLocalFile(writtenFile(
            m_media, "cut.xspf", "<playlist><trackList><track><location>a.ogg</location>"));
    else if (kind == "http 404")
        url = server.url("/nothing.pls");
    if (kind == "http refused") {
        // The address is taken while the server still runs, then the server stops, so that nothing
        // answers there.
        url = server.url("/songs.pls");
        server.stop();
    }

    QVERIFY(m_renderer->playUriWithType(url, "audio/x-scpls"));
    // True with no error yet: the command only starts the read, and the outcome comes through the
    // event loop.
    QVERIFY(m_watcher->errors.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->errors.size(), 1, WaitMs);
    QCOMPARE(m_watcher->lastErrorCode(), code);
    QCOMPARE(m_watcher->state(), UlvoRenderer::Stopped);
    QVERIFY(m_watcher->media.isEmpty());

    // A failed list must leave the renderer fit for use: an ordinary song plays right after it.
    QVERIFY(m_renderer->playUri(QUrl::fromLocalFile(m_a), 0));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
    QVERIFY(m_renderer->stop());
}

void TestGstPlaylistFile::stopWhileReadingSilencesTheRead()
{
    LoopbackHttpServer silent;
    // The server takes the request and does not answer it, which keeps the read open for as long
    // as the test needs.
    silent.hold("/slow.pls");
    QVERIFY(silent.start());
    QVERIFY(m_renderer->playUriWithType(silent.url("/slow.pls"), "audio/x-scpls"));
    // Waits until the request has arrived, so that stop() meets a read in progress and not one yet
    // to begin.
    QTRY_COMPARE_WITH_TIMEOUT(silent.requests(), 1, WaitMs);
    QVERIFY(m_renderer->stop());
    QCOMPARE(m_watcher->state(), UlvoRenderer::Stopped);
    // The read lets go of the connection; a read still going would report
    // the server's end of it as a failed download.
    QTRY_COMPARE_WITH_TIMEOUT(silent.closedByClient(), 1, WaitMs);
    // Delivers whatever is still queued; a late error would otherwise be missed by the checks
    // below.
    QCoreApplication::sendPostedEvents();
    QVERIFY(m_watcher->errors.isEmpty());
    QVERIFY(m_watcher->media.isEmpty());
}

void TestGstPlaylistFile::specialFilesAreRefusedAtOnce_data()
{
    SpecialFiles::addRows();
}

// As the command line's argument and the play-URI dialog give them: refused
// without waiting on a writer and without reading, and the next file is read
// at once; the renderer then goes (cleanup) without waiting on a reader.
void TestGstPlaylistFile::specialFilesAreRefusedAtOnce()
{
    QFETCH(int, kind);
    const QString path = m_media.path("special.pls");
    QString error;
    QVERIFY2(SpecialFiles::make(SpecialFiles::Kind(kind), path, &error), qPrintable(error));
    // The peak is reset just before the file is given, so that it covers the refusal and not the
    // tests before it.
    QVERIFY(PeakMemory::reset());
    const qint64 before = PeakMemory::currentMegabytes();

    QVERIFY(m_renderer->playUriWithType(QUrl::fromLocalFile(path), "audio/x-scpls"));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->errors.size(), 1, WaitMs);
    // Taken as soon as the error is in, before the playback further down adds memory of its own.
    const qint64 peak = PeakMemory::peakMegabytes();
    QCOMPARE(m_watcher->lastErrorCode(), int(UlvoError::PlaylistFileUnreadable));
    const QString message = m_watcher->errors.first().message();
    QVERIFY2(message.contains(path), qPrintable(message));
    QVERIFY2(message.contains(SpecialFiles::refusalText(SpecialFiles::Kind(kind))),
             qPrintable(message));
    QCOMPARE(m_log->count("not reading " + path), 1);
    QCOMPARE(m_watcher->state(), UlvoRenderer::Stopped);
    // Reading an endless file until some limit would show as growth; less than 64 MB more is taken
    // as not having read it.
    QVERIFY2(peak - before < 64, qPrintable(QStringLiteral("%1 MB more").arg(peak - before)));

    const QString list = writtenFile(m_media, "after.pls", "[playlist]\nFile1=a.ogg\n");
    QVERIFY(m_renderer->playUriWithType(QUrl::fromLocalFile(list), "audio/x-scpls"));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
    QCOMPARE(m_watcher->uris(), QStringList{ m_media.url("a.ogg").toString() });
    QVERIFY(m_renderer->stop());
    // Each row makes its file at this same path, so it has to be gone before the next one.
    QVERIFY(QFile::remove(path));
}

void TestGstPlaylistFile::passwordInTheAddressIsNeverWrittenOut_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("contentType");
    QTest::newRow("playlist file not found") << "/nothing.pls"
                                             << "audio/x-scpls";
    // An empty content type sends the row through playUri(), so the song's own address fails and
    // not a list's.
    QTest::newRow("song not found") << "/nothing.ogg" << QString();
}

// Qt's network stack and GStreamer's HTTP source both name the address whole
// in their error texts; the item's "uri" is shown to the user.
void TestGstPlaylistFile::passwordInTheAddressIsNeverWrittenOut()
{
    QFETCH(QString, path);
    QFETCH(QString, contentType);
    LoopbackHttpServer server;
    QVERIFY(server.start());
    QUrl url = server.url(path);
    url.setUserName("tester");
    url.setPassword("s3cret");

    QVERIFY(contentType.isEmpty() ? m_renderer->playUri(url, 0)
                                  : m_renderer->playUriWithType(url, contentType));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->errors.size(), 1, WaitMs);
    QVERIFY2(!m_watcher->errors.first().message().contains("s3cret"),
             qPrintable(m_watcher->errors.first().message()));
    // Only the password is taken out; the user name stays, so the address can still be recognised.
    QVERIFY2(m_watcher->errors.first().message().contains("tester@127.0.0.1"),
             qPrintable(m_watcher->errors.first().message()));
    if (contentType.isEmpty()) {
        // Set for a song but not for a list, which fails before any item exists.
        QCOMPARE(m_watcher->metadata.value("uri"),
                 QList<QVariant>{ url.toString(QUrl::RemovePassword) });
    }
    // Everything logged during the test is searched, not just the line about the error.
    const QString written = m_log->texts().join('\n');
    QVERIFY2(!written.contains("s3cret"), qPrintable(written));
    // The server was really asked, so the messages checked above come from a failed request.
    QVERIFY(server.requests() > 0);
}

ULVO_TEST_MAIN(TestGstPlaylistFile)
#include "tst_gst_playlist_file.moc"
