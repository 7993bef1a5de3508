/*
 * Checks the search dialog's defaults, the exact return of the typed term, its hold on an input
 * context and its log lines. Child widgets are found by object name and changed directly, then
 * read back through searchTerm() and searchItem(). No window is shown, so the tests need no focus
 * or activation.
 */
#include "LogCapture.h"
#include "TestEnvironment.h"
#include "TestInputContext.h"
#include "UlvoSearchDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScopedPointer>
#include <QtTest>

class TestSearchDialog : public QObject
{
    Q_OBJECT
private slots:
    void clearRestoresDefaultsWhateverWasEntered();
    void termIsReturnedAsTyped_data();
    void termIsReturnedAsTyped();
    void keepsTheInputContextItIsGiven();
    void lifecycleLogLines();
};

void TestSearchDialog::clearRestoresDefaultsWhateverWasEntered()
{
    UlvoSearchDialog dialog(nullptr, nullptr);
    dialog.ensureForm();
    auto* term = dialog.findChild<QLineEdit*>(QStringLiteral("m_searchTermEdit"));
    auto* kind = dialog.findChild<QComboBox*>(QStringLiteral("m_searchChoiseCombo"));
    // Both fields are moved off their defaults first, so clear() has to change each of them: the
    // term back to "Nightwish" and the index from 5 to 2, which is the "Filename" entry.
    term->setText(QStringLiteral("Something else"));
    kind->setCurrentIndex(5);

    dialog.clear();
    QCOMPARE(dialog.searchTerm(), QStringLiteral("Nightwish"));
    QCOMPARE(dialog.searchItem(), 2);
    QCOMPARE(kind->currentText(), QStringLiteral("Filename"));
}

void TestSearchDialog::termIsReturnedAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("blanks kept") << "  Tarja  ";
    QTest::newRow("empty") << "";
    QTest::newRow("markup") << "<i>x</i>";
}

void TestSearchDialog::termIsReturnedAsTyped()
{
    QFETCH(QString, typed);
    UlvoSearchDialog dialog(nullptr, nullptr);
    dialog.ensureForm();
    auto* term = dialog.findChild<QLineEdit*>(QStringLiteral("m_searchTermEdit"));
    dialog.clear();
    // clear() has just filled in the default term; without the selection the typed text would be
    // mixed with it.
    term->selectAll();
    // An empty row gives keyClicks() nothing to send, so Delete removes the selected default
    // instead.
    if (typed.isEmpty())
        QTest::keyClick(term, Qt::Key_Delete);
    else
        QTest::keyClicks(term, typed);

    QCOMPARE(dialog.searchTerm(), typed);
}

void TestSearchDialog::keepsTheInputContextItIsGiven()
{
    QScopedPointer<TestInputContext> context(new TestInputContext);
    UlvoSearchDialog withContext(context.data(), nullptr);
    UlvoSearchDialog withoutContext(nullptr, nullptr);
    QCOMPARE(withContext.inputContext(), context.data());
    QCOMPARE(withoutContext.inputContext(), nullptr);

    // This deletes the context while the dialog still exists. The dialog must then report null,
    // not the old address.
    context.reset();
    QCOMPARE(withContext.inputContext(), nullptr);
}

void TestSearchDialog::lifecycleLogLines()
{
    LogCapture log;
    {
        UlvoSearchDialog dialog(nullptr, nullptr);
        dialog.clear();
        dialog.searchTerm();
        dialog.searchItem();
    }
    QVERIFY(log.containsInOrder({ "UlvoSearchDialog::UlvoSearchDialog", "UlvoSearchDialog::clear",
                                  "UlvoSearchDialog::searchTerm", "UlvoSearchDialog::searchItem",
                                  "UlvoSearchDialog::~UlvoSearchDialog" }));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

ULVO_TEST_MAIN(TestSearchDialog)
#include "tst_gui_dialogs_search.moc"
