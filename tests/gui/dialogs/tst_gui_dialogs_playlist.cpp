/*
 * Drives the playlist name dialog with real key events and compares what text() returns
 * afterwards. The first test activates the window, because it sends its key to whichever widget
 * has focus; the data-driven one types straight into the line edit of a dialog that is not shown.
 * Both depend on setText() leaving its text selected, so that the next key replaces it.
 */
#include "LogCapture.h"
#include "TestEnvironment.h"
#include "UlvoPlaylistDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QtTest>

class TestPlaylistDialog : public QObject
{
    Q_OBJECT
private slots:
    void typingReplacesTheProposedName();
    void textIsReturnedAsTyped_data();
    void textIsReturnedAsTyped();
};

void TestPlaylistDialog::typingReplacesTheProposedName()
{
    LogCapture log;
    UlvoPlaylistDialog dialog(nullptr, nullptr);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("m_nameEdit"));

    dialog.setText(QStringLiteral("pl3"));
    QVERIFY(name->hasFocus());
    QCOMPARE(name->selectedText(), QStringLiteral("pl3"));
    QTest::keyClick(QApplication::focusWidget(), 'x');
    QCOMPARE(dialog.text(), QStringLiteral("x"));

    // A second setText() must replace the typed "x" as a whole, not append to it.
    dialog.setText(QStringLiteral("pl4"));
    QCOMPARE(dialog.text(), QStringLiteral("pl4"));
    QVERIFY(log.containsInOrder({ "UlvoPlaylistDialog::UlvoPlaylistDialog",
                                  "UlvoPlaylistDialog::setText", "UlvoPlaylistDialog::text" }));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestPlaylistDialog::textIsReturnedAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("blanks kept") << " my list  ";
    QTest::newRow("empty") << "";
}

void TestPlaylistDialog::textIsReturnedAsTyped()
{
    QFETCH(QString, typed);
    UlvoPlaylistDialog dialog(nullptr, nullptr);
    dialog.ensureForm();
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("m_nameEdit"));
    dialog.setText(QStringLiteral("pl1"));
    // keyClicks() with an empty string sends no events and would leave "pl1" in place. One
    // Backspace deletes all three characters only because setText() selected them.
    if (typed.isEmpty())
        QTest::keyClick(name, Qt::Key_Backspace);
    else
        QTest::keyClicks(name, typed);

    QCOMPARE(dialog.text(), typed);
}

ULVO_TEST_MAIN(TestPlaylistDialog)
#include "tst_gui_dialogs_playlist.moc"
