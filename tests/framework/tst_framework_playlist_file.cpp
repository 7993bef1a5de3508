/*
 * Checks how playlist files are recognised and read. The parse() tests pass bytes, a base address
 * and a file name directly and compare the outcome, the resolved addresses, and the titles and
 * lengths of PLS, M3U, XSPF, ASX and WPL content. The read() test works with real paths: special
 * files and one a byte too large must be refused, which it checks by the outcome, the log and the
 * peak memory.
 */
#include "LogCapture.h"
#include "SpecialFiles.h"
#include "TestEnvironment.h"

#include "UlvoPlaylistFile_p.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Lets the enum be stored in a QVariant, as a QtTest data column requires; the macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(UlvoPlaylistFile::Outcome)

namespace {

const QString Base = QStringLiteral("file:///music/lists/");

QByteArray utf16(const QByteArray& utf8)
{
    // Little-endian with its byte-order mark, as Windows' Notepad saves "Unicode".
    const QString text = QString::fromUtf8(utf8);
    QByteArray bytes("\xFF\xFE");
    // Writes each 16-bit unit with its low byte first: U+00C4 becomes C4 00. Characters beyond 16
    // bits are already two units in a QString and need no special case.
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

// Shared by the parse rows and by titlesAndDurations(). XSPF gives durations in milliseconds, so
// 61400 is expected as 61 seconds.
const QByteArray Xspf = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                        "<playlist version=\"1\" xmlns=\"http://xspf.org/ns/0/\">"
                        "<title>Trip</title><trackList>"
                        "<track><location>a%20b.ogg</location><title>A</title>"
                        "<duration>61400</duration></track>"
                        "<track><location>http://127.0.0.1/c.ogg</location></track>"
                        "</trackList></playlist>\n";

} // namespace

// Playlist files as people write them, read as the indexer and the renderer
// both read them; and files that are no playlists at all, read by name.
class TestPlaylistFile : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void titlesAndDurations();
    void entriesBeyondTheCapAreLeftOut();
    void onlyRegularFilesWithinTheCapAreRead_data();
    void onlyRegularFilesWithinTheCapAreRead();
};

void TestPlaylistFile::parse_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("base");
    QTest::addColumn<UlvoPlaylistFile::Outcome>("outcome");
    QTest::addColumn<QStringList>("uris");

    // The base comes last so that most rows can leave it out; the columns are still filled in the
    // order they were added.
    const auto row = [](const char* title, const QByteArray& content, const QString& name,
                        UlvoPlaylistFile::Outcome outcome, const QStringList& uris,
                        const QString& base = Base) {
        QTest::newRow(title) << content << name << base << outcome << uris;
    };
    using F = UlvoPlaylistFile;
    // The lines name entries 3, 1 and 2; the result follows the numbers and not the lines.
    row("pls: in the order of N, any case, CRLF, blanks around keys",
        "\n[Playlist]\r\n  file3=/c.ogg\r\nFILE1=/a.ogg\r\nTitle1=A\r\nfile2 = b.ogg\r\n", "x.pls",
        F::Read, { "file:///a.ogg", Base + "b.ogg", "file:///c.ogg" });
    // The declared count creates no entries. File0 comes before File1, and the second File1,
    // spelled differently, is dropped.
    row("pls: File0, a billion declared, the first of two File1",
        "[playlist]\nNumberOfEntries=999999999\nFile1=/b.ogg\nFile0=/a.ogg\nfile1=/x.ogg\n",
        "x.pls", F::Read, { "file:///a.ogg", "file:///b.ogg" });
    // No number, a letter for a number, stray bytes after the number, a comment and a section
    // header: only File3 is left as an entry.
    row("pls: keys the format does not know are passed over",
        "[playlist]\nFile=/x\nFileA=/y\nFile1\xff\xff=z\n#File2=/w\n[File4=x]\nFile3=/a.ogg\n",
        "x.pls", F::Read, { "file:///a.ogg" });
    row("pls: UTF-8 byte-order mark", "\xEF\xBB\xBF[playlist]\nFile1=a.ogg\n", "x.pls", F::Read,
        { Base + "a.ogg" });
    row("pls: UTF-16 with its byte-order mark", utf16("[playlist]\r\nFile1=\xc3\x84.ogg\r\n"),
        "x.pls", F::Read, { Base + "%C3%84.ogg" });
    row("m3u: byte-order mark before the header", "\xEF\xBB\xBF#EXTM3U\n#EXTINF:12,Song A\na.ogg\n",
        "x.m3u", F::Read, { Base + "a.ogg" });
    // Backslashes become slashes, "C:" is a drive and not a URL scheme, and two leading
    // backslashes turn the server's name into the host of a file address.
    row("m3u: Windows paths",
        "#EXTM3U\r\nC:\\Windows\\Path\\song.mp3\r\nMusic\\b.ogg\r\n"
        "..\\c.ogg\r\n\\\\server\\share\\d.ogg\r\nD:/e.ogg\r\n",
        "x.m3u", F::Read,
        { "file:///C:/Windows/Path/song.mp3", Base + "Music/b.ogg", "file:///music/c.ogg",
          "file://server/share/d.ogg", "file:///D:/e.ogg" });
    row("m3u: no header, named .m3u8", "a.ogg\n/abs/b.ogg\nhttp://127.0.0.1/c.ogg\n", "x.m3u8",
        F::Read, { Base + "a.ogg", "file:///abs/b.ogg", "http://127.0.0.1/c.ogg" });
    // Relative names are resolved against the web address, but an absolute path becomes a local
    // file and not a path on the server.
    row("m3u: against a network base; a bare path stays local",
        "#EXTM3U\na b.ogg\n/etc/hostname\nsub/c%20d.ogg\nfile:///etc/passwd\n", "x.m3u", F::Read,
        { "http://127.0.0.1/music/a%20b.ogg", "file:///etc/hostname",
          "http://127.0.0.1/music/sub/c%20d.ogg", "file:///etc/passwd" },
        "http://127.0.0.1/music/");
    // The "#" inside a line starts no comment, "Artist:" is no scheme, and a "%" without hex
    // digits after it is escaped as %25. In the row above, "%20" is already an escape and stays as
    // it is.
    row("m3u: names with '#', ':' and '%' are names", "#EXTM3U\nArtist: #1 100%.ogg\n", "x.m3u",
        F::Read, { Base + "Artist:%20%231%20100%25.ogg" });
    // The byte E9 followed by "." is not valid UTF-8, so the line is read as Windows-1252, where
    // it is "é", and comes out as %C3%A9.
    row("m3u: Windows-1252 bytes", "#EXTM3U\ncaf\xe9.ogg\n", "x.m3u", F::Read,
        { Base + "caf%C3%A9.ogg" });
    row("xspf: byte-order mark", "\xEF\xBB\xBF" + Xspf, "x.xspf", F::Read,
        { Base + "a%20b.ogg", "http://127.0.0.1/c.ogg" });
    // The XML declaration is changed to agree with the bytes. The name has no suffix, so the
    // content alone must identify the format.
    row("xspf: UTF-16", utf16(QByteArray(Xspf).replace("UTF-8", "UTF-16")), "x", F::Read,
        { Base + "a%20b.ogg", "http://127.0.0.1/c.ogg" });
    // The two REF elements lie in one ENTRY and count as one entry, of which the first address is
    // taken.
    row("asx in capitals",
        "<ASX version=\"3.0\"><ENTRY><TITLE>T</TITLE><REF HREF=\"http://127.0.0.1/a.mp3\"/>"
        "<REF HREF=\"http://127.0.0.1/b.mp3\"/></ENTRY></ASX>",
        "x.asx", F::Read, { "http://127.0.0.1/a.mp3" });
    row("wpl: Windows paths",
        "<?wpl version=\"1.0\"?><smil><head><title>W</title></head><body>"
        "<seq><media src=\"..\\music\\a.mp3\"/></seq></body></smil>",
        "x.wpl", F::Read, { "file:///music/music/a.mp3" });
    // A file without entries is still read successfully; it is not treated as a foreign or broken
    // file.
    row("empty file", "", "x.pls", F::Read, {});
    row("blank lines only", "\n \r\n\t\n", "x.m3u", F::Read, {});
    row("pls of no entries", "[playlist]\nNumberOfEntries=0\n", "x.pls", F::Read, {});
    row("text named .pls", "Just some words.\n", "x.pls", F::NotAPlaylist, {});
    // The same kind of line was accepted above under the name x.m3u8: without a header, only the
    // name can make it an M3U.
    row("lines without a header or an M3U name", "a.ogg\n", "x", F::NotAPlaylist, {});
    // The length is given because the content has a zero byte, at which a plain C string would
    // end: 5 letters and signs plus 4 more bytes make 9.
    row("binary named .m3u", QByteArray("a.ogg\0\x01\x02\n", 9), "x.m3u", F::NotAPlaylist, {});
    row("a web page", "<!DOCTYPE html><html><body>x</body></html>", "x.pls", F::NotAPlaylist, {});
    // The root element shows that a playlist was meant, so broken XML counts as malformed and not
    // as something else.
    row("broken xspf", "<playlist><trackList><track><location>a</trackList>", "x.xspf",
        F::Malformed, {});
}

void TestPlaylistFile::parse()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, name);
    QFETCH(QString, base);
    QFETCH(UlvoPlaylistFile::Outcome, outcome);
    QFETCH(QStringList, uris);
    const UlvoPlaylistFile::Result result = UlvoPlaylistFile::parse(content, QUrl(base), name);
    QCOMPARE(result.outcome, outcome);
    QStringList read;
    // Fully encoded, so that the escapes the rows spell out, such as %20 and %23, can be compared
    // as text.
    for (const UlvoPlaylistFile::Entry& entry : result.entries)
        read << entry.uri.toString(QUrl::FullyEncoded);
    QCOMPARE(read, uris);
    // In these rows a problem text is present exactly when the content is malformed.
    QCOMPARE(result.problem.isEmpty(), outcome != UlvoPlaylistFile::Malformed);
}

void TestPlaylistFile::titlesAndDurations()
{
    const QUrl base(Base);
    // The same title, entry and length in three formats. The quoted comma in the M3U line must not
    // start the title, which is "A" and not the rest of the attribute.
    const QList<QPair<QByteArray, QString>> files = {
        { "[playlist]\nX-GNOME-Title=Trip\nFile1=a.ogg\nTitle1=A\nLength1=61\n", "x.pls" },
        { "#EXTM3U\n#PLAYLIST:Trip\n#EXTINF:61 tvg-name=\"x, y\",A\na.ogg\n", "x.m3u" },
        { Xspf, "x.xspf" },
    };
    for (const auto& file : files) {
        const UlvoPlaylistFile::Result result = UlvoPlaylistFile::parse(file.first, base,
                                                                        file.second);
        QCOMPARE(result.title, QStringLiteral("Trip"));
        QVERIFY(!result.entries.isEmpty());
        QCOMPARE(result.entries.first().title, QStringLiteral("A"));
        QCOMPARE(result.entries.first().seconds, 61);
    }
}

void TestPlaylistFile::entriesBeyondTheCapAreLeftOut()
{
    QByteArray lines = "#EXTM3U\n";
    // The "<=" gives one entry more than the maximum. The file still counts as read, cut to the
    // cap, and the problem text states the number.
    for (int i = 0; i <= UlvoPlaylistFile::MaximumEntries; ++i)
        lines += "a\n";
    const UlvoPlaylistFile::Result result = UlvoPlaylistFile::parse(lines, QUrl(Base), "x.m3u");
    QCOMPARE(result.outcome, UlvoPlaylistFile::Read);
    QCOMPARE(result.entries.size(), UlvoPlaylistFile::MaximumEntries);
    QVERIFY2(result.problem.contains(QString::number(UlvoPlaylistFile::MaximumEntries)),
             qPrintable(result.problem));
}

void TestPlaylistFile::onlyRegularFilesWithinTheCapAreRead_data()
{
    // Adds the "kind" column as well as its rows, so it has to run before the row below is added.
    SpecialFiles::addRows(); // and -1 for a file one byte too large
    QTest::newRow("one byte over 4 MB") << -1;
}

// Read by name, as the indexer reads what it finds and the renderer what it
// is given: refused without blocking and without reading, with a log line.
void TestPlaylistFile::onlyRegularFilesWithinTheCapAreRead()
{
    QFETCH(int, kind);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.m3u"));
    QString error;
    // The text expected for the oversized file; the special files replace it with their own.
    QString why = QStringLiteral("%1 bytes, more than the 4 MB")
                      .arg(UlvoPlaylistFile::MaximumSize + 1);
    if (kind >= 0) {
        QVERIFY2(SpecialFiles::make(SpecialFiles::Kind(kind), path, &error), qPrintable(error));
        why = SpecialFiles::refusalText(SpecialFiles::Kind(kind));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The header plus a full cap of "#" is 8 bytes too long and is cut to exactly the maximum,
        // all of it header and one comment line. The byte appended further down takes it over the
        // cap.
        QByteArray content = "#EXTM3U\n" + QByteArray(int(UlvoPlaylistFile::MaximumSize), '#');
        file.write(content.left(int(UlvoPlaylistFile::MaximumSize)));
        file.close();
        // Exactly the cap is read.
        QCOMPARE(UlvoPlaylistFile::read(path).outcome, UlvoPlaylistFile::Read);
        QVERIFY(file.open(QIODevice::Append));
        file.write("\n");
    }
    // Opened only after the file of permitted size was read, so that the log holds just the
    // refusal being tested.
    LogCapture log;
    // The peak is reset after the file was prepared; otherwise the memory used for its content
    // would count against read().
    QVERIFY(PeakMemory::reset());
    const qint64 before = PeakMemory::currentMegabytes();
    const UlvoPlaylistFile::Result result = UlvoPlaylistFile::read(path);
    const qint64 peak = PeakMemory::peakMegabytes();
    QCOMPARE(result.outcome, UlvoPlaylistFile::Unreadable);
    QVERIFY2(result.problem.contains(why), qPrintable(result.problem));
    QCOMPARE(log.count(QStringLiteral("not reading ") + path), 1);
    // The bound lies well above the 4 MB cap, so ordinary variation passes while reading without
    // end from a special file would be noticed.
    QVERIFY2(peak - before < 32, qPrintable(QStringLiteral("%1 MB more").arg(peak - before)));
}

ULVO_TEST_MAIN(TestPlaylistFile)
#include "tst_framework_playlist_file.moc"
