/*
 * Checks when UlvoExposeGate runs a task: at once if no shown window still waits for its expose,
 * otherwise after that window has painted. The gate is never handed a window, so the tests create
 * it before they show one.
 */
#include "TestEnvironment.h"
#include "UlvoExposeGate.h"

#include <QWidget>
#include <QtTest>

namespace {

// Counts its paint events.
class PaintCounter : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
    }
};

} // namespace

class TestExposeGate : public QObject
{
    Q_OBJECT
private slots:
    void runsAtOnceWithNoWindowWaiting();
    void holdsTheTaskUntilTheShownWindowPainted();
    void aWindowHiddenBeforeItsExposeHoldsNothing();
};

void TestExposeGate::runsAtOnceWithNoWindowWaiting()
{
    UlvoExposeGate gate;
    bool ran = false;
    gate.runWhenExposed([&ran] { ran = true; });
    QVERIFY(ran);
}

void TestExposeGate::holdsTheTaskUntilTheShownWindowPainted()
{
    UlvoExposeGate gate;
    PaintCounter window;
    window.resize(200, 100);
    window.show();
    // -1 means the task has not run. It stores the paint count of that moment, so 0 would mean it
    // ran before the first paint.
    int paintsAtTask = -1;
    gate.runWhenExposed([&] { paintsAtTask = window.paints; });
    QCOMPARE(paintsAtTask, -1);
    QTRY_VERIFY_WITH_TIMEOUT(paintsAtTask >= 0, 10000);
    QVERIFY(paintsAtTask >= 1);
}

void TestExposeGate::aWindowHiddenBeforeItsExposeHoldsNothing()
{
    UlvoExposeGate gate;
    QWidget window;
    window.show();
    // Hidden before the event loop could deliver an expose, so the gate must not wait for one.
    window.hide();
    bool ran = false;
    gate.runWhenExposed([&ran] { ran = true; });
    QVERIFY(ran);
}

ULVO_TEST_MAIN(TestExposeGate)
#include "tst_framework_expose_gate.moc"
