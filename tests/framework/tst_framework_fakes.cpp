/*
 * Checks the helpers that other suites build on: the fake renderer, source and playlist, the log
 * capture and the guard against connect warnings. The fakes record calls as texts in calls() and
 * answer requests later, through slots named by strings, which Answers collects in its list. The
 * log capture is tested here by stacking message handlers. The guard makes a test fail on purpose,
 * so it runs in a separate probe program whose exit code and output are examined.
 */
#include "FakePlaylist.h"
#include "FakeRenderer.h"
#include "FakeSource.h"
#include "LogCapture.h"
#include "TestEnvironment.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Slots with the signatures the GUI's controllers give the fakes.
class Answers : public QObject
{
    Q_OBJECT
public:
    // Holds the answers in order of arrival; one list for the different slots lets a test check
    // their order as well.
    QStringList got;

public slots:
    void rendererStatusChanged(const QString& playlistId, uint index, int state,
                               const QString& objectId)
    {
        got << QStringLiteral("status %1 %2 %3 %4")
                   .arg(playlistId)
                   .arg(index)
                   .arg(state)
                   .arg(objectId);
    }
    void rendererMediaPositionChanged(uint position)
    {
        got << QStringLiteral("position %1").arg(position);
    }
    void rendererPropertyChanged(const QString& name, const QVariant& value)
    {
        got << QStringLiteral("property %1 %2").arg(name, value.toString());
    }
    void sourcePropertyCallback(QString& key, QVariant& value)
    {
        got << QStringLiteral("source %1 %2").arg(key, value.toString());
    }
};

} // namespace

// The fakes other suites rely on: their answers must reach the GUI's slot
// signatures, and their records must be exact.
class TestFakes : public QObject
{
    Q_OBJECT
private slots:
    void rendererRecordsAndAnswers();
    void sourceAnswersOnlyKnownKeys();
    void playlistKeepsItemUuids();
    void nestedLogCapturesBothRecord();
    void connectWarningsFailTheTest_data();
    void connectWarningsFailTheTest();
};

void TestFakes::rendererRecordsAndAnswers()
{
    LogCapture log;
    FakeRenderer renderer(QStringLiteral("r1"), QStringLiteral("Renderer"));
    Answers answers;
    // The values are set before they are requested. These two setters stand for the device's state
    // and leave no entry in calls(), whose first entry is expected to be play().
    renderer.setStatus(QStringLiteral("pl"), 2, UlvoRenderer::Playing, QStringLiteral("item"));
    renderer.setPosition(65);
    renderer.play();
    renderer.seek(5, 1);
    renderer.setRendererProperty(QStringLiteral("volume"), 50);
    // The members are written the way SLOT() yields them, with plain values, although the slots
    // take const references.
    QVERIFY(
        renderer.requestStatus(&answers, "1rendererStatusChanged(QString, uint, int, QString)"));
    QVERIFY(renderer.requestPosition(&answers, "1rendererMediaPositionChanged(uint)"));
    QVERIFY(renderer.requestRendererProperty(QStringLiteral("volume"), &answers,
                                             "1rendererPropertyChanged(QString, QVariant)"));
    QCOMPARE(renderer.calls().mid(0, 3),
             (QStringList{ "play()", "seek(5,1)", "setRendererProperty(volume,50)" }));
    // One count covers the three differently named request methods, since they share the word
    // "request".
    QCOMPARE(renderer.callCount(QStringLiteral("request")), 3);
    // The answers must not come from within the request; the wait below is what lets the event
    // loop deliver them.
    QVERIFY(answers.got.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(answers.got.size(), 3, 10000);
    QCOMPARE(answers.got,
             (QStringList{ "status pl 2 1 item", "position 65", "property volume 50" }));

    QSignalSpy renamed(&renderer, &UlvoRenderer::nameChanged);
    renderer.setName(QStringLiteral("Other"));
    QCOMPARE(renamed.count(), 1);
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestFakes::sourceAnswersOnlyKnownKeys()
{
    FakeSource source(QStringLiteral("s1"), QStringLiteral("Source"));
    Answers answers;
    source.setAnswer(QStringLiteral("title"), QStringLiteral("Tracker"));
    const char* member = "1sourcePropertyCallback(QString&, QVariant&)";
    QVERIFY(source.requestSourceProperty(QStringLiteral("title"), &answers, member));
    // Only "title" was given an answer, so this request is refused. It is still recorded in
    // calls(), but no second answer may arrive.
    QVERIFY(!source.requestSourceProperty(QStringLiteral("logo"), &answers, member));
    source.setSourceProperty(QStringLiteral("signIn"), true);
    QCOMPARE(source.calls(),
             (QStringList{ "requestSourceProperty(title)", "requestSourceProperty(logo)",
                           "setSourceProperty(signIn,true)" }));
    QTRY_COMPARE_WITH_TIMEOUT(answers.got, QStringList{ "source title Tracker" }, 10000);
}

void TestFakes::playlistKeepsItemUuids()
{
    FakePlaylist playlist(QStringLiteral("p1"), QStringLiteral("List"));
    QSignalSpy changed(&playlist, &UlvoPlaylist::contentsChanged);
    // Three items appended in one call must announce one change, not three.
    playlist.appendItems({ "a", "b", "c" });
    QCOMPARE(changed.count(), 1);
    // Row 1, column 1 is the title of the second item.
    QCOMPARE(playlist.model()->index(1, 1).data().toString(), QStringLiteral("b"));
    // The uuid belongs to the item and not to its position: "c" is at index 2 now and must keep
    // this uuid at index 1 once "b" is removed.
    const QString uuidOfC = playlist.mediaInfo(2).uuid();
    QVERIFY(!uuidOfC.isEmpty());
    QVERIFY(uuidOfC != playlist.mediaInfo(1).uuid());

    QVERIFY(playlist.removeItem(1));
    QCOMPARE(playlist.mediaInfo(1).uuid(), uuidOfC);
    QCOMPARE(playlist.mediaInfo(1).title(), QStringLiteral("c"));
    // Two items remain, so index 2 is just past the end; it and a negative index must give an
    // invalid item.
    QVERIFY(!playlist.mediaInfo(2).isValid());
    QVERIFY(!playlist.mediaInfo(-1).isValid());
    QVERIFY(playlist.shuffle());
    QVERIFY(playlist.isShuffled());
    // appendItems() is the test's own preparation and does not appear among the recorded calls.
    QCOMPARE(playlist.calls(), (QStringList{ "removeItem(1)", "shuffle()" }));
}

// A helper may open its own capture inside a test's: both see the lines
// logged meanwhile, the handler from before the outer one gets each once, and
// the outer one carries on alone afterwards.
void TestFakes::nestedLogCapturesBothRecord()
{
    // A message handler is a plain function pointer, so the lambda cannot capture anything; a
    // static list can be used without a capture.
    static QStringList passedOn;
    // A static keeps its content between runs, so it is emptied before use.
    passedOn.clear();
    const QtMessageHandler original = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& msg) { passedOn << msg; });
    {
        // The inner scopes fix the order of unwinding: the inner capture ends before the outer
        // one, and both end before the original handler is put back.
        LogCapture outer;
        qDebug("before");
        {
            LogCapture inner;
            qDebug("inside");
            QCOMPARE(inner.texts(), QStringList({ "inside" }));
        }
        qDebug("after");
        QCOMPARE(outer.texts(), QStringList({ "before", "inside", "after" }));
    }
    // Put back before the last comparison, because a failing QCOMPARE returns from the function at
    // once.
    qInstallMessageHandler(original);
    QCOMPARE(passedOn, QStringList({ "before", "inside", "after" }));
}

// Each row names one function of the probe, whether running it must fail, and the line expected in
// its report. Warnings count on the GUI thread, on another thread, after the log handler was
// replaced and at exit, when no test function is left to blame; only the row with an allowance
// passes.
void TestFakes::connectWarningsFailTheTest_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("verdict");

    QTest::newRow("on the GUI thread")
        << "warnsOnTheGuiThread" << true
        << "FAIL!  : GuardProbe::warnsOnTheGuiThread() connect warning: QObject::connect: "
           "No such signal QObject::nothing()";
    QTest::newRow("from another thread")
        << "warnsFromAnotherThread" << true
        << "FAIL!  : GuardProbe::warnsFromAnotherThread() connect warning: (from another "
           "thread) QMetaObject::invokeMethod: No such method GuardProbe::nothing()";
    QTest::newRow("after the program's log took over")
        << "warnsAfterTheProgramsLogTookOver" << true
        << "FAIL!  : GuardProbe::warnsAfterTheProgramsLogTookOver() connect warning: "
           "QObject::connect: No such signal QObject::nothing()";
    QTest::newRow("under an allowance")
        << "warnsUnderAnAllowance" << false << "PASS   : GuardProbe::warnsUnderAnAllowance()";
    QTest::newRow("at exit") << "warnsAtExit" << true
                             << "FAIL!  : connect warning outside any test function: "
                                "QObject::connect: No such signal QObject::nothing()";
}

// Every suite's main runs its tests under the connect-warning guard.
void TestFakes::connectWarningsFailTheTest()
{
    QFETCH(QString, function);
    QFETCH(bool, fails);
    QFETCH(QString, verdict);
    QProcess probe;
    // Both streams are merged so that the verdict is found whichever one it was written to.
    probe.setProcessChannelMode(QProcess::MergedChannels);
    // QtTest takes the name of a test function as an argument and runs just that one.
    probe.start(QStringLiteral(ULVO_GUARD_PROBE), { function });
    QVERIFY(probe.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(probe.readAll());
    // Tells a failed test from a crash: a failing guard must still end the process normally, with
    // a nonzero exit code.
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QVERIFY2((probe.exitCode() != 0) == fails, qPrintable(output));
    QVERIFY2(output.contains(verdict), qPrintable(output));
}

ULVO_TEST_MAIN(TestFakes)
#include "tst_framework_fakes.moc"
