// The help dialog: its page, paragraph by paragraph, and how it closes.

#include "GuiTestSupport.h"
#include "LogCapture.h"
#include "ModalDialogCloser.h"
#include "TestEnvironment.h"
#include "UlvoHelpDialog.h"

#include <QFont>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

namespace {

// An address with markup characters, to see it inserted as text.
const char* const kGuideAddress = "https://guide.example.net/ulvo?page=<users>&lang=en";

// Paragraphs 2 to 57; the first one names the users' guide.
const QStringList kPage = {
    "",
    "What and where?",
    "",
    "- Play music tab:",
    "   * all available renderers are shown in the left combo box",
    "   * all available playlists are shown in the right combo box",
    "   * items of the selected playlist are shown below the playlist combo box",
    "",
    "- Play video tab:",
    "   * if selected renderer can play video, it is shown in the box",
    "",
    "- Query tab:",
    "   * all available playlists are shown in the upper combo box",
    "   * all build-in queries are shown in the bottom combo box",
    "   * query results are shown in the left ",
    "",
    "- Query menu:",
    "   * Select sources... opens a dialog where all available sources are shown",
    "   * Query properties opens a dialog where you can set first block "
    "size and streaming block size for queries.",
    "",
    "NOTE",
    "If playback button texts are shown in red this means renderer playback functions ",
    "have been overridden by a policy. The buttons can be pressed to test",
    "that the renderer works according to the policy requirements.",
    "The red color is only to indicate that  the policy override has been triggered",
    "in the renderer.",
    "",
    "How?",
    "",
    "- Play:",
    "   * any Play button will play the assigned (selected) playlist with "
    "the selected renderer",
    "   * Stop, Next and Prev buttons work as expected, seeking not implemented",
    "   * go to certain index by double-clicking any playlist item in Play music tab",
    "   * touching the video box opens the video in full screen mode, return to normal",
    "     mode by touching the screen again",
    "",
    "- Query:",
    "   * select sources to query by selecting Query > Select sources...",
    "    If selection is not made, only tracker is queried.",
    "   * select query from combo box in Query tab and press Execute query button, result",
    "     are shown in the left",
    "      * press Fetch rest button to fech rest results to executed query",
    "   * extend query by selecting any item of the query results and press Extend query ",
    "     button. Note that only albums, artists, and playlists are extendable.",
    "   * search items by selecting Query > Search... Give the search term into the dialog,",
    "     select item type to be search and press Execute. Dialog will be closed and search",
    "     results are shown in Query tab. The search term is case-sensitive.",
    "",
    "- Playlists:",
    "   * create new empty playlist by selecting Playlists > Create new...",
    "   * create new playlist from query results by pressing Create new playlist from result",
    "     set button in Query tab",
    "   * append result set to model of selected playlist by pressing "
    "Append item(s) to playlist button in Query tab (note: this works only "
    "for playlists which have been created without any query model)",
    "   * destroy selected playlist by selecting Playlists > Delete...",
    "   * clear selected playlist by selecting Playlists > Clear...",
    "   * Remove current... and Shuffle are not implemented"
};

} // namespace

class HelpDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void form();
    void pageParagraphs();
    void headingsAreBoldAndMarginsZero();
    void pageCannotBeEdited();
    void closeAcceptsEscapeRejects_data();
    void closeAcceptsEscapeRejects();
    void logsItsLifetime();

private:
    QTemporaryDir m_settings;
};

void HelpDialogTest::initTestCase()
{
    QVERIFY(m_settings.isValid());
    isolateGuiSettings(m_settings);
    writeGuiSetting("help/usersGuideUrl", kGuideAddress);
}

void HelpDialogTest::form()
{
    UlvoHelpDialog dialog(nullptr);
    dialog.ensureForm();
    QCOMPARE(dialog.objectName(), QStringLiteral("HelpDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Help"));
    QCOMPARE(dialog.size(), QSize(611, 410));
    auto* close = formChild<QPushButton>(&dialog, "m_closeButton");
    QCOMPARE(close->text(), QStringLiteral("Close"));
    QCOMPARE(close->minimumSize(), QSize(80, 80));
    QCOMPARE(close->font().pointSize(), 16);
    QVERIFY(formChild<QTextEdit>(&dialog, "m_helpTextEdit"));
}

void HelpDialogTest::pageParagraphs()
{
    UlvoHelpDialog dialog(nullptr);
    dialog.ensureForm();
    QTextDocument* page = formChild<QTextEdit>(&dialog, "m_helpTextEdit")->document();

    QStringList paragraphs;
    for (QTextBlock block = page->begin(); block.isValid(); block = block.next())
        paragraphs << block.text();

    QCOMPARE(paragraphs.size(), 57);
    QCOMPARE(paragraphs.first(),
             QStringLiteral("This is a short help, more information can be found from wiki: ")
                 + kGuideAddress);
    QCOMPARE(paragraphs.mid(1), kPage);
}

void HelpDialogTest::headingsAreBoldAndMarginsZero()
{
    UlvoHelpDialog dialog(nullptr);
    dialog.ensureForm();
    QTextDocument* page = formChild<QTextEdit>(&dialog, "m_helpTextEdit")->document();
    const QList<int> headings = { 2, 21, 28 }; // "What and where?", "NOTE", "How?"

    int number = 0;
    for (QTextBlock block = page->begin(); block.isValid(); block = block.next(), ++number) {
        QCOMPARE(block.blockFormat().topMargin(), 0.0);
        QCOMPARE(block.blockFormat().bottomMargin(), 0.0);
        if (block.text().isEmpty())
            continue;
        const QTextCharFormat format = block.begin().fragment().charFormat();
        QCOMPARE(format.fontWeight() > QFont::Normal, headings.contains(number));
        QCOMPARE(format.font().family(), QStringLiteral("Sans Serif"));
        QCOMPARE(format.font().pointSize(), 14);
    }
}

void HelpDialogTest::pageCannotBeEdited()
{
    UlvoHelpDialog dialog(nullptr);
    dialog.ensureForm();
    auto* text = formChild<QTextEdit>(&dialog, "m_helpTextEdit");
    QVERIFY(text->isReadOnly());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QString before = text->toPlainText();
    text->setFocus();
    QTest::keyClicks(text, "typed");
    QTest::keyClick(text, Qt::Key_Delete);
    QCOMPARE(text->toPlainText(), before);
}

void HelpDialogTest::closeAcceptsEscapeRejects_data()
{
    QTest::addColumn<bool>("escape");
    QTest::addColumn<int>("result");
    QTest::newRow("Close") << false << int(QDialog::Accepted);
    QTest::newRow("Escape") << true << int(QDialog::Rejected);
}

void HelpDialogTest::closeAcceptsEscapeRejects()
{
    QFETCH(bool, escape);
    QFETCH(int, result);
    UlvoHelpDialog dialog(nullptr);
    dialog.ensureForm();
    ModalDialogCloser closer([escape](QWidget* modal) {
        if (escape)
            QTest::keyClick(modal, Qt::Key_Escape);
        else
            QTest::mouseClick(formChild<QPushButton>(modal, "m_closeButton"), Qt::LeftButton);
    });

    QCOMPARE(dialog.exec(), result);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(closer.closedCount(), 1);
}

void HelpDialogTest::logsItsLifetime()
{
    LogCapture log;
    {
        UlvoHelpDialog dialog(nullptr);
        dialog.ensureForm();
    }
    QVERIFY(log.containsInOrder(
        { "UlvoHelpDialog::UlvoHelpDialog", "UlvoHelpDialog::~UlvoHelpDialog" }));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

ULVO_TEST_MAIN(HelpDialogTest)
#include "tst_gui_help_dialog.moc"
