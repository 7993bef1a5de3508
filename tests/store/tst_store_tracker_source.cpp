#include "LogCapture.h"
#include "TestEnvironment.h"

#include "UlvoRegistry.h"
#include "UlvoSource.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int Timeout = 30000;

const QStringList Keys = { "signIn", "signedIn", "deviceType", "manufacturer",
                           "manufacturerURL", "modelDescription", "modelName", "modelNumber",
                           "modelURL", "serialNumber", "presentationURL",
                           "universalProductCode", "iconURL", "supportQuery" };

} // namespace

// Receives property answers the way the GUI's source controller does.
class PropertyReceiver : public QObject
{
    Q_OBJECT
public:
    QList<QPair<QString, QVariant>> answers;

private slots:
    void sourcePropertyCallback(QString& key, QVariant& value) { answers.append({ key, value }); }
};

class TestTrackerSource : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void announcedWithAReadableName();
    void answersTheKeysThatMakeSense();
    void signInFlag();
    void refusesOtherSettings();

private:
    QVariant ask(const QString& key, bool* accepted);

    UlvoRegistry* m_registry = nullptr;
    UlvoSource* m_source = nullptr;
    QString m_plugin;
    QTemporaryDir m_dir;
};

void TestTrackerSource::initTestCase()
{
    qputenv("ULVO_STORE", m_dir.filePath(QStringLiteral("media.db")).toUtf8());
    m_registry = UlvoRegistry::instance();
    for (const QString& plugin : m_registry->availablePlugins()) {
        if (plugin.endsWith(QLatin1String("/libulvo-tracker-source.so")))
            m_plugin = plugin;
    }
    QVERIFY2(!m_plugin.isEmpty(), qPrintable(m_registry->availablePlugins().join(' ')));
    QSignalSpy added(m_registry, &UlvoRegistry::sourceAdded);
    QVERIFY(m_registry->loadPlugin(m_plugin));
    QTRY_VERIFY_WITH_TIMEOUT(m_registry->source(QStringLiteral("UlvoTrackerSource")), Timeout);
    m_source = m_registry->source(QStringLiteral("UlvoTrackerSource"));
}

void TestTrackerSource::cleanupTestCase()
{
    QSignalSpy removed(m_registry, &UlvoRegistry::sourceRemoved);
    QVERIFY(m_registry->unloadPlugin(m_plugin));
    QTRY_COMPARE_WITH_TIMEOUT(removed.count(), 1, Timeout);
    QCOMPARE(removed.first().first().toString(), QStringLiteral("UlvoTrackerSource"));
}

QVariant TestTrackerSource::ask(const QString& key, bool* accepted)
{
    PropertyReceiver receiver;
    *accepted = m_source->requestSourceProperty(key, &receiver,
                                                "1sourcePropertyCallback(QString&, QVariant&)");
    if (!*accepted)
        return QVariant();
    if (!receiver.answers.isEmpty()) // answers come later, never inside the request
        return QStringLiteral("<answered at once>");
    if (!QTest::qWaitFor([&receiver] { return !receiver.answers.isEmpty(); }, Timeout))
        return QStringLiteral("<no answer>");
    if (receiver.answers.size() != 1 || receiver.answers.first().first != key)
        return QStringLiteral("<wrong key>");
    return receiver.answers.first().second;
}

void TestTrackerSource::announcedWithAReadableName()
{
    QVERIFY(m_source);
    QCOMPARE(m_source->uuid(), QStringLiteral("UlvoTrackerSource"));
    QVERIFY(!m_source->name().isEmpty());
    QVERIFY(m_source->name() != m_source->uuid());
}

void TestTrackerSource::answersTheKeysThatMakeSense()
{
    LogCapture log;
    QStringList answered;
    for (const QString& key : Keys) {
        bool accepted = false;
        const QVariant value = ask(key, &accepted);
        if (!accepted)
            continue;
        QVERIFY2(value.isValid() && !value.toString().startsWith('<'), qPrintable(key));
        answered << key;
    }
    QCOMPARE(answered, (QStringList{ "signedIn", "deviceType", "manufacturer",
                                     "modelDescription", "modelName", "modelNumber",
                                     "presentationURL", "supportQuery" }));
    bool accepted = false;
    QCOMPARE(ask(QStringLiteral("supportQuery"), &accepted).toString(), QStringLiteral("true"));
    QVERIFY(ask(QStringLiteral("presentationURL"), &accepted).toString().endsWith("media.db"));
    QVERIFY(!m_source->requestSourceProperty(QStringLiteral("noSuchKey"), nullptr, nullptr));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestTrackerSource::signInFlag()
{
    bool accepted = false;
    QCOMPARE(ask(QStringLiteral("signedIn"), &accepted).toBool(), true);
    QVERIFY(m_source->setSourceProperty(QStringLiteral("signIn"), false));
    QCOMPARE(ask(QStringLiteral("signedIn"), &accepted).toBool(), false);
    QVERIFY(m_source->setSourceProperty(QStringLiteral("signIn"), true));
    QCOMPARE(ask(QStringLiteral("signedIn"), &accepted).toBool(), true);
}

void TestTrackerSource::refusesOtherSettings()
{
    QVERIFY(!m_source->setSourceProperty(QStringLiteral("deviceType"), QStringLiteral("x")));
    bool accepted = false;
    QCOMPARE(ask(QStringLiteral("deviceType"), &accepted).toString(), QStringLiteral("MediaIndex"));
}

ULVO_TEST_MAIN(TestTrackerSource)
#include "tst_store_tracker_source.moc"
