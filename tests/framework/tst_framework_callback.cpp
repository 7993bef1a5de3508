/*
 * Exercises UlvoCallback, which calls a slot or signal named by a string with a list of QVariant
 * arguments. The tests post to a Receiver, whose slots write each call as text into a journal
 * owned by the test, then let the event loop run and compare the journal. The result of post()
 * says whether a call was accepted; the call itself must come later and on the receiver's thread.
 * Where nothing may arrive, drain() sends a marker the same way, so an unwanted call would show up
 * before it.
 */
#include "LogCapture.h"
#include "TestEnvironment.h"

#include "UlvoCallback.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

namespace {

// Receives answers the way the GUI's controllers do: slots with value,
// const-reference and non-const-reference parameters, and a signal.
class Receiver : public QObject
{
    Q_OBJECT
public:
    // The journal is borrowed, not owned, so it must outlive the receiver; the tests declare it
    // first.
    explicit Receiver(QStringList* journal, QObject* parent = nullptr)
        : QObject(parent)
        , m_journal(journal)
    {
    }

    QThread* lastThread = nullptr;

signals:
    void answered(int value);

public slots:
    void status(const QString& playlistId, uint index, int state, const QString& objectId)
    {
        note(QStringLiteral("status(%1,%2,%3,%4)")
                 .arg(playlistId)
                 .arg(index)
                 .arg(state)
                 .arg(objectId));
    }
    void position(uint seconds)
    {
        note(QStringLiteral("position(%1)").arg(seconds));
    }
    // Non-const references stay part of a slot's signature in Qt, whereas const references are
    // normalised to plain values. This slot therefore needs its own lookup cases.
    void sourcePropertyCallback(QString& key, QVariant& value)
    {
        // The variant's type name is recorded too, so a value that arrives converted, such as a
        // uint turned into an int, is noticed.
        note(QStringLiteral("sourcePropertyCallback(%1,%2,%3)")
                 .arg(key, QLatin1String(value.typeName()), value.toString()));
    }
    void property(const QString& name, const QVariant& value)
    {
        note(QStringLiteral("property(%1,%2,%3)")
                 .arg(name, QLatin1String(value.typeName()), value.toString()));
    }
    void nothing()
    {
        note(QStringLiteral("nothing()"));
    }
    void marker()
    {
        note(QStringLiteral("marker()"));
    }

private:
    // Runs on whichever thread the slot was called on and takes no lock. A test with a second
    // thread may read the journal and lastThread only after an event that orders the write before
    // the read.
    void note(const QString& call)
    {
        lastThread = QThread::currentThread();
        m_journal->append(call);
    }

    QStringList* m_journal;
};

} // namespace

class TestCallback : public QObject
{
    Q_OBJECT
private slots:
    void signature_data();
    void signature();
    void answersLaterWithConvertedArguments_data();
    void answersLaterWithConvertedArguments();
    void invokesSignals();
    void refusesWhatDoesNotFit_data();
    void refusesWhatDoesNotFit();
    void deletedReceiverGetsNothing();
    void answersOnReceiversThread();

private:
    // Posts a marker behind everything posted so far and waits for it, so
    // that anything queued earlier has been delivered (or dropped).
    void drain(Receiver* receiver, QStringList* journal);
};

void TestCallback::signature_data()
{
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<QByteArray>("expected");
    // Qt's SLOT() and SIGNAL() macros put a "1" or "2" before the signature; signature() must
    // strip that digit and normalise the rest.
    QTest::newRow("slot code") << QByteArray("1foo(QString, int)")
                               << QByteArray("foo(QString,int)");
    QTest::newRow("signal code") << QByteArray("2bar()") << QByteArray("bar()");
    // Normalising drops the blanks and turns "const QString &" into "QString".
    QTest::newRow("no code") << QByteArray("foo( const QString & , uint )")
                             << QByteArray("foo(QString,uint)");
    // The blank goes, but the non-const references stay, as they are part of the slot's real
    // signature.
    QTest::newRow("reference") << QByteArray("1cb(QString&, QVariant&)")
                               << QByteArray("cb(QString&,QVariant&)");
    // From here on the text is no signature: the parentheses, the name or everything is missing,
    // and an empty result is expected.
    QTest::newRow("no parentheses") << QByteArray("1foo") << QByteArray();
    QTest::newRow("no name") << QByteArray("1(int)") << QByteArray();
    QTest::newRow("code only") << QByteArray("1") << QByteArray();
    QTest::newRow("empty") << QByteArray() << QByteArray();
}

void TestCallback::signature()
{
    QFETCH(QByteArray, member);
    QFETCH(QByteArray, expected);
    // constData() of a null QByteArray points to an empty string, so the null pointer case has to
    // be passed on by hand.
    QCOMPARE(UlvoCallback::signature(member.isNull() ? nullptr : member.constData()), expected);
}

void TestCallback::answersLaterWithConvertedArguments_data()
{
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<QList<QVariant>>("args");
    QTest::addColumn<QString>("expected");
    // The variants hold exactly the slot's types, 3u being a uint and 1 an int, so these rows test
    // the lookup by name and not the conversion.
    const QList<QVariant> status{ QStringLiteral("pl"), 3u, 1, QStringLiteral("obj") };
    QTest::newRow("slot code") << QByteArray("1status(QString, uint, int, QString)") << status
                               << "status(pl,3,1,obj)";
    QTest::newRow("no code") << QByteArray("status(QString,uint,int,QString)") << status
                             << "status(pl,3,1,obj)";
    QTest::newRow("const refs") << QByteArray("1status(const QString&, uint, int, const QString&)")
                                << status << "status(pl,3,1,obj)";
    // The variant holds an int while the slot takes a uint, so the argument has to be converted
    // first.
    QTest::newRow("int to uint") << QByteArray("1position(uint)") << QList<QVariant>{ 42 }
                                 << "position(42)";
    QTest::newRow("reference parameters")
        << QByteArray("1sourcePropertyCallback(QString&, QVariant&)")
        << QList<QVariant>{ QStringLiteral("title"), 5 } << "sourcePropertyCallback(title,int,5)";
    // The member is written without "&", yet must find the slot that takes non-const references.
    QTest::newRow("references written as values")
        << QByteArray("1sourcePropertyCallback(QString, QVariant)")
        << QList<QVariant>{ QStringLiteral("title"), QStringLiteral("x") }
        << "sourcePropertyCallback(title,QString,x)";
    // A parameter of type QVariant receives the variant as it is: 50u must still be a uint on
    // arrival.
    QTest::newRow("variant keeps its type")
        << QByteArray("1property(QString, QVariant)")
        << QList<QVariant>{ QStringLiteral("volume"), 50u } << "property(volume,uint,50)";
    QTest::newRow("no parameters") << QByteArray("1nothing()") << QList<QVariant>() << "nothing()";
}

void TestCallback::answersLaterWithConvertedArguments()
{
    QFETCH(QByteArray, member);
    QFETCH(QList<QVariant>, args);
    QFETCH(QString, expected);
    LogCapture log;
    QStringList journal;
    Receiver receiver(&journal);

    QVERIFY(UlvoCallback::post(&receiver, member.constData(), args));
    // Nothing may have run inside post() itself; a caller can rely on the answer coming only once
    // the event loop turns.
    QVERIFY(journal.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(journal, QStringList{ expected }, 10000);
    QVERIFY(log.texts(QtWarningMsg).isEmpty());
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestCallback::invokesSignals()
{
    QStringList journal;
    Receiver receiver(&journal);
    // The spy's count must stay at 0 until the event loop runs, so a signal emitted directly from
    // post() would be caught.
    QSignalSpy answered(&receiver, &Receiver::answered);
    QVERIFY(UlvoCallback::post(&receiver, "2answered(int)", { 7 }));
    QCOMPARE(answered.count(), 0);
    QVERIFY(answered.wait(10000));
    QCOMPARE(answered.at(0).at(0).toInt(), 7);
}

void TestCallback::refusesWhatDoesNotFit_data()
{
    QTest::addColumn<bool>("nullReceiver");
    QTest::addColumn<QByteArray>("member");
    QTest::addColumn<QList<QVariant>>("args");
    const QByteArray position("1position(uint)");
    QTest::newRow("unknown method")
        << false << QByteArray("1missing(uint)") << QList<QVariant>{ 1u };
    QTest::newRow("too few arguments") << false << position << QList<QVariant>();
    QTest::newRow("too many arguments") << false << position << QList<QVariant>{ 1u, 2u };
    // "soon" is a string that does not convert to a uint, unlike the int 42 in the accepted rows.
    QTest::newRow("unconvertible argument")
        << false << position << QList<QVariant>{ QStringLiteral("soon") };
    QTest::newRow("invalid argument") << false << position << QList<QVariant>{ QVariant() };
    QTest::newRow("not a signature") << false << QByteArray("1position") << QList<QVariant>{ 1u };
    // QByteArray("") is empty but not null, so post() gets a pointer to an empty string here, not
    // a null pointer.
    QTest::newRow("empty member") << false << QByteArray("") << QList<QVariant>();
    QTest::newRow("null receiver") << true << position << QList<QVariant>{ 1u };
}

void TestCallback::refusesWhatDoesNotFit()
{
    QFETCH(bool, nullReceiver);
    QFETCH(QByteArray, member);
    QFETCH(QList<QVariant>, args);
    LogCapture log;
    QStringList journal;
    Receiver receiver(&journal);

    QVERIFY(!UlvoCallback::post(nullReceiver ? nullptr : &receiver, member.constData(), args));
    // A refusal has to be reported exactly once, besides the false that post() returns.
    QCOMPARE(log.count(QStringLiteral("UlvoCallback::post")), 1);
    // A call queued in spite of the refusal would be delivered before the marker and appear in the
    // journal ahead of it.
    drain(&receiver, &journal);
    QCOMPARE(journal, QStringList{ QStringLiteral("marker()") });
}

void TestCallback::deletedReceiverGetsNothing()
{
    QStringList journal;
    auto* doomed = new Receiver(&journal);
    QVERIFY(UlvoCallback::post(doomed, "1position(uint)", { 1u }));
    // Deleted while its call is still pending. The survivor shares the journal, so its marker
    // shows that the loop has passed the point where the dropped call would have run.
    delete doomed;
    Receiver survivor(&journal);
    drain(&survivor, &journal);
    QCOMPARE(journal, QStringList{ QStringLiteral("marker()") });
}

void TestCallback::answersOnReceiversThread()
{
    QStringList journal;
    QThread worker;
    // Created without a parent, because an object with a parent cannot be moved to another thread,
    // and on the heap, because the worker thread deletes it.
    auto* receiver = new Receiver(&journal);
    receiver->moveToThread(&worker);
    // The thread deletes the receiver as it ends, whether or not its loop
    // still ran an event queued after quit().
    connect(&worker, &QThread::finished, receiver, &QObject::deleteLater);
    // Counted on this thread: the worker may answer before this thread
    // starts waiting, and the queued count orders the journal's writes
    // before its reads here.
    int answers = 0;
    connect(
        receiver, &Receiver::answered, this, [&answers] { ++answers; }, Qt::QueuedConnection);
    worker.start();

    // The slot call is posted before the signal. Once the signal has been counted on this thread,
    // position(9) is already in the journal, so the reads below need no lock.
    QVERIFY(UlvoCallback::post(receiver, "1position(uint)", { 9u }));
    QVERIFY(UlvoCallback::post(receiver, "2answered(int)", { 1 }));
    QTRY_COMPARE_WITH_TIMEOUT(answers, 1, 10000);
    QCOMPARE(journal, QStringList{ QStringLiteral("position(9)") });
    QCOMPARE(receiver->lastThread, &worker);

    // The thread must have ended before the QThread object goes out of scope. The journal is
    // declared before the worker and so outlives both it and the receiver.
    worker.quit();
    QVERIFY(worker.wait(10000));
}

void TestCallback::drain(Receiver* receiver, QStringList* journal)
{
    // The marker takes the same route as the calls under test, so it lines up behind them in the
    // queue of the receiver's thread.
    QVERIFY(UlvoCallback::post(receiver, "1marker()", {}));
    // Waits only until the marker is present; unexpected entries beside it are left for the
    // caller's exact comparison.
    QTRY_VERIFY_WITH_TIMEOUT(journal->contains(QStringLiteral("marker()")), 10000);
}

ULVO_TEST_MAIN(TestCallback)
#include "tst_framework_callback.moc"
