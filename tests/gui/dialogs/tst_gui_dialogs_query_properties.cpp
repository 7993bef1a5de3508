/*
 * Checks the two block sizes that the query properties dialog sends when Ok is pressed, and that
 * Cancel sends nothing. The tests set or type values into the spin boxes, press a standard button
 * with a mouse click, and read the result from a spy on queryPropertiesChanged. The dialog is
 * shown before the clicks, and several tests show it again to prove that it can be reused with its
 * values intact.
 */
#include "LogCapture.h"
#include "TestEnvironment.h"
#include "UlvoQueryPropertiesDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {

// Finds the button by its role in the button box, so the tests do not depend on its label, which
// can vary with platform and language.
void press(UlvoQueryPropertiesDialog& dialog, QDialogButtonBox::StandardButton which)
{
    auto* box = dialog.findChild<QDialogButtonBox*>(QStringLiteral("m_buttonBox"));
    QTest::mouseClick(box->button(which), Qt::LeftButton);
}

// The name must be the object name of a spin box in the dialog; for anything else findChild()
// returns null.
QSpinBox* spinBox(UlvoQueryPropertiesDialog& dialog, const char* name)
{
    return dialog.findChild<QSpinBox*>(QLatin1String(name));
}

} // namespace

class TestQueryPropertiesDialog : public QObject
{
    Q_OBJECT
private slots:
    void okSendsTheEnteredSizesOncePerPress_data();
    void okSendsTheEnteredSizesOncePerPress();
    void typedValuesStayInRange_data();
    void typedValuesStayInRange();
    void cancelSendsNothingAndKeepsTheValues();
};

void TestQueryPropertiesDialog::okSendsTheEnteredSizesOncePerPress_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("stream");
    QTest::addColumn<QString>("logLine");

    // Both boxes start at 0, and the log line ends with the two sizes in the order in which the
    // signal carries them.
    QTest::newRow("untouched") << 0 << 0 << "virtual void UlvoQueryPropertiesDialog::accept() 0 0";
    QTest::newRow("500 and 2000") << 500 << 2000
                                  << "virtual void UlvoQueryPropertiesDialog::accept() 500 2000";
}

void TestQueryPropertiesDialog::okSendsTheEnteredSizesOncePerPress()
{
    QFETCH(int, first);
    QFETCH(int, stream);
    QFETCH(QString, logLine);
    LogCapture log;
    UlvoQueryPropertiesDialog dialog(nullptr);
    QVERIFY(log.contains(
        QStringLiteral("UlvoQueryPropertiesDialog::UlvoQueryPropertiesDialog(QWidget*)")));
    QSignalSpy changed(&dialog, &UlvoQueryPropertiesDialog::queryPropertiesChanged);
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    spinBox(dialog, "m_firstBlockSizeSpinBox")->setValue(first);
    spinBox(dialog, "m_streamBlockSizeSpinBox")->setValue(stream);

    press(dialog, QDialogButtonBox::Ok);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first(), QVariantList({ first, stream }));
    QVERIFY(!dialog.isVisible());
    // QDialog::accept() would emit finished. A count of 0 together with the hidden window pins
    // that Ok hides the dialog without ending it that way.
    QCOMPARE(finished.count(), 0);
    QVERIFY(log.contains(logLine));

    // The spies keep counting across both presses, so 2 means one signal per press, even with
    // unchanged values.
    dialog.show();
    press(dialog, QDialogButtonBox::Ok);
    QCOMPARE(changed.count(), 2);
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestQueryPropertiesDialog::typedValuesStayInRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value");

    QTest::newRow("largest") << "99999" << 99999;
    // After 12345 a sixth digit would pass the largest value, so that key is refused and the first
    // five digits stay.
    QTest::newRow("one digit too many") << "123456" << 12345;
    // The minus key is dropped and the 5 is still accepted, which gives 5 and not 0.
    QTest::newRow("minus sign refused") << "-5" << 5;
}

void TestQueryPropertiesDialog::typedValuesStayInRange()
{
    QFETCH(QString, typed);
    QFETCH(int, value);
    UlvoQueryPropertiesDialog dialog(nullptr);
    QSignalSpy changed(&dialog, &UlvoQueryPropertiesDialog::queryPropertiesChanged);
    dialog.show();
    QSpinBox* first = spinBox(dialog, "m_firstBlockSizeSpinBox");
    // Selecting the initial "0" makes the first accepted key replace it; otherwise the digits
    // would be added to that text.
    first->selectAll();
    QTest::keyClicks(first, typed);

    press(dialog, QDialogButtonBox::Ok);
    QCOMPARE(changed.count(), 1);
    // The outer first() picks the first emission, the inner one its first argument, the first
    // block size.
    QCOMPARE(changed.first().first().toInt(), value);
}

void TestQueryPropertiesDialog::cancelSendsNothingAndKeepsTheValues()
{
    UlvoQueryPropertiesDialog dialog(nullptr);
    QSignalSpy changed(&dialog, &UlvoQueryPropertiesDialog::queryPropertiesChanged);
    dialog.show();
    spinBox(dialog, "m_firstBlockSizeSpinBox")->setValue(300);

    press(dialog, QDialogButtonBox::Cancel);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(changed.count(), 0);
    // Showing the dialog again must not reset the box: 300 was never sent, yet it is still there.
    dialog.show();
    QCOMPARE(spinBox(dialog, "m_firstBlockSizeSpinBox")->value(), 300);
}

ULVO_TEST_MAIN(TestQueryPropertiesDialog)
#include "tst_gui_dialogs_query_properties.moc"
