/*
 * Runs the query tab inside the whole program, over a fixture store, to check that query results
 * reach a playlist and that the program can be closed in the middle of a query. The store path is
 * put in the environment once, before any hub is started; each test then gets its own hub and
 * window. Tests press the form's buttons and read the execute button's text as the state of the
 * query. Playlists live in a registry that outlasts the hub, so they are removed after each test.
 */
#include "ContentStore.h"
#include "GuiProgram.h"
#include "GuiTestSupport.h"
#include "LogCapture.h"
#include "ModalDialogCloser.h"
#include "ProgramLaunch.h"
#include "TestEnvironment.h"
#include "UlvoGUIMain.h"
#include "UlvoMainWindow.h"
#include "UlvoPlaylist.h"
#include "UlvoRegistry.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString kExecuteFace = QStringLiteral("Execute\nquery");
const QString kFetchRestFace = QStringLiteral("Fetch\nrest");
const int kWait = 10000;
// These numbers are positions in the query combo box, so they must follow its order of entries.
const int kAllSongs = 0;
const int kRecentlyPlayedSongs = 2;
const int kAllAlbums = 4;

} // namespace

// The query tab inside the whole program: the hub with its four controllers,
// the real tracker model factory over a fixture store, the query properties
// dialog and an empty playlist that Append fills.
class TestContentHub : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fetchRestThenAppendFillsAnEmptyPlaylist();
    void appendAddsNothingFromAlbumsOrAnEmptyResult();
    void closingTheWindowWhileAQueryStreams();

private:
    template <typename T> T* widget(const char* name) const
    {
        return formChild<T>(m_window, name);
    }
    bool waitForFace(const QString& face);
    bool runQuery(int index);
    void setBlockSizes(int first, int streaming);
    UlvoPlaylist* createCurrentEmptyPlaylist();

    QTemporaryDir m_dir;
    // Owned by the test and deleted in cleanup(). A test that deletes it earlier must set it to
    // null, which makes the later delete harmless.
    UlvoGUIMain* m_hub = nullptr;
    // Turns null when the window is destroyed, which lets cleanup() skip a window that a test has
    // already closed.
    QPointer<UlvoMainWindow> m_window;
};

void TestContentHub::initTestCase()
{
    QVERIFY(m_dir.isValid());
    isolateGuiSettings(m_dir);
    const QString store = m_dir.filePath(QStringLiteral("media.db"));
    QString error;
    QVERIFY2(ContentStore::build(store, &error), qPrintable(error));
    // Has to be set before init() starts the program, or the hub would not be working on the
    // fixture store.
    qputenv("ULVO_STORE", QFile::encodeName(store));
}

void TestContentHub::init()
{
    m_hub = ProgramLaunch::start(nullptr, &m_window);
    QVERIFY(m_window);
    // The button stays disabled until the query engine is ready; a click before that would do
    // nothing.
    QTRY_VERIFY_WITH_TIMEOUT(widget<QAbstractButton>("m_query_executeButton")->isEnabled(), kWait);
}

void TestContentHub::cleanup()
{
    if (m_window)
        m_window->close();
    // Deferred deletions are not carried out by plain event processing at this point, so they are
    // sent by hand, here and again after the hub is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete m_hub;
    m_hub = nullptr;
    // The registry is shared by the whole process, so a playlist left here would show up in the
    // next test.
    for (UlvoPlaylist* playlist : UlvoRegistry::instance()->playlists())
        UlvoRegistry::instance()->removePlaylist(playlist->id());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool TestContentHub::waitForFace(const QString& face)
{
    auto* button = widget<QAbstractButton>("m_query_executeButton");
    if (QTest::qWaitFor([&] { return button->text() == face; }, kWait))
        return true;
    qWarning() << "execute button reads" << button->text() << "not" << face;
    return false;
}

// Suits results that fit in the first block. A larger one stops at "Fetch\nrest", and the wait
// then ends in false after ten seconds.
bool TestContentHub::runQuery(int index)
{
    widget<QComboBox>("m_query_queryCombo")->setCurrentIndex(index);
    widget<QAbstractButton>("m_query_executeButton")->click();
    return waitForFace(kExecuteFace);
}

void TestContentHub::setBlockSizes(int first, int streaming)
{
    // trigger() returns while the dialog is still open, so the fields can be filled in from here.
    widget<QAction>("m_actionQuery_properties")->trigger();
    auto* dialog = m_window->findChild<QDialog*>(QStringLiteral("QueryPropertiesDialog"));
    QVERIFY(dialog && dialog->isVisible());
    formChild<QSpinBox>(dialog, "m_firstBlockSizeSpinBox")->setValue(first);
    formChild<QSpinBox>(dialog, "m_streamBlockSizeSpinBox")->setValue(streaming);
    formChild<QDialogButtonBox>(dialog, "m_buttonBox")->button(QDialogButtonBox::Ok)->click();
    // A changed streaming size rebuilds the model factory, which disables the button for a while.
    QTRY_VERIFY_WITH_TIMEOUT(widget<QAbstractButton>("m_query_executeButton")->isEnabled(), kWait);
}

UlvoPlaylist* TestContentHub::createCurrentEmptyPlaylist()
{
    // Must exist before the action is triggered: its callback presses OK while the creation dialog
    // is up.
    ModalDialogCloser closer(
        [](QWidget* dialog) { formChild<QAbstractButton>(dialog, "m_okButton")->click(); });
    widget<QAction>("m_actionCreateNew")->trigger();
    auto* combo = widget<QComboBox>("m_query_playlistCombo");
    if (!QTest::qWaitFor([combo] { return combo->count() > 0; }, kWait))
        return nullptr;
    // The new playlist is taken to be the last entry; its id is stored as the entry's user data.
    combo->setCurrentIndex(combo->count() - 1);
    return UlvoRegistry::instance()->playlist(combo->currentData(Qt::UserRole).toString());
}

void TestContentHub::fetchRestThenAppendFillsAnEmptyPlaylist()
{
    LogCapture log;
    // A first block of 10 out of 30 songs leaves 20 to fetch, so the button must stop at
    // "Fetch\nrest".
    setBlockSizes(10, 2000);
    QVERIFY(log.contains(
        QStringLiteral("void UlvoSourceController::setNewQueryProperties(int, int) 10 2000")));
    UlvoPlaylist* playlist = createCurrentEmptyPlaylist();
    QVERIFY(playlist);
    QCOMPARE(playlist->size(), 0);

    widget<QComboBox>("m_query_queryCombo")->setCurrentIndex(kAllSongs);
    widget<QAbstractButton>("m_query_executeButton")->click();
    QVERIFY(waitForFace(kFetchRestFace));
    auto* view = widget<QListView>("m_query_resultsView");
    QCOMPARE(view->model()->rowCount(), 10);
    widget<QAbstractButton>("m_query_executeButton")->click();
    QVERIFY(waitForFace(kExecuteFace));
    QAbstractItemModel* songs = view->model();
    QCOMPARE(songs->rowCount(), ContentStore::SongCount);

    // Nothing selected: every row, in order.
    widget<QAbstractButton>("m_query_addButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(playlist->size(), ContentStore::SongCount, kWait);
    // The logged numbers are the first and last row: 30 songs give 0 to 29, and the single row
    // below gives 7 to 7.
    QVERIFY(log.contains(QStringLiteral("UlvoPlaylistController::addToPlaylist 0 29")));
    auto* items = playlist->model();
    for (int row = 0; row < songs->rowCount(); ++row) {
        QCOMPARE(items->data(items->index(row, 1)).toString(),
                 songs->data(songs->index(row, 1)).toString());
    }

    // One row selected: that row only.
    view->setCurrentIndex(songs->index(7, 1));
    widget<QAbstractButton>("m_query_addButton")->click();
    QTRY_COMPARE_WITH_TIMEOUT(playlist->size(), ContentStore::SongCount + 1, kWait);
    QVERIFY(log.contains(QStringLiteral("UlvoPlaylistController::addToPlaylist 7 7")));
    // The extra song lands behind the first 30, at index 30.
    QCOMPARE(items->data(items->index(ContentStore::SongCount, 1)).toString(),
             songs->data(songs->index(7, 1)).toString());
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestContentHub::appendAddsNothingFromAlbumsOrAnEmptyResult()
{
    UlvoPlaylist* playlist = createCurrentEmptyPlaylist();
    QVERIFY(playlist);
    LogCapture log;

    // Before any query there is no result to append.
    widget<QAbstractButton>("m_query_addButton")->click();
    QVERIFY(!log.contains(QStringLiteral("UlvoPlaylistController::addToPlaylist")));

    QVERIFY(runQuery(kAllAlbums));
    widget<QAbstractButton>("m_query_addButton")->click();
    // Albums are not playable items, so Append must stop before it reaches the playlist
    // controller.
    QVERIFY(!log.contains(QStringLiteral("UlvoPlaylistController::addToPlaylist")));

    QVERIFY(runQuery(kRecentlyPlayedSongs));
    widget<QAbstractButton>("m_query_addButton")->click();
    // No fixture song has been played, so the result has no rows. Its last row is 0 - 1 = -1,
    // which makes an empty range.
    QVERIFY(log.contains(QStringLiteral("UlvoPlaylistController::addToPlaylist 0 -1")));
    // Gives a queued insertion the chance to arrive before the size is checked.
    QCoreApplication::processEvents();
    QCOMPARE(playlist->size(), 0);
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestContentHub::closingTheWindowWhileAQueryStreams()
{
    // After 5 rows, 25 remain. In blocks of 3 that takes nine deliveries, so the window is closed
    // while rows are still due.
    setBlockSizes(5, 3);
    widget<QComboBox>("m_query_queryCombo")->setCurrentIndex(kAllSongs);
    widget<QAbstractButton>("m_query_executeButton")->click();
    QVERIFY(waitForFace(kFetchRestFace));
    widget<QAbstractButton>("m_query_executeButton")->click();
    // Opened after the second click, so the checks for warnings cover the shutdown alone.
    LogCapture log;

    widget<QAction>("m_actionExit")->trigger();
    // The window is deleted later, not at once; this makes the deletion happen before the hub is
    // destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_window.isNull());
    delete m_hub;
    m_hub = nullptr;
    // The rest of the stream finds nobody to report to: the engine's thread
    // ended with the hub, and what it queued before is delivered here.
    GuiProgram::drainEvents();

    QVERIFY(log.containsInOrder({ QStringLiteral("UlvoGUIMain::~UlvoGUIMain"),
                                  QStringLiteral("UlvoSourceController::~UlvoSourceController"),
                                  QStringLiteral("UlvoQueryController::~UlvoQueryController") }));
    QCOMPARE(log.texts(QtWarningMsg), QStringList());
    QCOMPARE(log.texts(QtCriticalMsg), QStringList());
}

ULVO_TEST_MAIN(TestContentHub)
#include "tst_gui_content_hub.moc"
