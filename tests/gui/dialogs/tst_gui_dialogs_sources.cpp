/*
 * Tests two dialogs that work on lists of sources: one shows a check box per source, the other
 * asks for the properties of the source picked in a combo box and lists the answers as lines. Both
 * are fed by setSources() with pointers owned by a local helper. The check box tests compare the
 * grid with the names and flags passed in. The property tests watch getProperties, because filling
 * or changing the combo box is what triggers a request, and feed answers back through
 * showProperty().
 */
#include "DialogFactory.h"
#include "FakeSource.h"
#include "LogCapture.h"
#include "ModalDialogCloser.h"
#include "TestEnvironment.h"
#include "UlvoSourceDialog.h"
#include "UlvoSourcePropertiesDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Owns a set of sources and hands them out as the registry does.
class Sources
{
public:
    explicit Sources(const QStringList& names)
    {
        for (const QString& name : names)
            m_owned.emplace_back(new FakeSource(QStringLiteral("uuid-") + name, name));
    }
    // The pointers are borrowed: they are valid as long as this object lives, so the tests declare
    // it before the dialog that uses them.
    QList<UlvoSource*> list() const
    {
        QList<UlvoSource*> out;
        for (const auto& source : m_owned)
            out << source.get();
        return out;
    }

private:
    std::vector<std::unique_ptr<FakeSource>> m_owned;
};

// Looks inside the group box alone, so a check box elsewhere in the dialog would not be counted.
QList<QCheckBox*> boxesIn(const UlvoSourceDialog& dialog)
{
    return dialog.findChild<QGroupBox*>(QStringLiteral("m_groupBox"))->findChildren<QCheckBox*>();
}

QStringList propertyLines(const UlvoSourcePropertiesDialog& dialog)
{
    return paragraphs(dialog.findChild<QTextEdit*>(QStringLiteral("m_propertiesField")));
}

} // namespace

class TestSourceDialogs : public QObject
{
    Q_OBJECT
private slots:
    void boxesFillTwoPerRow_data();
    void boxesFillTwoPerRow();
    void refillLeavesOnlyTheNewBoxes();
    void namesAreShownLiterally();
    void selectionIsReadBackAfterCancel();

    void fillingSelectsTheFirstSourceAfterClearingTheField();
    void pickingAnotherSourceClearsBeforeAsking();
    void linesAccumulateInArrivalOrder();
    void signButtonsOnlyEmit();
    void doneHidesTheDialog();
};

void TestSourceDialogs::boxesFillTwoPerRow_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<bool>>("flags");

    QTest::newRow("none") << QStringList() << QList<bool>();
    QTest::newRow("one") << QStringList({ "A" }) << QList<bool>({ true });
    QTest::newRow("five") << QStringList({ "A", "B", "C", "D", "E" })
                          << QList<bool>({ true, false, false, true, true });
    // Sources without a flag must start unchecked: one flag for three sources gives true, false,
    // false.
    QTest::newRow("fewer flags than sources")
        << QStringList({ "A", "B", "C" }) << QList<bool>({ true });
}

void TestSourceDialogs::boxesFillTwoPerRow()
{
    QFETCH(QStringList, names);
    QFETCH(QList<bool>, flags);
    LogCapture log;
    Sources sources(names);
    UlvoSourceDialog dialog(nullptr);

    dialog.setSources(sources.list(), flags);
    auto* group = dialog.findChild<QGroupBox*>(QStringLiteral("m_groupBox"));
    auto* grid = qobject_cast<QGridLayout*>(group->layout());
    QVERIFY(grid);
    QCOMPARE(grid->horizontalSpacing(), 20);
    QCOMPARE(grid->verticalSpacing(), 20);
    QCOMPARE(boxesIn(dialog).size(), names.size());
    QList<bool> expected;
    for (int i = 0; i < names.size(); ++i) {
        // Boxes fill the grid row by row in list order. With five names, index 3 is at row 1,
        // column 1, and index 4 is alone at row 2, column 0.
        QWidget* box = grid->itemAtPosition(i / 2, i % 2)->widget();
        QCOMPARE(qobject_cast<QCheckBox*>(box)->text(), names.at(i));
        // value() returns false past the end of the flags, where at() would assert in a debug
        // build.
        expected << flags.value(i, false);
    }
    QCOMPARE(dialog.selectedSources(), expected);
    QVERIFY(log.containsInOrder(
        { "UlvoSourceDialog::setSources", "UlvoSourceDialog::selectedSources" }));
}

void TestSourceDialogs::refillLeavesOnlyTheNewBoxes()
{
    Sources five({ "A", "B", "C", "D", "E" });
    Sources two({ "X", "Y" });
    UlvoSourceDialog dialog(nullptr);
    dialog.setSources(five.list(), { true, true, true, true, true });

    dialog.setSources(two.list(), { false, true });
    QCOMPARE(boxesIn(dialog).size(), 2);
    // This counts check boxes anywhere below the dialog. Old boxes that were merely taken out of
    // the layout but kept their parent would make it seven.
    QCOMPARE(dialog.findChildren<QCheckBox*>().size(), 2);
    QCOMPARE(dialog.selectedSources(), QList<bool>({ false, true }));
    // The first new box must start again at the top left cell and not continue after the five old
    // positions.
    QCOMPARE(qobject_cast<QGridLayout*>(
                 dialog.findChild<QGroupBox*>(QStringLiteral("m_groupBox"))->layout())
                 ->itemAtPosition(0, 0)
                 ->widget()
                 ->property("text")
                 .toString(),
             QStringLiteral("X"));
}

void TestSourceDialogs::namesAreShownLiterally()
{
    Sources sources({ "Rock &Roll" });
    UlvoSourceDialog dialog(nullptr);
    dialog.setSources(sources.list(), { false });

    QCheckBox* box = boxesIn(dialog).first();
    // A doubled ampersand is how Qt shows a single one. Left as it was, "&R" would turn R into the
    // shortcut key.
    QCOMPARE(box->text(), QStringLiteral("Rock &&Roll"));
    // No mnemonic was made of the name: Alt+R does not toggle the box.
    dialog.show();
    // Shortcuts act in the active window. Without this wait the check below could pass simply
    // because the key never reached the box.
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClick(&dialog, Qt::Key_R, Qt::AltModifier);
    QVERIFY(!box->isChecked());
}

void TestSourceDialogs::selectionIsReadBackAfterCancel()
{
    Sources sources({ "X", "Y", "Z" });
    UlvoSourceDialog dialog(nullptr);
    dialog.setSources(sources.list(), { true, false, true });

    // exec() blocks until the dialog ends, so the clicks have to be arranged beforehand and run
    // from within it.
    ModalDialogCloser closer([](QWidget* modal) {
        modal->findChild<QGroupBox*>()->findChildren<QCheckBox*>().at(1)->click();
        QTest::mouseClick(modal->findChild<QPushButton*>(QStringLiteral("m_cancelButton")),
                          Qt::LeftButton);
    });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    // The middle box went from false to true before Cancel was pressed. The dialog keeps that
    // change, so a caller that wants the old selection has to look at the result of exec().
    QCOMPARE(dialog.selectedSources(), QList<bool>({ true, true, true }));
}

void TestSourceDialogs::fillingSelectsTheFirstSourceAfterClearingTheField()
{
    LogCapture log;
    Sources sources({ "Tracker", "Other" });
    UlvoSourcePropertiesDialog dialog(nullptr);
    dialog.ensureForm();
    auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("m_sourceCombo"));
    QSignalSpy asked(&dialog, &UlvoSourcePropertiesDialog::getProperties);

    dialog.setSources(sources.list());
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->currentText(), QStringLiteral("Tracker"));
    // The combo box was empty before, so the first fill asks once, for the source that becomes
    // current.
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.at(0).at(0).toString(), QStringLiteral("Tracker"));

    dialog.showProperty(QStringLiteral("signIn"), QStringLiteral("true"));
    // Refilling asks twice: emptying the combo box asks for an empty name, then the new first
    // entry asks for "Tracker". With the earlier request that makes three.
    dialog.setSources(sources.list());
    QCOMPARE(asked.count(), 3);
    QCOMPARE(asked.at(1).at(0).toString(), QString());
    QCOMPARE(asked.at(2).at(0).toString(), QStringLiteral("Tracker"));
    // The "signIn" line belonged to the previous fill and must not remain under the new one.
    QVERIFY(propertyLines(dialog).isEmpty());

    // An empty list is valid and leaves the combo box without entries.
    dialog.setSources(QList<UlvoSource*>());
    QCOMPARE(combo->count(), 0);
    QVERIFY(log.contains(QStringLiteral("UlvoSourcePropertiesDialog::setSources")));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestSourceDialogs::pickingAnotherSourceClearsBeforeAsking()
{
    Sources sources({ "Tracker", "Other" });
    UlvoSourcePropertiesDialog dialog(nullptr);
    dialog.setSources(sources.list());
    dialog.showProperty(QStringLiteral("signIn"), QStringLiteral("false"));
    QStringList linesWhenAsked;
    QString askedFor;
    // The slot runs inside setCurrentIndex(), so it sees the field exactly when the request goes
    // out. Reading the field after the call could not show whether it was cleared before or after
    // asking.
    connect(&dialog, &UlvoSourcePropertiesDialog::getProperties, this, [&](const QString& source) {
        askedFor = source;
        linesWhenAsked = propertyLines(dialog);
    });

    dialog.findChild<QComboBox*>(QStringLiteral("m_sourceCombo"))->setCurrentIndex(1);
    QCOMPARE(askedFor, QStringLiteral("Other"));
    QVERIFY(linesWhenAsked.isEmpty());
}

void TestSourceDialogs::linesAccumulateInArrivalOrder()
{
    UlvoSourcePropertiesDialog dialog(nullptr);
    dialog.showProperty(QStringLiteral("signIn"), QStringLiteral("true"));
    // An empty value still gets its line, with the colon and the space after it.
    dialog.showProperty(QStringLiteral("deviceType"), QString());
    // Markup has to appear as typed and not as a link, and the "%1" in the value must survive the
    // building of the line.
    dialog.showProperty(QStringLiteral("modelURL"), QStringLiteral("<a href=x>%1</a>"));

    QCOMPARE(propertyLines(dialog),
             QStringList({ "signIn: true", "deviceType: ", "modelURL: <a href=x>%1</a>" }));
}

void TestSourceDialogs::signButtonsOnlyEmit()
{
    Sources sources({ "Tracker" });
    UlvoSourcePropertiesDialog dialog(nullptr);
    dialog.setSources(sources.list());
    dialog.showProperty(QStringLiteral("signedIn"), QStringLiteral("false"));
    dialog.show();
    // The spies are made after setSources(), so the request sent by filling the combo box is not
    // counted and 0 means that the buttons caused none.
    QSignalSpy signIn(&dialog, &UlvoSourcePropertiesDialog::signIn);
    QSignalSpy signOut(&dialog, &UlvoSourcePropertiesDialog::signOut);
    QSignalSpy asked(&dialog, &UlvoSourcePropertiesDialog::getProperties);

    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("m_signInButton")),
                      Qt::LeftButton);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("m_signOutButton")),
                      Qt::LeftButton);
    QCOMPARE(signIn.count(), 1);
    QCOMPARE(signOut.count(), 1);
    QCOMPARE(asked.count(), 0);
    // Neither button touches the lines; a changed state would have to come back through
    // showProperty().
    QCOMPARE(propertyLines(dialog), QStringList({ "signedIn: false" }));
}

void TestSourceDialogs::doneHidesTheDialog()
{
    LogCapture log;
    {
        UlvoSourcePropertiesDialog dialog(nullptr);
        dialog.show();
        QTest::mouseClick(dialog.findChild<QToolButton*>(QStringLiteral("m_doneButton")),
                          Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        // Accepted differs from the initial result of a dialog, so this tells a real accept from a
        // plain hide.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    QVERIFY(log.containsInOrder({ "UlvoSourcePropertiesDialog::UlvoSourcePropertiesDialog",
                                  "UlvoSourcePropertiesDialog::~UlvoSourcePropertiesDialog" }));
}

ULVO_TEST_MAIN(TestSourceDialogs)
#include "tst_gui_dialogs_sources.moc"
