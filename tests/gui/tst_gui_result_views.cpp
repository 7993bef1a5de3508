// The query and browse tabs as the content controllers drive them: result
// models, counts that follow a filling model, selection, button faces and
// thumbnails.

#include "GuiTestSupport.h"
#include "LogCapture.h"
#include "MediaFixtures.h"
#include "TestEnvironment.h"
#include "UlvoMainWindow.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <memory>

namespace {

// A result that fills in blocks, as the tracker models do: one rowsInserted
// per block.
class GrowingResult : public QStandardItemModel
{
public:
    // Starts with no rows, so the first block is also the first change a view sees.
    GrowingResult()
        : QStandardItemModel(0, 3)
    {
    }

    // Inserts the rows in one call and fills them afterwards. A listener to rowsInserted therefore
    // sees the new row count while the new cells are still empty; the texts follow as data
    // changes. With 200 rows present, a block of 1800 starts at row 200 and ends at row 1999.
    void appendBlock(int rows)
    {
        const int first = rowCount();
        insertRows(first, rows);
        for (int row = first; row < first + rows; ++row)
            setData(index(row, 1), QStringLiteral("Item %1").arg(row));
    }
};

// Twice as wide as high and very small, so a test can tell whether the picture was scaled.
QByteArray pngBytes()
{
    return MediaFixtures::png(QSize(8, 4), Qt::green);
}

} // namespace

// Drives the window directly, without any controller, so what is checked here is the window's own
// behaviour. The results are locals of the test functions and are destroyed before cleanup()
// deletes the window that was showing them.
class ResultViewsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void queryLabelFollowsAFillingResult();
    void nullQueryResultChangesNothing();
    void selectedRow_data();
    void selectedRow();
    void newResultDropsTheSelectionAndItsModel();
    void queryButtonFaces();
    void queryErrorIsPlainText();
    void getQueryIsTheComboIndex();

    void browseResultsAndCount();
    void nullBrowseResultEmptiesTheView();
    void clearBrowseResults();
    void browseButtons();
    void thumbnail_data();
    void thumbnail();

private:
    // The lookup goes through the current window, so it works only between init() and cleanup().
    template <class T> T* child(const char* name)
    {
        return formChild<T>(m_window.get(), name);
    }

    QTemporaryDir m_settings;
    std::unique_ptr<UlvoMainWindow> m_window;
};

void ResultViewsTest::initTestCase()
{
    // Must succeed before the settings are redirected into the directory; a failure keeps the test
    // functions from running.
    QVERIFY(m_settings.isValid());
    isolateGuiSettings(m_settings);
}

void ResultViewsTest::init()
{
    // A fresh window for each test and each data row, so models and labels do not carry over.
    m_window.reset(new UlvoMainWindow(nullptr));
}

void ResultViewsTest::cleanup()
{
    m_window.reset();
}

void ResultViewsTest::queryLabelFollowsAFillingResult()
{
    GrowingResult result;
    QSignalSpy available(m_window.get(), SIGNAL(queryResultsAvailable()));
    auto* label = child<QLabel>("m_query_resultsLabel");

    // An empty result is still a result: the signal is emitted and the label says 0.
    m_window->showQueryResults(&result);
    QCOMPARE(available.count(), 1);
    QCOMPARE(label->text(), QStringLiteral("0 results"));
    QCOMPARE(child<QListView>("m_query_resultsView")->modelColumn(), 1);

    // The label has to follow the model by itself, since the result is not shown again after it
    // grows.
    result.appendBlock(200);
    QCOMPARE(label->text(), QStringLiteral("200 results"));
    result.appendBlock(1800);
    QCOMPARE(label->text(), QStringLiteral("2000 results"));
    // Removal counts too: 2000 - 1999 leaves one row. The label has no singular form, hence "1
    // results".
    result.removeRows(0, 1999);
    QCOMPARE(label->text(), QStringLiteral("1 results"));
}

void ResultViewsTest::nullQueryResultChangesNothing()
{
    GrowingResult result;
    result.appendBlock(5);
    m_window->showQueryResults(&result);
    // Attached after the first result, whose own signal must not be counted.
    QSignalSpy available(m_window.get(), SIGNAL(queryResultsAvailable()));

    // On the query tab null is ignored and the old result stays, while on the browse tab null
    // empties the view.
    m_window->showQueryResults(nullptr);

    QCOMPARE(available.count(), 0);
    QCOMPARE(child<QListView>("m_query_resultsView")->model(), &result);
    QCOMPARE(child<QLabel>("m_query_resultsLabel")->text(), QStringLiteral("5 results"));
}

void ResultViewsTest::selectedRow_data()
{
    QTest::addColumn<bool>("browse");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column"); // -1: no current index
    QTest::addColumn<int>("selected");
    // Both tabs get the same three cases, so six data rows in total.
    for (bool browse : { false, true }) {
        const char* tab = browse ? "browse" : "query";
        // A column of -1 means that no current index is set, so the row value 0 is not used.
        QTest::newRow(qPrintable(QString("%1, nothing current").arg(tab)))
            << browse << 0 << -1 << -1;
        QTest::newRow(qPrintable(QString("%1, row 7 column 1").arg(tab))) << browse << 7 << 1 << 7;
        // Only an index in column 1, the one the view shows, counts as a selected item. Row 7 in
        // column 0 exists but gives -1.
        QTest::newRow(qPrintable(QString("%1, row 7 column 0").arg(tab))) << browse << 7 << 0 << -1;
    }
}

void ResultViewsTest::selectedRow()
{
    QFETCH(bool, browse);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, selected);
    GrowingResult result;
    result.appendBlock(10);
    if (browse)
        m_window->showBrowseResults(&result);
    else
        m_window->showQueryResults(&result);
    auto* view = child<QListView>(browse ? "m_browse_resultsView" : "m_query_resultsView");
    // Goes through the view, as a click or a cursor key would, and not through a setter of the
    // window.
    if (column >= 0)
        view->setCurrentIndex(result.index(row, column));

    const int actual = browse ? m_window->selectedBrowseResultItemIndex()
                              : m_window->selectedQueryResultItemIndex();
    QCOMPARE(actual, selected);
}

// Both results stay alive to the end of the test, so a selection model that disappears was deleted
// by the window and not because its result went away.
void ResultViewsTest::newResultDropsTheSelectionAndItsModel()
{
    GrowingResult first;
    GrowingResult second;
    first.appendBlock(10);
    second.appendBlock(3);
    auto* view = child<QListView>("m_query_resultsView");
    m_window->showQueryResults(&first);
    // Row 4 does not exist in the second result, which has rows 0 to 2 only; a remembered row
    // would be out of range there.
    view->setCurrentIndex(first.index(4, 1));
    QPointer<QItemSelectionModel> firstSelection = view->selectionModel();

    m_window->showQueryResults(&second);

    QCOMPARE(m_window->selectedQueryResultItemIndex(), -1);
    // The old selection model must be gone when showQueryResults() returns, since nothing here
    // gives a deferred deletion time to run.
    QVERIFY(firstSelection.isNull());
    // The old result still signals, but the label counts the result shown.
    first.appendBlock(10);
    // The first result now has 20 rows. If its signals were still connected and its size used, the
    // label would say so.
    QCOMPARE(child<QLabel>("m_query_resultsLabel")->text(), QStringLiteral("3 results"));
}

void ResultViewsTest::queryButtonFaces()
{
    auto* execute = child<QToolButton>("m_query_executeButton");
    auto* extend = child<QToolButton>("m_query_extendButton");

    m_window->showCancelQueryButton();
    QCOMPARE(execute->text(), QStringLiteral("Cancel"));
    // Extending is possible only with the execute face; cancel and fetch rest both switch it off.
    QVERIFY(!extend->isEnabled());

    m_window->showFetchRestButton();
    QCOMPARE(execute->text(), QStringLiteral("Fetch\nrest"));
    QVERIFY(!extend->isEnabled());

    m_window->showExecuteQueryButton();
    QCOMPARE(execute->text(), QStringLiteral("Execute\nquery"));
    QVERIFY(extend->isEnabled());

    // Starts here so that only the enabling calls are logged.
    LogCapture log;
    m_window->setQueryButtonsEnabled(false);
    QVERIFY(!execute->isEnabled());
    QVERIFY(!extend->isEnabled());
    // The expected text is the full signature, so a change to the function's name or parameter has
    // to be made here as well.
    QVERIFY(log.contains("void UlvoMainWindow::setQueryButtonsEnabled(bool)"));
    m_window->setQueryButtonsEnabled(true);
    QVERIFY(execute->isEnabled());
    QVERIFY(extend->isEnabled());
}

void ResultViewsTest::queryErrorIsPlainText()
{
    LogCapture log;
    m_window->updateQueryErrorLabel("<b>store</b> unavailable");

    auto* label = child<QLabel>("m_query_errorLabel");
    QCOMPARE(label->text(), QStringLiteral("<b>store</b> unavailable"));
    // text() returns the string unchanged even when a label renders it as markup, so the format is
    // what shows that the tags are displayed literally.
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QVERIFY(log.contains("UlvoMainWindow::updateQueryErrorLabel"));
}

void ResultViewsTest::getQueryIsTheComboIndex()
{
    // Needs at least eleven entries in the combo: QComboBox falls back to -1 for an index beyond
    // the end.
    child<QComboBox>("m_query_queryCombo")->setCurrentIndex(10);
    QCOMPARE(m_window->getQuery(), 10);
}

void ResultViewsTest::browseResultsAndCount()
{
    GrowingResult result;
    result.appendBlock(4);
    QSignalSpy available(m_window.get(), SIGNAL(browseResultsAvailable()));

    m_window->showBrowseResults(&result);

    QCOMPARE(available.count(), 1);
    QCOMPARE(m_window->browseResultCount(), 4);
    QCOMPARE(child<QLabel>("m_browse_resultsLabel")->text(), QStringLiteral("4 results"));
    QCOMPARE(child<QListView>("m_browse_resultsView")->modelColumn(), 1);
    // As on the query tab, the label follows the model: 4 + 6 gives 10 without showing the result
    // again.
    result.appendBlock(6);
    QCOMPARE(child<QLabel>("m_browse_resultsLabel")->text(), QStringLiteral("10 results"));
}

void ResultViewsTest::nullBrowseResultEmptiesTheView()
{
    GrowingResult result;
    result.appendBlock(4);
    m_window->showBrowseResults(&result);
    QSignalSpy available(m_window.get(), SIGNAL(browseResultsAvailable()));

    m_window->showBrowseResults(nullptr);

    // Null is reported like any other browse result, so receivers must expect the signal with an
    // empty view and a count of 0.
    QCOMPARE(available.count(), 1);
    QVERIFY(!child<QListView>("m_browse_resultsView")->model());
    QCOMPARE(m_window->browseResultCount(), 0);
    QCOMPARE(child<QLabel>("m_browse_resultsLabel")->text(), QStringLiteral("0 results"));
}

void ResultViewsTest::clearBrowseResults()
{
    GrowingResult result;
    result.appendBlock(4);
    m_window->showBrowseResults(&result);
    // Fills the picture and the metadata first, so that clearing them can be seen.
    m_window->showBrowseResultThumbnail(pngBytes());
    child<QTextEdit>("m_browse_metadataField")->setPlainText("title: x");

    m_window->clearBrowseResults();

    QVERIFY(!child<QListView>("m_browse_resultsView")->model());
    QCOMPARE(child<QLabel>("m_browse_resultsLabel")->text(), QStringLiteral("0 results"));
    QVERIFY(child<QLabel>("m_browse_pictureField")->pixmap(Qt::ReturnByValue).isNull());
    // The picture field also shows error texts, so it must hold neither a picture nor a text.
    QVERIFY(child<QLabel>("m_browse_pictureField")->text().isEmpty());
    QVERIFY(child<QTextEdit>("m_browse_metadataField")->document()->isEmpty());
}

void ResultViewsTest::browseButtons()
{
    auto* browse = child<QToolButton>("m_browse_executeButton");
    auto* clear = child<QToolButton>("m_browse_clearButton");
    m_window->showCancelBrowseButton();
    QCOMPARE(browse->text(), QStringLiteral("Cancel"));
    m_window->showBrowseButton();
    QCOMPARE(browse->text(), QStringLiteral("Browse"));
    m_window->setBrowseButtonsEnabled(false);
    QVERIFY(!browse->isEnabled());
    QVERIFY(!clear->isEnabled());
    m_window->setBrowseButtonsEnabled(true);
    // The face and the enabled state are independent: the button keeps its text while it is
    // disabled.
    QVERIFY(browse->isEnabled() && clear->isEnabled());
}

void ResultViewsTest::thumbnail_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("PNG") << pngBytes() << true;
    QTest::newRow("empty") << QByteArray() << false;
    // Bytes that arrive but are no picture, such as an HTML error page, are treated like empty
    // ones.
    QTest::newRow("not an image") << QByteArray("<html>404</html>") << false;
}

void ResultViewsTest::thumbnail()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loaded);
    auto* field = child<QLabel>("m_browse_pictureField");
    LogCapture log;

    m_window->showBrowseResultThumbnail(bytes);

    // The order matters: the function logs its entry before the outcome of decoding the bytes.
    QVERIFY(
        log.containsInOrder({ "UlvoMainWindow::showBrowseResultThumbnail, array",
                              loaded ? "LOADING SUCCESS WAS true" : "LOADING SUCCESS WAS false" }));
    if (loaded) {
        // The 8 by 4 picture is scaled to fill the field exactly, whatever its own proportions.
        QCOMPARE(field->pixmap(Qt::ReturnByValue).size(), field->size());
    } else {
        // A failed load replaces the picture with a message, and the second log line shows that
        // the text branch was taken.
        QCOMPARE(field->text(), QStringLiteral("error showing thumbnail"));
        QVERIFY(log.contains("UlvoMainWindow::showBrowseResultThumbnail, text"));
    }
    // Holds after both outcomes, so a text put into this field is never read as markup.
    QCOMPARE(field->textFormat(), Qt::PlainText);
}

// The .moc include below belongs to ResultViewsTest, the class with Q_OBJECT here. GrowingResult
// adds no signals or slots and uses those it inherits.
ULVO_TEST_MAIN(ResultViewsTest)
#include "tst_gui_result_views.moc"
