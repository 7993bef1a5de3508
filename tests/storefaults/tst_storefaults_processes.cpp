// Other processes on the store while a program (the client probe, which
// keeps playlists and runs queries as the GUI does) has it open: the indexer
// counting and adding files between two edits, a second instance of the
// program, the sqlite3 shell holding the write lock past the busy timeout,
// and fifty edits with the indexer running beside them in a loop. Each ends
// with the program killed (SIGKILL) or ended, the store whole ("ok" from
// SQLite's integrity check) and every playlist it published there, as it
// was last changed.

#include "PlaylistMaker.h"
#include "StoreClient.h"
#include "StoreSnapshot.h"

#include "MediaFixtures.h"
#include "TestEnvironment.h"

#include "UlvoMediaStore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <random>

#include <sqlite3.h>

namespace {

// Only a hang reaches these.
constexpr int StoredMs = 30000;
constexpr int ToolMs = 120000;
constexpr int Songs = 12;

const QString Client = QStringLiteral(ULVO_CLIENT_PROBE);
const QString IndexTool = QStringLiteral(ULVO_INDEX_TOOL);

enum Ending { Killed, Exited };

// Runs ulvo-index to its end; its exit code, or -1 when it did not end.
int runIndexer(const QStringList& args, QString* output = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(IndexTool, args);
    if (!process.waitForFinished(ToolMs)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString countOf(const QString& store)
{
    QString output;
    const int code = runIndexer({ QStringLiteral("--store"), store, QStringLiteral("--count") },
                                &output);
    return code == 0 ? output.trimmed() : QStringLiteral("failed (%1): %2").arg(code).arg(output);
}

// What other processes see of the store's published playlists now.
QString observedText(const QString& store)
{
    QString error;
    const QStringList lines = StoreSnapshot::observed(store, &error);
    return error.isEmpty() ? lines.join(QLatin1Char('\n')) : error;
}

// Another connection holds the store's write lock: this one can't take it
// without waiting. It looks and lets go, and leaves the store as it was.
bool writeLockHeldElsewhere(const QString& store)
{
    UlvoMediaStore peek;
    if (!peek.open(store))
        return false;
    sqlite3_busy_timeout(peek.database().handle(), 0);
    const bool held = !peek.database().exec("BEGIN IMMEDIATE");
    if (!held)
        peek.database().exec("ROLLBACK");
    peek.database().abandon();
    return held;
}

// What a test expects in the store: the items of every playlist published,
// as last changed, by id.
using Published = QMap<QString, QStringList>;

// In the snapshot's form and order.
QString expectedText(const Published& published)
{
    QStringList lines;
    for (auto it = published.cbegin(); it != published.cend(); ++it)
        lines << PlaylistMaker::line(it.key(), QStringLiteral("Name") + it.key(), it.value());
    std::sort(lines.begin(), lines.end());
    return lines.join(QLatin1Char('\n'));
}

// The program publishes a playlist, or appends to one; `published` follows.
bool publish(StoreClient& program, Published* published, const QString& id,
             const QStringList& titles)
{
    (*published)[id] = titles;
    return program.publish(id, titles);
}

bool append(StoreClient& program, Published* published, const QString& id,
            const QStringList& titles)
{
    (*published)[id] += titles;
    return program.append(id, titles);
}

} // namespace

Q_DECLARE_METATYPE(Ending)

class TestStoreFaultsProcesses : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void indexerBetweenEdits_data();
    void indexerBetweenEdits();
    void secondInstanceOnTheSameStore();
    void writeLockHeldPastTheBusyTimeout();
    void editsBesideAnIndexerLoop();

private:
    QString newStore();
    // What other processes see of the store's playlists, once that is
    // exactly `published` (or the wait ends).
    QString observedOnceStored(const QString& store, const Published& published);
    // The store is whole and holds exactly these playlists.
    void verifyStore(const QString& store, const Published& published);

    QTemporaryDir m_dir;
    QString m_library;
    int m_stores = 0;
};

void TestStoreFaultsProcesses::initTestCase()
{
    QString why;
    QVERIFY2(MediaFixtures::available(&why), qPrintable(why));
    m_library = m_dir.filePath(QStringLiteral("library"));
    MediaFixtures media(m_library);
    MediaFixtures::Tags tags;
    tags.title = QStringLiteral("Tone");
    tags.artist = QStringLiteral("Band");
    QVERIFY2(media.audio(QStringLiteral("song 0.ogg"), tags), qPrintable(media.lastError()));
    for (int n = 1; n < Songs; ++n)
        QVERIFY(QFile::copy(media.path(QStringLiteral("song 0.ogg")),
                            media.path(QStringLiteral("song %1.ogg").arg(n))));
}

QString TestStoreFaultsProcesses::newStore()
{
    return m_dir.filePath(QStringLiteral("store%1/media.db").arg(++m_stores));
}

QString TestStoreFaultsProcesses::observedOnceStored(const QString& store,
                                                     const Published& published)
{
    const QString expected = expectedText(published);
    QElapsedTimer clock;
    clock.start();
    QString observed = observedText(store);
    while (observed != expected && !clock.hasExpired(StoredMs)) {
        QTest::qWait(20);
        observed = observedText(store);
    }
    return observed;
}

void TestStoreFaultsProcesses::verifyStore(const QString& store, const Published& published)
{
    QCOMPARE(StoreSnapshot::integrity(store), QStringLiteral("ok"));
    QString error;
    QCOMPARE(StoreSnapshot::published(store, &error).join(QLatin1Char('\n')),
             expectedText(published));
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestStoreFaultsProcesses::indexerBetweenEdits_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::newRow("program killed") << Killed;
    QTest::newRow("program ended with Exit") << Exited;
}

// The indexer opens and closes the store between the program's edits; its
// close must leave the program's journal alone, and its new songs reach the
// program's queries.
void TestStoreFaultsProcesses::indexerBetweenEdits()
{
    QFETCH(Ending, ending);
    const QString store = newStore();
    StoreClient program(Client, store);
    QVERIFY2(program.start(), qPrintable(program.log()));
    Published published;

    QVERIFY(publish(program, &published, "P1", { "a" }));
    QCOMPARE(observedOnceStored(store, published), expectedText(published));
    QCOMPARE(countOf(store), QStringLiteral("0"));

    QVERIFY(publish(program, &published, "P2", { "b" }));
    QCOMPARE(observedOnceStored(store, published), expectedText(published));
    QString output;
    QCOMPARE(runIndexer({ "--store", store, m_library }, &output), 0);
    QVERIFY2(output.contains(QStringLiteral("%1 added").arg(Songs)), qPrintable(output));
    QCOMPARE(program.songs(), Songs);

    QVERIFY(publish(program, &published, "P3", { "c" }));
    QVERIFY(append(program, &published, "P1", { "d" }));
    QCOMPARE(observedOnceStored(store, published), expectedText(published));

    if (ending == Killed)
        program.kill();
    else
        QVERIFY2(program.exit(), qPrintable(program.log()));
    verifyStore(store, published);
    QCOMPARE(countOf(store), QString::number(Songs));
}

// Two programs on one store, each with its own playlists; one ends while the
// other goes on editing.
void TestStoreFaultsProcesses::secondInstanceOnTheSameStore()
{
    const QString store = newStore();
    StoreClient first(Client, store);
    StoreClient second(Client, store);
    QVERIFY2(first.start(), qPrintable(first.log()));
    QVERIFY2(second.start(), qPrintable(second.log()));
    Published published;

    QVERIFY(publish(first, &published, "A1", { "a" }));
    QVERIFY(publish(second, &published, "B1", { "b" }));
    QCOMPARE(observedOnceStored(store, published), expectedText(published));

    QVERIFY2(second.exit(), qPrintable(second.log()));
    QVERIFY(publish(first, &published, "A2", { "c" }));
    QVERIFY(append(first, &published, "A1", { "d" }));
    QCOMPARE(observedOnceStored(store, published), expectedText(published));
    QCOMPARE(first.songs(), 0);

    first.kill();
    verifyStore(store, published);
    // The next start brings all three back.
    StoreClient next(Client, store);
    QVERIFY2(next.start(3), qPrintable(next.log()));
    next.kill();
}

// The sqlite3 shell holds the write lock longer than the program waits for
// it: the change fails with a warning naming the store, and lands with the
// next change once the shell has committed and quit.
void TestStoreFaultsProcesses::writeLockHeldPastTheBusyTimeout()
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    QVERIFY2(!shell.isEmpty(), "the sqlite3 shell is missing (scripts/deps.sh installs it)");
    const QString store = newStore();
    StoreClient program(Client, store);
    QVERIFY2(program.start(), qPrintable(program.log()));
    Published published;
    QVERIFY(publish(program, &published, "P1", { "a" }));
    QCOMPARE(observedOnceStored(store, published), expectedText(published));

    QProcess sqlite;
    sqlite.start(shell, { "-batch", "-init", "/dev/null", store });
    sqlite.write("BEGIN IMMEDIATE;\n");
    QTRY_VERIFY_WITH_TIMEOUT(writeLockHeldElsewhere(store), ToolMs);

    QVERIFY(append(program, &published, "P1", { "b" }));
    QVERIFY2(program.waitForLog(QStringLiteral("database is locked")), qPrintable(program.log()));
    const QString log = program.log();
    const int locked = log.indexOf(QLatin1String("database is locked"));
    const int start = log.lastIndexOf(QLatin1Char('\n'), locked) + 1;
    const QString warning = log.mid(start, log.indexOf(QLatin1Char('\n'), locked) - start);
    QVERIFY2(warning.contains(store) && warning.contains(QLatin1String("P1")), qPrintable(warning));

    sqlite.write("COMMIT;\n.quit\n");
    QVERIFY(sqlite.waitForFinished(ToolMs));
    QCOMPARE(sqlite.exitCode(), 0);
    QVERIFY(publish(program, &published, "P2", { "c" }));
    QCOMPARE(observedOnceStored(store, published), expectedText(published));

    program.kill();
    verifyStore(store, published);
}

// The indexer runs again and again (counting, and indexing a library that
// changes each time) while the program makes fifty edits, each seen in the
// store before the next.
void TestStoreFaultsProcesses::editsBesideAnIndexerLoop()
{
    constexpr int Rounds = 50;
    const QString store = newStore();
    const QString library = m_dir.filePath(QStringLiteral("changing"));
    QVERIFY(QDir().mkpath(library));
    QVERIFY(QFile::copy(m_library + QStringLiteral("/song 0.ogg"), library + "/one.ogg"));

    int runs = 0;
    bool stopping = false;
    QStringList failures;
    QProcess indexer;
    QTimer again;
    again.setSingleShot(true);
    connect(&again, &QTimer::timeout, this, [&] {
        if (stopping)
            return;
        // Every other run indexes the library with one file renamed, so it
        // adds a song and drops one.
        const bool count = runs % 2 == 0;
        if (!count) {
            const QString from = library + (runs % 4 == 1 ? "/one.ogg" : "/two.ogg");
            const QString to = library + (runs % 4 == 1 ? "/two.ogg" : "/one.ogg");
            QFile::rename(from, to);
        }
        indexer.start(IndexTool,
                      count ? QStringList({ "--store", store, "--count" })
                            : QStringList({ "--store", store, library }));
    });
    connect(&indexer, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &again,
            [&](int code, QProcess::ExitStatus status) {
                if (code != 0 || status != QProcess::NormalExit)
                    failures << QString::fromLocal8Bit(indexer.readAll());
                ++runs;
                again.start(0);
            });
    indexer.setProcessChannelMode(QProcess::MergedChannels);
    const auto stopIndexer = [&] {
        stopping = true;
        if (indexer.state() != QProcess::NotRunning && !indexer.waitForFinished(ToolMs))
            indexer.kill();
    };
    const auto stopAtAnyEnd = qScopeGuard(stopIndexer);

    StoreClient program(Client, store);
    QVERIFY2(program.start(), qPrintable(program.log()));
    again.start(0);
    std::mt19937 random(20270105);
    Published published;
    for (int round = 0; round < Rounds; ++round) {
        const int runsBefore = runs;
        const QString title = QStringLiteral("t%1").arg(round);
        if (published.size() < 2 || random() % 3 == 0) {
            QVERIFY(publish(program, &published, QStringLiteral("P%1").arg(round), { title }));
        } else {
            const QString id = published.keys().at(int(random() % quint32(published.size())));
            QVERIFY(append(program, &published, id, { title }));
        }
        QCOMPARE(observedOnceStored(store, published), expectedText(published));
        // The indexer has had its turn beside this edit.
        QTRY_VERIFY_WITH_TIMEOUT(runs > runsBefore, ToolMs);
    }
    program.kill();
    stopIndexer();
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join('\n')));
    qInfo("%d indexer runs beside %d edits", runs, Rounds);
    verifyStore(store, published);
    QCOMPARE(countOf(store), QStringLiteral("1"));
}

ULVO_TEST_MAIN(TestStoreFaultsProcesses)
#include "tst_storefaults_processes.moc"
