// The main window's form: what a tester sees before anything is played.

#include "GuiTestSupport.h"
#include "TestEnvironment.h"
#include "UlvoMainWindow.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

class MainWindowFormTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowProperties();
    void tabTitlesKeepTheirBlanks_data();
    void tabTitlesKeepTheirBlanks();
    void imageTabIsEmpty();
    void gridCells_data();
    void gridCells();
    void transportButtons();
    void elevenBuiltInQueries();
    void menuTitlesKeepTheirBlanks();
    void menuEntries_data();
    void menuEntries();
    void checkableEntries();
    void windowCannotShrinkBelowMinimum();

private:
    QTemporaryDir m_settings;
    std::unique_ptr<UlvoMainWindow> m_window;
};

void MainWindowFormTest::initTestCase()
{
    QVERIFY(m_settings.isValid());
    isolateGuiSettings(m_settings);
}

void MainWindowFormTest::init()
{
    m_window.reset(new UlvoMainWindow(nullptr));
}

void MainWindowFormTest::cleanup()
{
    m_window.reset();
}

void MainWindowFormTest::windowProperties()
{
    QCOMPARE(m_window->objectName(), QStringLiteral("MainWindow"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("ULVO test-GUI"));
    QCOMPARE(m_window->size(), QSize(864, 480));
    QCOMPARE(m_window->minimumSize(), QSize(864, 400));
    QCOMPARE(m_window->maximumSize(), QSize(3000, 3000));
    QCOMPARE(m_window->font().pointSize(), 14);
    QCOMPARE(m_window->sizePolicy().horizontalStretch(), 10);
    QCOMPARE(m_window->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QVERIFY(!m_window->acceptDrops());
    QCOMPARE(m_window->centralWidget()->objectName(), QStringLiteral("centralwidget"));
    QCOMPARE(m_window->findChildren<QMenuBar*>().size(), 1);
    QVERIFY(m_window->findChildren<QStatusBar*>().isEmpty());
    QVERIFY(m_window->findChildren<QToolBar*>().isEmpty());
}

void MainWindowFormTest::tabTitlesKeepTheirBlanks_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("title");
    QTest::newRow("music") << 0 << "tab_music" << QString("Play music") + QString(12, ' ');
    QTest::newRow("video") << 1 << "tab_video" << QString("Play video") + QString(12, ' ');
    QTest::newRow("images") << 2 << "tab_image" << QString("Show images");
    QTest::newRow("browse") << 3 << "tab_browse" << QString("Browse content") + QString(5, ' ');
    QTest::newRow("query") << 4 << "tab_query" << QString("Query") + QString(14, ' ');
}

void MainWindowFormTest::tabTitlesKeepTheirBlanks()
{
    QFETCH(int, index);
    QFETCH(QString, page);
    QFETCH(QString, title);
    auto* tabs = formChild<QTabWidget>(m_window.get(), "m_tabs");
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 5);
    QCOMPARE(tabs->widget(index)->objectName(), page);
    QCOMPARE(tabs->tabText(index), title);
    QCOMPARE(tabs->elideMode(), Qt::ElideNone);
    QVERIFY(!tabs->usesScrollButtons());
}

void MainWindowFormTest::imageTabIsEmpty()
{
    auto* page = formChild<QWidget>(m_window.get(), "tab_image");
    QVERIFY(page);
    QVERIFY(!page->layout());
    QVERIFY(page->findChildren<QWidget*>().isEmpty());
}

void MainWindowFormTest::gridCells_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QRect>("cell"); // column, row, column span, row span

    const auto row = [](const char* widget, const char* layout, int r, int c, int rs, int cs) {
        QTest::newRow(widget) << QString(widget) << QString(layout) << QRect(c, r, cs, rs);
    };
    row("m_music_rendererCombo", "gridLayout", 0, 0, 1, 4);
    row("m_music_playlistCombo", "gridLayout", 0, 4, 1, 1);
    row("m_music_playButton", "gridLayout", 1, 0, 1, 1);
    row("m_music_stopButton", "gridLayout", 1, 1, 1, 1);
    row("m_music_prevButton", "gridLayout", 2, 0, 1, 1);
    row("m_music_nextButton", "gridLayout", 2, 1, 1, 1);
    row("m_music_seekBackButton", "gridLayout", 3, 0, 1, 1);
    row("m_music_seekForwButton", "gridLayout", 3, 1, 1, 1);
    row("m_music_metadataField", "gridLayout", 1, 2, 2, 2);
    row("m_music_playlistView", "gridLayout", 1, 4, 3, 1);
    row("m_music_progressStack", "gridLayout", 3, 2, 1, 1);
    row("m_music_durationLabel", "gridLayout", 3, 3, 1, 1);
    row("m_video_playButton", "gridLayout_2", 0, 0, 1, 1);
    row("m_video_stopButton", "gridLayout_2", 0, 1, 1, 1);
    row("m_video_seekForwButton", "gridLayout_2", 0, 2, 1, 1);
    row("m_video_videoLabel", "gridLayout_2", 0, 3, 3, 2);
    row("m_video_prevButton", "gridLayout_2", 1, 0, 1, 1);
    row("m_video_nextButton", "gridLayout_2", 1, 1, 1, 1);
    row("m_video_seekBackButton", "gridLayout_2", 1, 2, 1, 1);
    row("m_video_progressStack", "gridLayout_2", 3, 0, 1, 3);
    row("m_video_durationLabel", "gridLayout_2", 3, 3, 1, 1);
    row("m_video_metadataField", "gridLayout_2", 3, 4, 1, 1);
    row("label_2", "gridLayout_3", 0, 0, 1, 1);
    row("m_browse_resultsLabel", "gridLayout_3", 0, 1, 1, 1);
    row("m_browse_errorLabel", "gridLayout_3", 0, 3, 1, 4);
    row("m_browse_resultsView", "gridLayout_3", 1, 0, 3, 3);
    row("m_browse_playlistCombo", "gridLayout_3", 1, 3, 1, 4);
    row("m_browse_executeButton", "gridLayout_3", 2, 3, 1, 1);
    row("m_browse_clearButton", "gridLayout_3", 2, 4, 1, 1);
    row("m_browse_addButton", "gridLayout_3", 2, 5, 1, 1);
    row("m_browse_metadataButton", "gridLayout_3", 2, 6, 1, 1);
    row("m_browse_metadataField", "gridLayout_3", 3, 3, 1, 2);
    row("m_browse_pictureField", "gridLayout_3", 3, 5, 1, 2);
    row("label_5", "gridLayout_4", 0, 0, 1, 1);
    row("m_query_resultsLabel", "gridLayout_4", 0, 1, 1, 1);
    row("m_query_errorLabel", "gridLayout_4", 0, 3, 1, 4);
    row("m_query_resultsView", "gridLayout_4", 1, 0, 3, 3);
    row("m_query_playlistCombo", "gridLayout_4", 1, 3, 1, 4);
    row("m_query_createPlaylistButton", "gridLayout_4", 2, 3, 1, 1);
    row("m_query_addButton", "gridLayout_4", 2, 4, 1, 1);
    row("m_query_extendButton", "gridLayout_4", 2, 5, 1, 1);
    row("m_query_executeButton", "gridLayout_4", 2, 6, 1, 1);
    row("m_query_queryCombo", "gridLayout_4", 3, 3, 1, 4);
}

void MainWindowFormTest::gridCells()
{
    QFETCH(QString, widget);
    QFETCH(QString, layout);
    QFETCH(QRect, cell);
    auto* grid = m_window->findChild<QGridLayout*>(layout);
    auto* child = m_window->findChild<QWidget*>(widget);
    QVERIFY(grid);
    QVERIFY(child);
    const int at = grid->indexOf(child);
    QVERIFY2(at >= 0, "widget is not in that layout");
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QRect(column, row, columnSpan, rowSpan), cell);
}

void MainWindowFormTest::transportButtons()
{
    const QStringList names = { "m_music_playButton",     "m_music_stopButton",
                                "m_music_prevButton",     "m_music_nextButton",
                                "m_music_seekBackButton", "m_music_seekForwButton",
                                "m_video_playButton",     "m_video_stopButton",
                                "m_video_prevButton",     "m_video_nextButton",
                                "m_video_seekBackButton", "m_video_seekForwButton" };
    for (const QString& name : names) {
        auto* button = m_window->findChild<QToolButton*>(name);
        QVERIFY2(button, qPrintable(name));
        QCOMPARE(button->minimumSize(), QSize(80, 80));
        QCOMPARE(button->iconSize(), QSize(60, 60));
        QCOMPARE(button->sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
        QVERIFY(button->icon().isNull());
    }
    QCOMPARE(formChild<QToolButton>(m_window.get(), "m_music_seekBackButton")->text(),
             QStringLiteral("< Seek"));
    QCOMPARE(formChild<QToolButton>(m_window.get(), "m_query_createPlaylistButton")->text(),
             QStringLiteral("Create new\n playlist from\n result set"));
    QCOMPARE(formChild<QToolButton>(m_window.get(), "m_browse_metadataButton")->text(),
             QStringLiteral("Show all\n metadata"));
}

void MainWindowFormTest::elevenBuiltInQueries()
{
    auto* combo = formChild<QComboBox>(m_window.get(), "m_query_queryCombo");
    QVERIFY(combo);
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    const QStringList expected = { "All songs",
                                   "Recently added songs",
                                   "Recently played songs",
                                   "Most played songs",
                                   "All albums",
                                   "All artists",
                                   "All playlists",
                                   "Favorite songs",
                                   "Never played songs",
                                   "Downloaded songs",
                                   "All videos (blocking query)" };
    QCOMPARE(texts, expected);
    QCOMPARE(combo->font().pointSize(), 20);
}

void MainWindowFormTest::menuTitlesKeepTheirBlanks()
{
    QStringList titles;
    for (QAction* action : m_window->menuBar()->actions())
        titles << action->menu()->objectName() + '=' + action->text();
    const QStringList expected = { "menuMain=Main" + QString(14, ' '),
                                   "menuRenderers=Renderers" + QString(11, ' '),
                                   "menuPlaylists=Playlists" + QString(15, ' '),
                                   "menuQuery=Query" + QString(15, ' ') };
    QCOMPARE(titles, expected);
    QCOMPARE(m_window->menuBar()->font().pointSize(), 18);
    QVERIFY(!formChild<QMenu>(m_window.get(), "menuMain")->separatorsCollapsible());
    QVERIFY(formChild<QMenu>(m_window.get(), "menuQuery")->separatorsCollapsible());
}

void MainWindowFormTest::menuEntries_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("entries"); // object name=text, "-" for a separator

    QTest::newRow("Main") << "menuMain"
                          << QStringList{ "m_actionPlugins=Plugins", "-", "m_actionHelp=Help", "-",
                                          "m_actionExit=Exit" };
    QTest::newRow("Renderers") << "menuRenderers"
                               << QStringList{ "m_actionVolume=Volume...",
                                               "m_actionShowPauseFrame=Pause frame",
                                               "-",
                                               "m_actionAutoAdvance=Auto Advance",
                                               "-",
                                               "m_menuPause_At=Pause At..." };
    QTest::newRow("Pause At") << "m_menuPause_At"
                              << QStringList{ "m_action0_sec=0 sec", "m_action1_sec=1 sec",
                                              "m_action3_sec=3 sec", "m_action6_sec=6 sec",
                                              "m_action10_sec=10 sec" };
    QTest::newRow("Playlists") << "menuPlaylists"
                               << QStringList{
                                      "m_actionCreateNew=Create new...",
                                      "m_actionLoad=Load...",
                                      "m_actionSave=Save",
                                      "m_actionDelete=Delete",
                                      "m_actionDeletePersistent=Delete from tracker",
                                      "m_actionClear=Clear",
                                      "m_actionRemoveCurrent=Remove current",
                                      "m_actionRemoveSeveralSelected=Remove several selected",
                                      "-",
                                      "m_actionPlayUri=Play uri...",
                                      "m_actionShuffle=Shuffle",
                                      "m_actionRepeat=Repeat all",
                                      "m_actionSortBy=Sort by..."
                                  };
    QTest::newRow("Sort by") << "m_actionSortBy"
                             << QStringList{ "m_actionAtoZ=A-Z", "m_actionZtoA=Z-A", "-",
                                             "m_actionShortToLong=Duration short -> long",
                                             "m_actionLongToShort=Duration long -> short" };
    QTest::newRow("Query") << "menuQuery"
                           << QStringList{ "m_actionSelectSources=Select sources...",
                                           "m_actionSearch=Search...",
                                           "-",
                                           "m_actionSourceProperties=Source properties...",
                                           "-",
                                           "m_actionShowAllMetadata=Show all metadata...",
                                           "m_actionLaunchBrowser=Launch browser",
                                           "m_actionQuery_properties=Query properties" };
}

void MainWindowFormTest::menuEntries()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, entries);
    auto* found = m_window->findChild<QMenu*>(menu);
    QVERIFY(found);
    QStringList actual;
    for (QAction* action : found->actions()) {
        if (action->isSeparator())
            actual << "-";
        else if (action->menu())
            actual << action->menu()->objectName() + '=' + action->text();
        else
            actual << action->objectName() + '=' + action->text();
        if (!action->isSeparator() && !action->menu())
            QCOMPARE(action->parent(), m_window.get());
    }
    QCOMPARE(actual, entries);
    QCOMPARE(found->font().pointSize(), 18);
}

void MainWindowFormTest::checkableEntries()
{
    const auto action = [this](const char* name) {
        return formChild<QAction>(m_window.get(), name);
    };
    QVERIFY(action("m_actionShowPauseFrame")->isCheckable());
    QVERIFY(!action("m_actionShowPauseFrame")->isChecked());
    QVERIFY(action("m_actionAutoAdvance")->isCheckable());
    QVERIFY(action("m_actionAutoAdvance")->isChecked());
    QVERIFY(action("m_actionShuffle")->isCheckable());
    QVERIFY(!action("m_actionShuffle")->isChecked());
    QVERIFY(!action("m_actionVolume")->isCheckable());
    QVERIFY(!action("m_actionRepeat")->isCheckable());
    QVERIFY(action("m_actionRepeat")->isEnabled());
    QVERIFY(!m_window->findChild<QAction*>("m_action2_sec"));
}

void MainWindowFormTest::windowCannotShrinkBelowMinimum()
{
    m_window->resize(100, 100);
    QCOMPARE(m_window->size(), QSize(864, 400));
}

ULVO_TEST_MAIN(MainWindowFormTest)
#include "tst_gui_form.moc"
