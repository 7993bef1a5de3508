/*
 * Runs a separate probe program several times on one store file and compares what it prints, to
 * check that published playlists survive from one process to the next. Nothing but that file,
 * named in ULVO_STORE, carries state between runs. A second test blocks the store's folder and
 * checks that publishing still works and that a warning tells of the loss.
 */
#include "LogCapture.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int Timeout = 120000;

} // namespace

class TestPersistence : public QObject
{
    Q_OBJECT
private slots:
    void publishedPlaylistsComeBackAfterARestart();
    void unusableStoreLeavesPublishingWorking();

private:
    QString probe(const QString& store, const QStringList& args, int* exitCode);
};

QString TestPersistence::probe(const QString& store, const QStringList& args, int* exitCode)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ULVO_STORE"), store);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ULVO_PERSISTENCE_PROBE), args);
    // A probe that overruns its time is killed and then waited for, so that the QProcess is not
    // destroyed while its child still runs. The kill counts as a crash, which makes the exit code
    // -1.
    if (!process.waitForFinished(Timeout)) {
        process.kill();
        process.waitForFinished();
    }
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    // Standard output comes first, so a caller can compare leading lines by number; the error text
    // after the "--" line serves contains() checks and failure messages.
    return QString::fromLocal8Bit(process.readAllStandardOutput()) + QStringLiteral("\n--\n") + err;
}

void TestPersistence::publishedPlaylistsComeBackAfterARestart()
{
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("media.db"));
    int code = 0;
    QString out = probe(store, { "publish" }, &code);
    QVERIFY2(code == 0, qPrintable(out));

    out = probe(store, { "list", "2" }, &code);
    QVERIFY2(code == 0, qPrintable(out));
    const QStringList lines = out.split(QLatin1Char('\n'));
    // Every edit is in the stored order; shuffled is a way of playing, which
    // leaves the order as it was.
    QCOMPARE(lines.value(0), QStringLiteral("playlist road-id Road 3 shuffled repeat 2"));
    QVERIFY2(lines.value(1).startsWith("item 0 Three file:///music/three.ogg "), qPrintable(out));
    QVERIFY(lines.value(2).startsWith("item 1 Two http://127.0.0.1:1/two "));
    QVERIFY(lines.value(3).startsWith("item 2 Zero file:///music/zero song.ogg "));
    QCOMPARE(lines.value(4), QStringLiteral("playlist other-id Other 1 in order repeat 1"));

    // The same items, with the same uuids, at every start.
    QString again = probe(store, { "list", "2" }, &code);
    // Six lines cover a header with three items for road-id and a header with one item for
    // other-id.
    QCOMPARE(again.split(QLatin1Char('\n')).mid(0, 6), lines.mid(0, 6));

    out = probe(store, { "unpublish", "other-id" }, &code);
    QVERIFY2(code == 0, qPrintable(out));
    out = probe(store, { "list", "1" }, &code);
    QVERIFY2(code == 0, qPrintable(out));
    QVERIFY(out.startsWith(QLatin1String("playlist road-id Road 3 shuffled repeat 2\n")));
    QVERIFY(!out.contains(QLatin1String("other-id")));
}

void TestPersistence::unusableStoreLeavesPublishingWorking()
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("data")));
    // An empty file named data now stands where a folder would be needed, so data/media.db cannot
    // be created.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    int code = 0;
    const QString out = probe(dir.filePath(QStringLiteral("data/media.db")), { "init" }, &code);
    QCOMPARE(code, 0);
    QVERIFY2(out.startsWith(QLatin1String("initTracking false publish true")), qPrintable(out));
    QVERIFY2(out.contains(QLatin1String("published playlists will not be kept")), qPrintable(out));
}

ULVO_TEST_MAIN(TestPersistence)
#include "tst_store_persistence.moc"
