// A writer of published playlists killed (SIGKILL) at random moments, many
// times in a row over one store: after every kill each playlist is exactly
// as it was before or after its last change, never half-written, and the
// next start goes on from there. The seed is printed; ULVO_KILL_SEED
// repeats a run.

#include "StoreSnapshot.h"

#include "TestEnvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <random>

namespace {

constexpr int Rounds = 50;
constexpr int StepTimeout = 60000;
// Fixed, so a plain run repeats the same random choices; the exact moment of a kill still varies
// with the machine's timing.
constexpr quint32 DefaultSeed = 20261218;

// What the child's lines say about the store: the state of every change it
// saw committed, and the one change (if any) still outstanding at the kill.
struct Expectation
{
    QMap<QString, QString> committed;
    // The last change printed, kept even once it is committed, so pendingId and pendingLine count
    // only while hasPending is true.
    QString pendingId;
    QString pendingLine;
    bool hasPending = false;
    int changes = 0;
};

// Keys each snapshot line by the text before its first '|', the playlist's id.
QMap<QString, QString> byId(const QStringList& lines)
{
    QMap<QString, QString> map;
    for (const QString& line : lines)
        map.insert(line.section(QLatin1Char('|'), 0, 0), line);
    return map;
}

// Replays the child's output over the state the round began with. After "change p0-1 A",
// "committed", "change p0-1 -", the committed state holds p0-1 as A and the removal is pending.
Expectation expect(const QMap<QString, QString>& start, const QStringList& output)
{
    Expectation e;
    e.committed = start;
    QMap<QString, QString> pending;
    for (const QString& line : output) {
        if (line.startsWith(QLatin1String("change "))) {
            const QString id = line.section(QLatin1Char(' '), 1, 1);
            // Runs to the end of the line, because a snapshot line has spaces of its own between
            // title and uri.
            const QString state = line.section(QLatin1Char(' '), 2);
            pending.insert(id, state);
            e.pendingId = id;
            e.pendingLine = state;
            ++e.changes;
        } else if (line == QLatin1String("committed")) {
            for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
                if (it.value() == QLatin1String("-"))
                    e.committed.remove(it.key());
                else
                    e.committed.insert(it.key(), it.value());
            }
            pending.clear();
        }
    }
    // Whatever is left was announced but not confirmed, so the store may rightly hold it or not.
    e.hasPending = !pending.isEmpty();
    return e;
}

// Takes the state by value, so the caller's committed map stays as it is for the other comparison.
// Call it only with a pending change.
QMap<QString, QString> applied(QMap<QString, QString> state, const Expectation& e)
{
    if (e.pendingLine == QLatin1String("-"))
        state.remove(e.pendingId);
    else
        state.insert(e.pendingId, e.pendingLine);
    return state;
}

QString describe(const QMap<QString, QString>& state)
{
    return QStringList(state.values()).join(QLatin1Char('\n'));
}

} // namespace

class TestStoreFaultsKill : public QObject
{
    Q_OBJECT
private slots:
    void playlistsSurviveKillsWhole();

private:
    bool waitForLines(QProcess& process, QStringList* lines, int count, const QString& text);
};

// Reads the child's whole lines until `count` of them equal `text` (or it ends).
bool TestStoreFaultsKill::waitForLines(QProcess& process, QStringList* lines, int count,
                                       const QString& text)
{
    QElapsedTimer clock;
    clock.start();
    while (lines->count(text) < count) {
        // Takes every whole line that has arrived, even past the one waited for; expect() needs
        // them all, in order. chopped(1) drops the newline.
        while (process.canReadLine())
            lines->append(QString::fromUtf8(process.readLine()).chopped(1));
        // Looked at before the process state, so lines from a child that has already ended still
        // count.
        if (lines->count(text) >= count)
            return true;
        if (process.state() == QProcess::NotRunning || clock.hasExpired(StepTimeout))
            return false;
        process.waitForReadyRead(100);
    }
    return true;
}

void TestStoreFaultsKill::playlistsSurviveKillsWhole()
{
    const QByteArray chosen = qgetenv("ULVO_KILL_SEED");
    const quint32 seed = chosen.isEmpty() ? DefaultSeed : chosen.toUInt();
    qInfo("kill test seed %u (set ULVO_KILL_SEED to repeat)", seed);
    std::mt19937 random(seed);

    // Lives outside the loop: all rounds work on one store, each starting from what the last kill
    // left.
    QTemporaryDir dir;
    const QString store = dir.filePath(QStringLiteral("media.db"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ULVO_STORE"), store);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QMap<QString, QString> known;
    int pendingAtKill = 0;
    int changes = 0;
    for (int round = 0; round < Rounds; ++round) {
        QProcess child;
        child.setProcessEnvironment(env);
        // Standard error goes straight to the test's own, so only protocol lines reach the
        // parsing.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The child mixes the round into its seed, so each round makes other edits while a given
        // seed still repeats them.
        child.start(QStringLiteral(ULVO_KILL_PROBE),
                    { QString::number(seed), QString::number(round) });
        QStringList lines;
        // "ready" comes once all stored playlists are back, so from the second round on this also
        // shows that the store opens after a kill.
        QVERIFY2(waitForLines(child, &lines, 1, QStringLiteral("ready")),
                 qPrintable(QStringLiteral("round %1: no start").arg(round)));
        // A random moment: after some committed changes, then a little more.
        const int commits = int(random() % 12);
        QVERIFY2(waitForLines(child, &lines, commits, QStringLiteral("committed")),
                 qPrintable(QStringLiteral("round %1: the child stalled:\n%2")
                                .arg(round)
                                .arg(lines.join('\n'))));
        // Up to 3999 microseconds, so the kill can fall before, during or after the write of the
        // next change.
        QThread::usleep(random() % 4000);
        child.kill();
        QVERIFY(child.waitForFinished(StepTimeout));
        // Lines still in the pipe matter: a change among them may have reached the store. A line
        // cut short by the kill is left out, which is right, as the child flushes the whole line
        // before the write can begin.
        while (child.canReadLine())
            lines.append(QString::fromUtf8(child.readLine()).chopped(1));

        const Expectation e = expect(known, lines);
        QString error;
        const QMap<QString, QString> stored = byId(StoreSnapshot::published(store, &error));
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const bool before = stored == e.committed;
        // The pending change must be there whole; a state that matches neither map, such as half
        // of an edit, fails the round.
        const bool after = e.hasPending && stored == applied(e.committed, e);
        QVERIFY2(before || after,
                 qPrintable(QStringLiteral("round %1 (seed %2): stored\n%3\nexpected\n%4\n"
                                           "or with the last change\n%5")
                                .arg(round)
                                .arg(seed)
                                .arg(describe(stored), describe(e.committed),
                                     e.hasPending ? describe(applied(e.committed, e))
                                                  : QStringLiteral("(none outstanding)"))));
        // A change without effect, such as sorting a sorted playlist, matches both states and is
        // not counted as unwritten.
        pendingAtKill += e.hasPending && !after ? 1 : 0;
        changes += e.changes;
        // Either outcome is accepted, so the next round builds on what the store really holds, not
        // on what was expected.
        known = stored;
    }
    qInfo("%d changes over %d kills; %d kills left the last change unwritten", changes, Rounds,
          pendingAtKill);
}

ULVO_TEST_MAIN(TestStoreFaultsKill)
#include "tst_storefaults_kill.moc"
