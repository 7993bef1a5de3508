/*
 * Checks the renderer error log dialog through its own widgets: errors go in by addError(), and
 * the log field is read back as one paragraph per error. The tests cover how a line is composed,
 * that lines pile up until Clear is pressed, and that Ok hides the dialog without losing them.
 */
#include "DialogFactory.h"
#include "LogCapture.h"
#include "TestEnvironment.h"
#include "UlvoRendererErrorLogDialog.h"

#include <QApplication>
#include <QPushButton>
#include <QTextEdit>
#include <QtTest>

namespace {

// The inner call passes a QTextEdit pointer, so argument-dependent lookup finds the global
// paragraphs(); by plain lookup this overload would hide it.
QStringList paragraphs(const UlvoRendererErrorLogDialog& dialog)
{
    return paragraphs(dialog.findChild<QTextEdit*>(QStringLiteral("m_errorLogField")));
}

} // namespace

class TestErrorLogDialog : public QObject
{
    Q_OBJECT
private slots:
    void lineFormat_data();
    void lineFormat();
    void linesAccumulateUntilCleared();
    void okHidesAndKeepsTheLog();
};

void TestErrorLogDialog::lineFormat_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");

    QTest::newRow("named code") << 2 << "Resource not found"
                                << "Code 2, Resource not found";
    // The separator stays even with no text after it, trailing space included.
    QTest::newRow("empty text") << 77 << ""
                                << "Code 77, ";
    QTest::newRow("negative code") << -3 << "x"
                                   << "Code -3, x";
    // Inserting the text as HTML would lose the tags and turn &amp; into &, and a later arg() call
    // would replace the %1 and %2.
    QTest::newRow("markup and placeholders stay text") << 0 << "<b>bad</b> &amp; %1 %2"
                                                       << "Code 0, <b>bad</b> &amp; %1 %2";
}

void TestErrorLogDialog::lineFormat()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(QString, line);
    UlvoRendererErrorLogDialog dialog(nullptr);

    dialog.addError(code, text);
    // The dialog is never shown here, so addError() must have built the field for this lookup to
    // find it.
    QCOMPARE(paragraphs(dialog), QStringList({ line }));
}

void TestErrorLogDialog::linesAccumulateUntilCleared()
{
    LogCapture log;
    UlvoRendererErrorLogDialog dialog(nullptr);
    dialog.addError(4, QStringLiteral("Decode error"));
    dialog.addError(6, QStringLiteral("Playlist file unreadable"));
    QCOMPARE(paragraphs(dialog),
             QStringList({ "Code 4, Decode error", "Code 6, Playlist file unreadable" }));

    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("m_clearButton")),
                      Qt::LeftButton);
    QVERIFY(paragraphs(dialog).isEmpty());
    // Clear empties the field and leaves the dialog open.
    QVERIFY(dialog.isVisible());

    dialog.addError(1, QStringLiteral("Unknown error"));
    QCOMPARE(paragraphs(dialog), QStringList({ "Code 1, Unknown error" }));
    // Neither adding nor clearing may write a log message that mentions the dialog's class.
    QVERIFY(log.texts().filter(QStringLiteral("UlvoRendererErrorLogDialog")).isEmpty());
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestErrorLogDialog::okHidesAndKeepsTheLog()
{
    UlvoRendererErrorLogDialog dialog(nullptr);
    dialog.addError(2, QStringLiteral("Resource not found"));
    dialog.show();
    QSignalSpy accepted(&dialog, &QDialog::accepted);

    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("m_okButton")), Qt::LeftButton);
    QCOMPARE(accepted.count(), 1);
    QVERIFY(!dialog.isVisible());
    // Added while the dialog is hidden; the first line must still be there in front of it.
    dialog.addError(3, QStringLiteral("Unsupported type"));
    QCOMPARE(paragraphs(dialog),
             QStringList({ "Code 2, Resource not found", "Code 3, Unsupported type" }));
}

ULVO_TEST_MAIN(TestErrorLogDialog)
#include "tst_gui_dialogs_error_log.moc"
