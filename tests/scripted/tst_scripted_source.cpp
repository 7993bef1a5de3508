// The scripted source: the property walk the window makes, sign-in and
// sign-out as scripted, and a password that never shows.

#include "LogCapture.h"
#include "ScriptedFixture.h"
#include "TestEnvironment.h"
#include "UlvoRegistry.h"
#include "UlvoScriptedSource.h"

#include <QtTest>

#include <memory>

namespace {

// An upper limit in milliseconds for waits that end as soon as their condition holds, so a passing
// run does not take this long.
constexpr int WaitMs = 10000;
// The leading "1" is what Qt's SLOT() macro puts before a slot's signature. Spelled out here, the
// slot can be handed over as a plain string, and it must match the probe's slot exactly.
const char* const Callback = "1sourceProperty(QString&, QVariant&)";
// Put into the sign-in script and searched for in the log by cleanup(), so it has to be text that
// nothing else would log.
const QString Password = QStringLiteral("pw-never-shown");

// The fourteen keys the window asks for, in its order.
const QStringList WalkKeys{ "signIn",       "signedIn",        "deviceType",
                            "manufacturer", "manufacturerURL", "modelDescription",
                            "modelName",    "modelNumber",     "modelURL",
                            "serialNumber", "presentationURL", "universalProductCode",
                            "iconURL",      "supportQuery" };

// Walks the keys as the window does, one answer at a time; the lines it
// would show, "key: value".
QStringList walk(UlvoSource* source)
{
    QStringList lines;
    for (const QString& key : WalkKeys) {
        AnswerProbe probe;
        // A refused key leaves no line, so the expected lists in the tests also show which keys
        // the source turned down.
        if (!source->requestSourceProperty(key, &probe, Callback))
            continue;
        // An answer that is already there when the request returns counts as a failure, as does
        // one that never comes. The single line returned matches no expected list, so the
        // comparison fails and names the key.
        if (!probe.answers.isEmpty()
            || !QTest::qWaitFor([&probe] { return !probe.answers.isEmpty(); }, WaitMs))
            return { QStringLiteral("answered at once, or never: ") + key };
        // Values are compared as text: the number 2 becomes "2" and the boolean true becomes
        // "true".
        lines << probe.answers.first().at(0).toString() + QStringLiteral(": ")
                + probe.answers.first().at(1).toString();
    }
    return lines;
}

} // namespace

class TestScriptedSource : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void answersTheWalk();
    void signsInAsScripted();
    void answersWhenTheScriptSays();

private:
    UlvoScriptedSource* start(const QString& script);

    std::unique_ptr<ScriptedFixture> m_fixture;
    std::unique_ptr<LogCapture> m_log;
};

void TestScriptedSource::init()
{
    // The log capture comes first, so that it also hears what setting up the fixture logs.
    m_log.reset(new LogCapture);
    m_fixture.reset(new ScriptedFixture);
}

void TestScriptedSource::cleanup()
{
    // The fixture goes before the checks: the registry must be empty once it is gone, and messages
    // from its teardown are still captured.
    m_fixture.reset();
    QVERIFY(UlvoRegistry::instance()->sources().isEmpty());
    QVERIFY2(!m_log->texts().join(QLatin1Char('\n')).contains(Password), "the password was logged");
    ULVO_VERIFY_NO_CONNECT_WARNINGS(*m_log);
    m_log.reset();
}

// Null when the script is not accepted, with the mistakes written to the log. Each test checks the
// pointer before using it, and it must not be used after cleanup().
UlvoScriptedSource* TestScriptedSource::start(const QString& script)
{
    QString mistakes;
    if (!m_fixture->start(script, &mistakes)) {
        qWarning().noquote() << mistakes;
        return nullptr;
    }
    return m_fixture->source();
}

void TestScriptedSource::answersTheWalk()
{
    UlvoScriptedSource* source = start(
        QStringLiteral("source \"Disk\"\n"
                       "  property manufacturer \"Acme\"\n"
                       "  property modelNumber 2\n"
                       "  property supportQuery true\n"
                       "  at 50ms: property modelName \"Disk one\"\n"));
    QVERIFY(source);
    QCOMPARE(source->name(), QStringLiteral("Disk"));
    // Without an account "signIn" is refused, as the media index's source does.
    QCOMPARE(walk(source),
             (QStringList{ "signedIn: true", "manufacturer: Acme", "modelNumber: 2",
                           "supportQuery: true" }));
    // The walk is repeated until the line timed at 50ms has taken effect and "modelName" gets an
    // answer.
    QTRY_VERIFY_WITH_TIMEOUT(walk(source).contains(QStringLiteral("modelName: Disk one")), WaitMs);
    QVERIFY(!source->setSourceProperty(QStringLiteral("manufacturer"), QStringLiteral("x")));
}

void TestScriptedSource::signsInAsScripted()
{
    // The script gets the very password that cleanup() looks for, which gives that check its
    // meaning.
    UlvoScriptedSource* source = start(QStringLiteral("source \"Cloud\"\n"
                                                      "  sign-in required\n"
                                                      "  account \"tester@example.org\"\n"
                                                      "  password \"%1\"\n"
                                                      "  property manufacturer \"Clouds\"\n"
                                                      "  on sign-in: after 50ms: signed-in yes\n")
                                           .arg(Password));
    QVERIFY(source);
    // While signed out the source still answers "signIn" with the account, but refuses
    // "manufacturer" although the script sets it.
    const QStringList signedOut{ "signIn: tester@example.org", "signedIn: false" };
    QCOMPARE(walk(source), signedOut);

    // The request is accepted at once, but the state changes only after the scripted 50ms, which
    // need the event loop. Hence the source is still signed out on the next line.
    QVERIFY(source->setSourceProperty(QStringLiteral("signIn"), true));
    QVERIFY(!source->isSignedIn());
    QTRY_VERIFY_WITH_TIMEOUT(source->isSignedIn(), WaitMs);
    QCOMPARE(
        walk(source),
        (QStringList{ "signIn: tester@example.org", "signedIn: true", "manufacturer: Clouds" }));
    // The log may say that a password was used, but not what it was.
    QVERIFY(m_log->contains(QStringLiteral(
        "UlvoScriptedSource: Cloud signed in as tester@example.org with its password")));

    // Sign-out has no line: it signs out at once.
    QVERIFY(source->setSourceProperty(QStringLiteral("signIn"), false));
    QVERIFY(!source->isSignedIn());
    QCOMPARE(walk(source), signedOut);
}

void TestScriptedSource::answersWhenTheScriptSays()
{
    UlvoScriptedSource* source = start(
        QStringLiteral("source \"Slow\"\n"
                       "  property manufacturer \"Acme\"\n"
                       "  property modelName \"Slow one\"\n"
                       "  on request manufacturer: answer after 100ms\n"
                       "  on request modelName: answer never\n"
                       "  on request deviceType: refuse\n"
                       "  on sign-out: refuse\n"));
    QVERIFY(source);
    // One probe gathers the answers to all the requests, so their order of arrival can be checked.
    AnswerProbe probe;
    QVERIFY(source->requestSourceProperty(QStringLiteral("manufacturer"), &probe, Callback));
    QVERIFY(source->requestSourceProperty(QStringLiteral("modelName"), &probe, Callback));
    QVERIFY(!source->requestSourceProperty(QStringLiteral("deviceType"), &probe, Callback));
    QVERIFY(source->requestSourceProperty(QStringLiteral("signedIn"), &probe, Callback));
    // "signedIn" has no line in the script and arrives first although it was asked last;
    // "manufacturer" follows after its 100ms. "modelName" was accepted but stays unanswered, which
    // leaves two.
    QTRY_COMPARE_WITH_TIMEOUT(probe.answers.size(), 2, WaitMs);
    QCOMPARE(probe.answers.at(0), (QVariantList{ "signedIn", true }));
    QCOMPARE(probe.answers.at(1), (QVariantList{ "manufacturer", "Acme" }));
    // A refused sign-out returns false and leaves the source signed in.
    QVERIFY(!source->setSourceProperty(QStringLiteral("signIn"), false));
    QVERIFY(source->isSignedIn());
}

ULVO_TEST_MAIN(TestScriptedSource)
#include "tst_scripted_source.moc"
