/*
 * Checks a factory that creates input contexts from creator functions registered under a key. Its
 * registrations are shared by the whole process and QtTest runs the slots in the order declared,
 * so the test that expects an empty factory has to stay first.
 */
#include "TestEnvironment.h"

#include "UlvoInputContext.h"
#include "UlvoInputContextFactory.h"

#include <QApplication>
#include <QPointer>
#include <QtTest>

namespace {

class TestInputContext : public UlvoInputContext
{
    Q_OBJECT
public:
    using UlvoInputContext::UlvoInputContext;
    QString identifierName() const override
    {
        return QStringLiteral("VookInputContext");
    }
};

const QString kKey = QStringLiteral("VookInputContext");

} // namespace

class TestInputContextFactory : public QObject
{
    Q_OBJECT
private slots:
    void desktopHasNone();
    void registeredCreatorServesItsKey();
};

void TestInputContextFactory::desktopHasNone()
{
    QObject parent;
    QCOMPARE(UlvoInputContextFactory::create(kKey, &parent), nullptr);
    QVERIFY(UlvoInputContextFactory::keys().isEmpty());
}

void TestInputContextFactory::registeredCreatorServesItsKey()
{
    UlvoInputContextFactory::registerCreator(
        kKey, [](QObject* parent) { return new TestInputContext(parent); });
    QCOMPARE(UlvoInputContextFactory::keys(), QStringList{ kKey });

    QObject parent;
    // The context belongs to the parent passed in and is deleted along with it at the end of the
    // test.
    QPointer<UlvoInputContext> context = UlvoInputContextFactory::create(kKey, &parent);
    QVERIFY(context);
    QCOMPARE(context->parent(), &parent);
    QCOMPARE(context->identifierName(), kKey);
    // Keys are matched exactly; the same name in lower case finds nothing.
    QCOMPARE(UlvoInputContextFactory::create(QStringLiteral("vookinputcontext"), &parent), nullptr);

    // Registering an empty creator removes the key, which leaves the shared factory as it was
    // before this test.
    UlvoInputContextFactory::registerCreator(kKey, UlvoInputContextFactory::Creator());
    QCOMPARE(UlvoInputContextFactory::create(kKey, &parent), nullptr);
    QVERIFY(UlvoInputContextFactory::keys().isEmpty());
}

ULVO_TEST_MAIN(TestInputContextFactory)
#include "tst_framework_input_context.moc"
