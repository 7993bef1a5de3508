/*
 * Feeds small playlist files, held in memory, to the check that decides whether a file may go to
 * the playlist parser, and compares the verdict with the one expected in each row.
 */
#include "TestEnvironment.h"

#include "UlvoPlaylistFileCheck.h"

#include <QBuffer>
#include <QtTest>

class TestPlaylistFileCheck : public QObject
{
    Q_OBJECT
private slots:
    void safeToParse_data();
    void safeToParse();
};

// Rows expecting true come first, then the refused keys, then one more accepted file. That last
// one passes its length, 11 + 13 + 1 + 13 = 38 bytes, because a plain C string would end at the
// NUL and lose the bad key behind it.
void TestPlaylistFileCheck::safeToParse_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("safe");
    QTest::newRow("entries 1 and 2")
        << QByteArray("[playlist]\nNumberOfEntries=2\nFile1=/a.ogg\nFile2=/b.ogg\n") << true;
    QTest::newRow("gaps, any case, CRLF, blanks before the key")
        << QByteArray("\n[Playlist]\r\n  file3=/a.ogg\r\nFILE1=/b.ogg\r\nTitle1=B\r\n") << true;
    // The count is not what the parser walks by.
    QTest::newRow("a billion declared, one listed")
        << QByteArray("[playlist]\nNumberOfEntries=999999999\nFile1=/a.ogg\n") << true;
    QTest::newRow("not a PLS file") << QByteArray("#EXTM3U\nfile:///a.ogg?x=1\n") << true;
    // Either File0 here would be refused as a key of its own, as the "File0" row shows.
    QTest::newRow("comments and sections skipped")
        << QByteArray("[playlist]\n#File0=x\n[File0=x]\nFile1=/a.ogg\n") << true;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("File0") << QByteArray("[playlist]\nFile0=http://127.0.0.1/a.mp3\n") << false;
    QTest::newRow("key with a blank before '='")
        << QByteArray("[playlist]\nFile1 =/a.ogg\n") << false;
    // The keys differ only in case, yet count as the same entry.
    QTest::newRow("same entry twice")
        << QByteArray("[playlist]\nFile1=/a.ogg\nfile1=/b.ogg\n") << false;
    QTest::newRow("leading zero") << QByteArray("[playlist]\nFile01=/a.ogg\n") << false;
    QTest::newRow("bare key") << QByteArray("[playlist]\nFile=/a.ogg\n") << false;
    QTest::newRow("index beyond the file")
        << QByteArray("[playlist]\nFile999999999=/a.ogg\n") << false;
    QTest::newRow("bytes after the key") << QByteArray("[playlist]\nFile1\xff\xff=x\n") << false;
    // The parser stops reading at a NUL byte.
    QTest::newRow("bad key after NUL")
        << QByteArray("[playlist]\nFile1=/a.ogg\n\0File0=/b.ogg\n", 38) << true;
}

void TestPlaylistFileCheck::safeToParse()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, safe);
    // The buffer reads the fetched array in place, so the array has to outlive it.
    QBuffer buffer(&content);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    QCOMPARE(UlvoPlaylistFileCheck::safeToParse(&buffer), safe);
}

ULVO_TEST_MAIN(TestPlaylistFileCheck)
#include "tst_playlistfilecheck.moc"
