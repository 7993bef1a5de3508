/*
 * Tests the query controller through the form's buttons, over a real store on disk. A query starts
 * from the combo box and the execute button, whose text shows the state: "Cancel" while rows are
 * awaited, "Fetch\nrest" when a first block is in and more remain, "Execute\nquery" when idle.
 * Extending replaces the shown result with one built from the selected row. The model factory
 * opens the store named in the environment, so a test that needs another store sets the path first
 * and then rebuilds the factory or the controller. The last tests write to the store through a
 * second connection and expect the shown result to follow.
 */
#include "ContentStore.h"
#include "GuiTestSupport.h"
#include "LogCapture.h"
#include "TestEnvironment.h"
#include "UlvoMainWindow.h"
#include "UlvoMediaStore.h"
#include "UlvoSourceController.h"
#include "UlvoTrackerModel.h"
#include "UlvoTransaction_p.h"

#include "QSparqlQueryModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The button's text is the only view the tests have of the engine's state, so these must match the
// form's texts exactly, line break included.
const QString kExecuteFace = QStringLiteral("Execute\nquery");
const QString kCancelFace = QStringLiteral("Cancel");
const QString kFetchRestFace = QStringLiteral("Fetch\nrest");
const int kWait = 10000;

// The values are positions in the query combo box and also the numbers logged by
// "UlvoQueryController::query", so they cannot be renumbered freely.
enum QueryIndex {
    AllSongs = 0,
    RecentlyPlayedSongs = 2,
    AllAlbums = 4,
    AllArtists = 5,
    AllPlaylists = 6,
    AllVideos = 10
};

// The one query that goes through SPARQL, as the store's driver is given it.
const char* const kVideoQuery =
    "SELECT ?video nfo:fileName(?video) nie:url(?video) ?length nfo:fileSize(?video)WHERE {"
    "    ?video a nmm:Video .    OPTIONAL    {      ?video nfo:duration ?length .    } }"
    " ORDER BY nfo:fileName(?video)";

// The video query is not a tracker model; the table marks it so.
const int kSparqlResult = -1;

// Column 1 holds the text the view shows; column 0 of a song result holds its id. The model must
// not be null.
QStringList columnTexts(const QAbstractItemModel* model, int column = 1)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->data(model->index(row, column)).toString();
    return texts;
}

} // namespace

// The query tab driven through its buttons, with the real tracker model
// factory over a small fixture store.
class TestQueryEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void queryIndexSelectsTheQueryType_data();
    void queryIndexSelectsTheQueryType();
    void unknownIndexChangesNothing_data();
    void unknownIndexChangesNothing();
    void executeCancelFetchRestExecute();
    void firstBlockHoldingEverythingCompletes();
    void emptyResultCompletes();

    void extendArtistToAlbumsToSongs();
    void extendPlaylistToSongs();
    void nonExtendableSelection_data();
    void nonExtendableSelection();

    void replacedResultsAreReleased();
    void lateSignalsOfAReleasedResultAreIgnored();

    void blockSizes_data();
    void blockSizes();
    void fetchRestAfterAFactoryRebuild();
    void factoryThatCannotOpenKeepsButtonsDisabled();
    void failingQueryShowsItsError();

    void fetchRestOfAVideoResultIsRefused();

    void songResultFollowsTheIndex();
    void videoResultFollowsTheIndex();

private:
    QAbstractButton* executeButton() const;
    QAbstractButton* extendButton() const;
    QListView* view() const;
    QComboBox* queryCombo() const;
    QString resultsLabel() const;
    // Runs built-in query `index` and waits for its completion.
    bool runQuery(int index);
    bool waitForFace(const QString& face);
    bool select(const QString& text);
    void useStore(const QString& path);
    void rebuildFactoryAndWait(int firstBlockSize, int streamingBlockSize);
    // A window and controller over a copy of the fixture store, shown.
    QString restartOnACopy();
    QString topRowText() const;

    QTemporaryDir m_dir;
    QString m_storePath;
    // Turns null when the window is deleted, so a second cleanup() in the same test finds nothing
    // to delete.
    QPointer<UlvoMainWindow> m_window;
    // Owned by the test. cleanup() sets it to null because restartOnACopy() calls cleanup() in
    // mid-test and the framework calls it again at the end.
    UlvoSourceController* m_controller = nullptr;
};

void TestQueryEngine::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Has to come before the first window is built, and init() builds one for each test.
    isolateGuiSettings(m_dir);
    m_storePath = m_dir.filePath(QStringLiteral("media.db"));
    QString error;
    QVERIFY2(ContentStore::build(m_storePath, &error), qPrintable(error));
    useStore(m_storePath);
}

// Changes the environment only. A factory that is already open keeps its store, so callers follow
// this with a new controller or a changed streaming size.
void TestQueryEngine::useStore(const QString& path)
{
    qputenv("ULVO_STORE", QFile::encodeName(path));
}

void TestQueryEngine::init()
{
    // An earlier test may have left the path of a broken or unopenable store behind.
    useStore(m_storePath);
    m_window = new UlvoMainWindow(nullptr);
    m_controller = new UlvoSourceController(nullptr, m_window);
    // The factory gets ready in the background. Until then both buttons are disabled, and a click
    // on them would be lost.
    QTRY_VERIFY_WITH_TIMEOUT(executeButton()->isEnabled(), kWait);
    QVERIFY(extendButton()->isEnabled());
}

void TestQueryEngine::cleanup()
{
    // The controller works on the window's widgets, so it goes first. Results that were marked for
    // later deletion are then flushed, so that none reaches into the next test.
    delete m_controller;
    m_controller = nullptr;
    delete m_window;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QAbstractButton* TestQueryEngine::executeButton() const
{
    return formChild<QAbstractButton>(m_window, "m_query_executeButton");
}

QAbstractButton* TestQueryEngine::extendButton() const
{
    return formChild<QAbstractButton>(m_window, "m_query_extendButton");
}

QListView* TestQueryEngine::view() const
{
    return formChild<QListView>(m_window, "m_query_resultsView");
}

QComboBox* TestQueryEngine::queryCombo() const
{
    return formChild<QComboBox>(m_window, "m_query_queryCombo");
}

QString TestQueryEngine::resultsLabel() const
{
    return formChild<QLabel>(m_window, "m_query_resultsLabel")->text();
}

// Runs the event loop until the button shows the text, for at most ten seconds. On a timeout it
// logs the text found, since the caller's check reports no more than false.
bool TestQueryEngine::waitForFace(const QString& face)
{
    if (QTest::qWaitFor([&] { return executeButton()->text() == face; }, kWait))
        return true;
    qWarning() << "execute button reads" << executeButton()->text() << "not" << face;
    return false;
}

// The click turns the text to "Cancel" at once, so the wait cannot be satisfied by the idle text
// from before. It fits results that end within the first block; a longer one stays at
// "Fetch\nrest" and gives false.
bool TestQueryEngine::runQuery(int index)
{
    queryCombo()->setCurrentIndex(index);
    executeButton()->click();
    return waitForFace(kExecuteFace);
}

// Makes the first row whose column 1 equals the text the current one. The match is on the whole
// text, so "Aamu" does not hit "Aamu 1". If nothing matches, the current row is left alone.
bool TestQueryEngine::select(const QString& text)
{
    QAbstractItemModel* model = view()->model();
    const QModelIndexList found = model->match(model->index(0, 1), Qt::DisplayRole, text, 1,
                                               Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    view()->setCurrentIndex(found.first());
    return true;
}

// The factory is rebuilt only if the streaming size changes. With the usual 2000 only the first
// block size is new, the button stays enabled and this returns at once.
void TestQueryEngine::rebuildFactoryAndWait(int firstBlockSize, int streamingBlockSize)
{
    m_controller->setNewQueryProperties(firstBlockSize, streamingBlockSize);
    QTRY_VERIFY_WITH_TIMEOUT(executeButton()->isEnabled(), kWait);
}

// Each row gives the combo position, the expected model type and whether its rows can go into a
// playlist. Albums and artists are the two that cannot, while playlists can.
void TestQueryEngine::queryIndexSelectsTheQueryType_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("trackerType");
    QTest::addColumn<bool>("playable");

    QTest::newRow("0 All songs") << 0 << int(UlvoTrackerModel::AllSongs) << true;
    QTest::newRow("1 Recently added") << 1 << int(UlvoTrackerModel::RecentlyAddedSongs) << true;
    QTest::newRow("2 Recently played") << 2 << int(UlvoTrackerModel::RecentlyPlayedSongs) << true;
    QTest::newRow("3 Most played") << 3 << int(UlvoTrackerModel::MostPlayedSongs) << true;
    QTest::newRow("4 All albums") << 4 << int(UlvoTrackerModel::AllAlbums) << false;
    QTest::newRow("5 All artists") << 5 << int(UlvoTrackerModel::AllArtists) << false;
    QTest::newRow("6 All playlists") << 6 << int(UlvoTrackerModel::AllPlaylists) << true;
    QTest::newRow("7 Favorite") << 7 << int(UlvoTrackerModel::FavouriteSongs) << true;
    QTest::newRow("8 Never played") << 8 << int(UlvoTrackerModel::NeverPlayedSongs) << true;
    QTest::newRow("9 Downloaded") << 9 << int(UlvoTrackerModel::DownloadedSongs) << true;
    // The video query is marked with kSparqlResult, which sends the test into its other branch.
    QTest::newRow("10 All videos") << 10 << kSparqlResult << true;
}

void TestQueryEngine::queryIndexSelectsTheQueryType()
{
    QFETCH(int, index);
    QFETCH(int, trackerType);
    QFETCH(bool, playable);
    LogCapture log;

    QVERIFY(runQuery(index));

    QAbstractItemModel* model = m_controller->queryModel();
    QVERIFY(model);
    QCOMPARE(view()->model(), model);
    // The view must show column 1; column 0 would show ids.
    QCOMPARE(view()->modelColumn(), 1);
    auto* trackerModel = qobject_cast<UlvoTrackerModel*>(model);
    if (trackerType == kSparqlResult) {
        QVERIFY(!trackerModel);
        auto* sparqlModel = qobject_cast<QSparqlQueryModel*>(model);
        QVERIFY(sparqlModel);
        QCOMPARE(sparqlModel->query().type(), QSparqlQuery::SelectStatement);
        QCOMPARE(sparqlModel->query().query(), QString::fromLatin1(kVideoQuery));
        // One column for each of the five expressions the query selects.
        QCOMPARE(model->columnCount(), 5);
        // The fixture stores clip-b before clip-a, so this order can come only from the query's
        // ORDER BY.
        QCOMPARE(columnTexts(model), ContentStore::videoFileNames());
    } else {
        QVERIFY(trackerModel);
        QCOMPARE(int(trackerModel->queryType()), trackerType);
    }
    QCOMPARE(m_controller->playableItemsInQueryModel(), playable);
    QVERIFY(extendButton()->isEnabled());
    QVERIFY(log.containsInOrder({ QStringLiteral("UlvoSourceController::executeQuery"),
                                  QStringLiteral("UlvoQueryController::query %1").arg(index),
                                  QStringLiteral("UlvoMainWindow::showQueryResults"),
                                  QStringLiteral("UlvoQueryController::modelUpdatedSlot") }));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestQueryEngine::unknownIndexChangesNothing_data()
{
    QTest::addColumn<bool>("extraEntry");
    QTest::newRow("no combo entry") << false;
    QTest::newRow("entry beyond the built-in queries") << true;
}

void TestQueryEngine::unknownIndexChangesNothing()
{
    // Two ways to have no valid query: -1 when no entry is chosen, and an added entry with a
    // position past the last built-in one.
    QFETCH(bool, extraEntry);
    QVERIFY(runQuery(AllAlbums));
    // A guarded pointer, so that a result released by mistake reads as null instead of dangling.
    QPointer<QAbstractItemModel> shown = view()->model();
    LogCapture log;

    if (extraEntry) {
        queryCombo()->addItem(QStringLiteral("Not a built-in query"));
        queryCombo()->setCurrentIndex(queryCombo()->count() - 1);
    } else {
        queryCombo()->setCurrentIndex(-1);
    }
    executeButton()->click();
    // Carries out pending deletions first; otherwise a result already marked for deletion would
    // still look alive below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QVERIFY(log.contains(QStringLiteral("Unknown index.")));
    QVERIFY(shown);
    QCOMPARE(view()->model(), shown.data());
    QCOMPARE(m_controller->queryModel(), shown.data());
    QCOMPARE(executeButton()->text(), kExecuteFace);
    // The rows shown are albums, but the engine no longer knows what they are.
    QVERIFY(m_controller->playableItemsInQueryModel());
    // Albums can normally be extended. Here that is refused, because the unknown index has
    // replaced the engine's record of what the rows are.
    QVERIFY(select(QStringLiteral("Aamu")));
    extendButton()->click();
    QVERIFY(log.contains(QStringLiteral("Not extendable item!")));
    QCOMPARE(view()->model(), shown.data());
}

void TestQueryEngine::executeCancelFetchRestExecute()
{
    // 10 of the 30 songs in the first block force the stop at "Fetch\nrest".
    rebuildFactoryAndWait(10, 2000);
    queryCombo()->setCurrentIndex(AllSongs);
    LogCapture log;

    executeButton()->click();
    // Checked without running the event loop: the state must change within the click itself.
    QCOMPARE(executeButton()->text(), kCancelFace);
    QVERIFY(!extendButton()->isEnabled());
    // While it reads "Cancel" a click only logs; the query runs on.
    executeButton()->click();
    QCOMPARE(executeButton()->text(), kCancelFace);
    QVERIFY(log.contains(QStringLiteral("UlvoQueryController::cancelOngoingQuery")));

    QVERIFY(waitForFace(kFetchRestFace));
    QAbstractItemModel* model = view()->model();
    QCOMPARE(model->rowCount(), 10);
    QCOMPARE(resultsLabel(), QStringLiteral("10 results"));
    QVERIFY(!extendButton()->isEnabled());
    // Gives a late signal the chance to move the state on; the button must still offer the rest
    // afterwards.
    QCoreApplication::processEvents();
    QCOMPARE(executeButton()->text(), kFetchRestFace);

    executeButton()->click();
    QVERIFY(waitForFace(kExecuteFace));
    // Fetching the rest adds rows to the same model and does not make a new one, so pointers and
    // selections stay valid.
    QCOMPARE(view()->model(), model);
    QCOMPARE(model->rowCount(), ContentStore::SongCount);
    QCOMPARE(resultsLabel(), QStringLiteral("30 results"));
    QVERIFY(extendButton()->isEnabled());
    QVERIFY(log.containsInOrder({ QStringLiteral("UlvoQueryController::query 0"),
                                  QStringLiteral("UlvoQueryController::cancelOngoingQuery"),
                                  QStringLiteral("void UlvoQueryController::handleFirstResults()"),
                                  QStringLiteral("void UlvoQueryController::fetchRest()"),
                                  QStringLiteral("UlvoQueryController::modelUpdatedSlot") }));
    // Later blocks insert rows too, but the first-results step may run once per query.
    QCOMPARE(log.count(QStringLiteral("void UlvoQueryController::handleFirstResults()")), 1);
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestQueryEngine::firstBlockHoldingEverythingCompletes()
{
    LogCapture log;
    // All 30 songs fit in the default first block, so the query goes from first results straight
    // to completion, with no fetch in between.
    QVERIFY(runQuery(AllSongs));
    QCOMPARE(view()->model()->rowCount(), ContentStore::SongCount);
    QVERIFY(log.containsInOrder({ QStringLiteral("void UlvoQueryController::handleFirstResults()"),
                                  QStringLiteral("UlvoQueryController::modelUpdatedSlot") }));
    QVERIFY(!log.contains(QStringLiteral("void UlvoQueryController::fetchRest()")));
}

void TestQueryEngine::emptyResultCompletes()
{
    LogCapture log;
    // No fixture song has been played. Without rows the first-results step never runs, so
    // completion alone has to bring the button back to idle.
    QVERIFY(runQuery(RecentlyPlayedSongs));
    QCOMPARE(view()->model()->rowCount(), 0);
    QCOMPARE(resultsLabel(), QStringLiteral("0 results"));
    QVERIFY(!log.contains(QStringLiteral("void UlvoQueryController::handleFirstResults()")));
}

void TestQueryEngine::extendArtistToAlbumsToSongs()
{
    QVERIFY(runQuery(AllArtists));
    // Watches the artist result, which must be deleted once the album result has taken its place.
    QPointer<QAbstractItemModel> artists = view()->model();
    QVERIFY(select(QStringLiteral("Aino")));
    LogCapture log;

    extendButton()->click();
    // Extending passes through the same states as executing, beginning with "Cancel" inside the
    // click.
    QCOMPARE(executeButton()->text(), kCancelFace);
    QVERIFY(waitForFace(kExecuteFace));
    auto* albums = qobject_cast<UlvoTrackerModel*>(view()->model());
    QVERIFY(albums);
    QCOMPARE(albums->queryType(), UlvoTrackerModel::AlbumsOfArtist);
    QCOMPARE(columnTexts(albums), (QStringList{ QStringLiteral("Aamu"), QStringLiteral("Ilta") }));
    QVERIFY(!m_controller->playableItemsInQueryModel());
    // The deletion comes through the event loop, not in the click, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(artists.isNull(), kWait);

    QVERIFY(select(QStringLiteral("Ilta")));
    extendButton()->click();
    QVERIFY(waitForFace(kExecuteFace));
    auto* songs = qobject_cast<UlvoTrackerModel*>(view()->model());
    QVERIFY(songs);
    QCOMPARE(songs->queryType(), UlvoTrackerModel::SongsOfAlbum);
    QCOMPARE(columnTexts(songs),
             (QStringList{ QStringLiteral("Ilta 1"), QStringLiteral("Ilta 2") }));
    // The header of column 0 names the key that the next extend step uses.
    QCOMPARE(songs->headerData(0, Qt::Horizontal).toString(), QStringLiteral("songId"));
    QVERIFY(m_controller->playableItemsInQueryModel());

    // A song extends to a result keyed by its id.
    QVERIFY(select(QStringLiteral("Ilta 2")));
    // Read before the click, because extending replaces and releases `songs`.
    const int songId = songs->data(songs->index(1, 0)).toInt();
    extendButton()->click();
    QVERIFY(waitForFace(kExecuteFace));
    auto* song = qobject_cast<UlvoTrackerModel*>(view()->model());
    QVERIFY(song);
    QCOMPARE(song->queryType(), UlvoTrackerModel::SongById);
    QCOMPARE(columnTexts(song), QStringList{ QStringLiteral("Ilta 2") });
    QCOMPARE(song->data(song->index(0, 0)).toInt(), songId);

    // The logged numbers are the selected rows: Aino is artist row 0, Ilta is album row 1 and
    // "Ilta 2" is song row 1.
    QVERIFY(log.containsInOrder({ QStringLiteral("UlvoSourceController::extendQuery"),
                                  QStringLiteral("UlvoQueryController::extendQuery 0"),
                                  QStringLiteral("UlvoQueryController::extendQuery 1"),
                                  QStringLiteral("UlvoQueryController::extendQuery 1") }));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestQueryEngine::extendPlaylistToSongs()
{
    QVERIFY(runQuery(AllPlaylists));
    QVERIFY(select(QStringLiteral("Mix")));
    extendButton()->click();
    QVERIFY(waitForFace(kExecuteFace));
    auto* songs = qobject_cast<UlvoTrackerModel*>(view()->model());
    QVERIFY(songs);
    QCOMPARE(songs->queryType(), UlvoTrackerModel::SongsOfPlaylist);
    // "Ilta 2", "Blues 1", "Aamu 1" is not alphabetical, so this shows that the playlist's own
    // order is kept.
    QCOMPARE(columnTexts(songs), ContentStore::mixTitles());
    QVERIFY(m_controller->playableItemsInQueryModel());
}

void TestQueryEngine::nonExtendableSelection_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("messageType");

    // An empty text means that no row is selected. That case logs a warning, while a selected
    // video, which has nothing below it, logs a debug message.
    QTest::newRow("nothing selected")
        << int(AllArtists) << QString() << QStringLiteral("Please select item to extend!")
        << int(QtWarningMsg);
    QTest::newRow("video selected") << int(AllVideos) << QStringLiteral("clip-a.webm")
                                    << QStringLiteral("Not extendable item!") << int(QtDebugMsg);
}

void TestQueryEngine::nonExtendableSelection()
{
    QFETCH(int, index);
    QFETCH(QString, selected);
    QFETCH(QString, message);
    QFETCH(int, messageType);
    QVERIFY(runQuery(index));
    QPointer<QAbstractItemModel> shown = view()->model();
    if (!selected.isEmpty())
        QVERIFY(select(selected));
    LogCapture log;

    extendButton()->click();
    // Flushes pending deletions, so the check on `shown` would reveal a result that was released
    // although nothing replaced it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Searches the messages of the expected type alone, so the right text at the wrong level
    // fails.
    QVERIFY(log.texts(QtMsgType(messageType)).contains(message));
    QVERIFY(shown);
    QCOMPARE(view()->model(), shown.data());
    QCOMPARE(executeButton()->text(), kExecuteFace);
    QVERIFY(extendButton()->isEnabled());
}

void TestQueryEngine::replacedResultsAreReleased()
{
    // Four tracker results and the video result, so replacement is tried within one model class as
    // well as across the two.
    const QList<int> indexes{ AllSongs, AllAlbums, AllArtists, AllPlaylists, AllVideos };
    QList<QPointer<QAbstractItemModel>> results;
    // 20 runs over 5 queries execute each query four times.
    for (int run = 0; run < 20; ++run) {
        QVERIFY(runQuery(indexes.at(run % indexes.size())));
        results.append(view()->model());
        // The view always shows the engine's current, live result.
        QVERIFY(results.last());
        QCOMPARE(m_controller->queryModel(), results.last().data());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Stops one short of the end: the 19 replaced results must be gone, while the last is still on
    // screen.
    for (int run = 0; run < results.size() - 1; ++run)
        QVERIFY2(results.at(run).isNull(), qPrintable(QString::number(run)));
    QVERIFY(results.last());
    QCOMPARE(view()->model(), results.last().data());
}

void TestQueryEngine::lateSignalsOfAReleasedResultAreIgnored()
{
    QVERIFY(runQuery(AllAlbums));
    // A plain pointer is enough here. The replaced result is deleted through the event loop, and
    // nothing between the click and the calls below runs it. Do not add a wait in between.
    auto* released = qobject_cast<UlvoTrackerModel*>(view()->model());
    QVERIFY(released);
    queryCombo()->setCurrentIndex(AllSongs);
    executeButton()->click();
    QCOMPARE(executeButton()->text(), kCancelFace);
    // Opened after the first query has finished, so its own completion message is not counted.
    LogCapture log;

    // Before the released result is gone, it reports once more.
    QMetaObject::invokeMethod(released, "error", Q_ARG(QString, QStringLiteral("late")));
    QMetaObject::invokeMethod(released, "completed");

    // Had the old result's completion been accepted, the button would read "Execute\nquery"
    // although the new query is still running.
    QCOMPARE(executeButton()->text(), kCancelFace);
    QVERIFY(formChild<QLabel>(m_window, "m_query_errorLabel")->text() != QStringLiteral("late"));
    QVERIFY(!log.contains(QStringLiteral("UlvoQueryController::modelUpdatedSlot")));
    QVERIFY(waitForFace(kExecuteFace));
    QCOMPARE(view()->model()->rowCount(), ContentStore::SongCount);
}

// `rebuilt` is true where the streaming size differs from 2000. `firstBlockRows` is the smaller of
// the first block size and the 30 songs: 500 gives 30 and 5 gives 5. A size of 0 sets no limit and
// also gives 30.
void TestQueryEngine::blockSizes_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("streaming");
    QTest::addColumn<bool>("rebuilt");
    QTest::addColumn<int>("firstBlockRows");

    QTest::newRow("first block only (500, 2000)") << 500 << 2000 << false << 30;
    QTest::newRow("small first block (5, 2000)") << 5 << 2000 << false << 5;
    QTest::newRow("streaming size (200, 100)") << 200 << 100 << true << 30;
    QTest::newRow("zeros (0, 0)") << 0 << 0 << true << 30;
}

void TestQueryEngine::blockSizes()
{
    QFETCH(int, first);
    QFETCH(int, streaming);
    QFETCH(bool, rebuilt);
    QFETCH(int, firstBlockRows);
    LogCapture log;

    m_controller->setNewQueryProperties(first, streaming);

    const QString values = QStringLiteral("%1 %2").arg(first).arg(streaming);
    QVERIFY(log.containsInOrder(
        { QStringLiteral("void UlvoSourceController::setNewQueryProperties(int, int) ") + values,
          QStringLiteral("void UlvoQueryController::setNewQueryProperties(int, int) ") + values }));
    // A rebuilt factory disables the buttons until it reports readiness.
    QCOMPARE(executeButton()->isEnabled(), !rebuilt);
    QCOMPARE(extendButton()->isEnabled(), !rebuilt);
    QTRY_VERIFY_WITH_TIMEOUT(executeButton()->isEnabled(), kWait);

    queryCombo()->setCurrentIndex(AllSongs);
    executeButton()->click();
    auto* model = view()->model();
    // Connecting after the click is early enough, since rows arrive through the event loop, which
    // has not run since.
    QSignalSpy inserted(model, SIGNAL(rowsInserted(QModelIndex, int, int)));
    QVERIFY(inserted.wait(kWait));
    // The wait ends with the first insertion, so this counts the first block alone.
    QCOMPARE(model->rowCount(), firstBlockRows);
    // Only the row with a first block of 5 goes this way; the other results are complete without a
    // second click.
    if (firstBlockRows < ContentStore::SongCount) {
        QVERIFY(waitForFace(kFetchRestFace));
        executeButton()->click();
    }
    QVERIFY(waitForFace(kExecuteFace));
    QCOMPARE(model->rowCount(), ContentStore::SongCount);

    // The rebuilt factory names unknown albums in Finnish.
    const QStringList albums = columnTexts(model, 5);
    // Column 5 is the album name. The fixture's one untagged song brings in the placeholder, which
    // tells the two factories apart.
    const QString unknownAlbum = rebuilt ? QStringLiteral("Tuntematon Albumi")
                                         : QStringLiteral("Unknown XQJ Album");
    QVERIFY2(albums.contains(unknownAlbum), qPrintable(albums.join(QLatin1Char(','))));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestQueryEngine::fetchRestAfterAFactoryRebuild()
{
    rebuildFactoryAndWait(10, 2000);
    queryCombo()->setCurrentIndex(AllSongs);
    executeButton()->click();
    QVERIFY(waitForFace(kFetchRestFace));
    // Watches whether the half-fetched result survives the change of factory.
    QPointer<QAbstractItemModel> model = view()->model();

    // The result and the engine's state stay as they are.
    m_controller->setNewQueryProperties(10, 3);
    // The streaming size went from 2000 to 3, so the factory is being rebuilt, but the unfinished
    // result must still offer its remaining 20 rows.
    QCOMPARE(executeButton()->text(), kFetchRestFace);
    QTRY_VERIFY_WITH_TIMEOUT(executeButton()->isEnabled(), kWait);
    QVERIFY(model);
    QCOMPARE(view()->model(), model.data());

    // The rest is fetched into the model made by the earlier factory, so that model must not
    // depend on the factory being alive.
    executeButton()->click();
    QVERIFY(waitForFace(kExecuteFace));
    QCOMPARE(model->rowCount(), ContentStore::SongCount);
}

void TestQueryEngine::factoryThatCannotOpenKeepsButtonsDisabled()
{
    // A store path below a plain file can never be opened.
    const QString blocker = m_dir.filePath(QStringLiteral("plain-file"));
    // An empty regular file is enough: a path that uses it as a folder cannot be created.
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    useStore(blocker + QStringLiteral("/media.db"));
    LogCapture log;

    // 1234 differs from the usual streaming size, which forces a new factory that then reads the
    // changed path.
    m_controller->setNewQueryProperties(200, 1234);
    // Waits for the factory's message first. Without it the disabled buttons would prove nothing,
    // as they are disabled during a rebuild that succeeds too.
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(QStringLiteral("UlvoTrackerModelFactory")), kWait);
    QCoreApplication::processEvents();
    QVERIFY(!executeButton()->isEnabled());
    QVERIFY(!extendButton()->isEnabled());
}

void TestQueryEngine::failingQueryShowsItsError()
{
    const QString broken = m_dir.filePath(QStringLiteral("broken.db"));
    // QFile::copy() does not overwrite, so a copy left from before has to go first.
    QFile::remove(broken);
    QVERIFY(QFile::copy(m_storePath, broken));
    useStore(broken);
    // 1999 instead of 2000 is enough to force a rebuild, which opens the broken copy. For 30 songs
    // the difference in block size has no effect.
    rebuildFactoryAndWait(200, 1999);
    {
        // The songs go away under the open factory.
        QString error;
        QVERIFY(ContentStore::dropSongs(broken, &error));
    }
    LogCapture log;

    queryCombo()->setCurrentIndex(AllSongs);
    executeButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!formChild<QLabel>(m_window, "m_query_errorLabel")->text().isEmpty(),
                             kWait);
    // A failure must lead back to idle, not leave the button at "Cancel".
    QCOMPARE(executeButton()->text(), kExecuteFace);
    QVERIFY(extendButton()->isEnabled());
    QVERIFY(log.contains(QStringLiteral("UlvoMainWindow::updateQueryErrorLabel")));

    // Back to idle: the next click runs a query again.
    executeButton()->click();
    // Two logged queries show that the second click started a new one instead of cancelling or
    // fetching.
    QCOMPARE(log.count(QStringLiteral("UlvoQueryController::query 0")), 2);
}

void TestQueryEngine::fetchRestOfAVideoResultIsRefused()
{
    queryCombo()->setCurrentIndex(AllVideos);
    executeButton()->click();
    // The view has the new model as soon as the click returns, before any row is in it, so the
    // handler below can still catch the first insertion.
    QAbstractItemModel* model = view()->model();
    QVERIFY(qobject_cast<QSparqlQueryModel*>(model));
    QString faceWhenPressed;
    LogCapture log;
    // Pressed while the first rows are being inserted: the face reads
    // "Fetch\nrest" and the result is still arriving.
    connect(model, &QAbstractItemModel::rowsInserted, this, [&] {
        // Later insertions are ignored, so the button is pressed once and exactly one critical
        // message is expected.
        if (!faceWhenPressed.isEmpty())
            return;
        // The text is stored before the click, as the click could change it. The stored text also
        // serves as the mark that the button has been pressed.
        faceWhenPressed = executeButton()->text();
        executeButton()->click();
    });

    QVERIFY(waitForFace(kExecuteFace));
    QCOMPARE(faceWhenPressed, kFetchRestFace);
    const QStringList critical = log.texts(QtCriticalMsg);
    QCOMPARE(critical.size(), 1);
    QVERIFY(critical.first().contains(QStringLiteral("not valid UlvoTrackerModel")));
    // The refused fetch must not disturb the running query: both videos still arrive.
    QCOMPARE(columnTexts(model), ContentStore::videoFileNames());
}

// Replaces what init() set up with a visible window over a private copy of the store, so that the
// test's writes do not reach the fixture the others share. Returns the path of the copy, or an
// empty string if the copy, the window or the factory fails.
QString TestQueryEngine::restartOnACopy()
{
    cleanup();
    // The test's function name keeps the copies of different tests apart.
    const QString copy = m_dir.filePath(
        QStringLiteral("copy-%1.db").arg(QTest::currentTestFunction()));
    QFile::remove(copy);
    if (!QFile::copy(m_storePath, copy))
        return QString();
    useStore(copy);
    m_window = new UlvoMainWindow(nullptr);
    m_window->resize(800, 600);
    // The results view has to be on the visible page, because topRowText() asks it for the item at
    // a pixel position.
    m_window->findChild<QTabWidget*>(QStringLiteral("m_tabs"))->setCurrentIndex(4);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window))
        return QString();
    m_controller = new UlvoSourceController(nullptr, m_window);
    if (!QTest::qWaitFor([this] { return executeButton()->isEnabled(); }, kWait))
        return QString();
    return copy;
}

QString TestQueryEngine::topRowText() const
{
    // Probes the middle of the viewport, one pixel below the spacing, so that the point falls on
    // an item and not in the gap above it.
    const QModelIndex top = view()->indexAt(
        QPoint(view()->viewport()->width() / 2, view()->spacing() + 1));
    return top.data().toString();
}

// Another connection (as ulvo-index in another process) changes the index
// while "All songs" is shown: the result follows by itself, and the current
// row and the row at the top stay the same songs.
void TestQueryEngine::songResultFollowsTheIndex()
{
    const QString copy = restartOnACopy();
    QVERIFY(!copy.isEmpty());
    QVERIFY(runQuery(AllSongs));
    QCOMPARE(view()->model()->rowCount(), ContentStore::SongCount);
    QVERIFY(select(QStringLiteral("Count 10")));
    // Scrolls away from the start. At row 0 a view that had jumped back to the top could not be
    // told from one that kept its place.
    view()->scrollTo(view()->model()->index(15, 1), QAbstractItemView::PositionAtTop);
    const QString top = topRowText();
    QVERIFY(!top.isEmpty());
    LogCapture log;
    {
        UlvoMediaStore store;
        QVERIFY(store.open(copy));
        // Puts both additions and the removal into one commit, so they take effect in the store
        // together.
        UlvoTransaction transaction(store.database());
        // "Aa First" sorts ahead of all the fixture's songs, so the rows on screen move down by
        // number and their place has to be kept by song.
        for (const char* title : { "Aa First", "Blues 0" }) {
            UlvoSongRecord song;
            song.uri = QStringLiteral("file:///fixture/music/new-%1.ogg").arg(title);
            song.title = QString::fromLatin1(title);
            QVERIFY(store.putSong(song));
        }
        QVERIFY(store.removeUri(QStringLiteral("file:///fixture/music/blues-2.ogg")));
        QVERIFY(transaction.commit());
    }

    // 30 + 2 added - 1 removed = 31. The test never presses execute again, so the new count comes
    // from the engine's own refresh.
    QTRY_COMPARE_WITH_TIMEOUT(resultsLabel(), QStringLiteral("31 results"), kWait);
    const QStringList titles = columnTexts(view()->model());
    QVERIFY(titles.contains(QStringLiteral("Aa First")));
    QVERIFY(!titles.contains(QStringLiteral("Blues 2")));
    // The current row is kept by song, not by number: the songs added and removed above it have
    // changed its position.
    QCOMPARE(view()->currentIndex().data().toString(), QStringLiteral("Count 10"));
    QCOMPARE(topRowText(), top);
    QCOMPARE(executeButton()->text(), kExecuteFace);
    QVERIFY(log.containsInOrder({ QStringLiteral("Subject(s) added:"),
                                  QStringLiteral("UlvoQueryController::refreshModelSlot") }));

    // The current song removed: nothing is current any more.
    {
        UlvoMediaStore store;
        QVERIFY(store.open(copy));
        QVERIFY(store.removeUri(QStringLiteral("file:///fixture/music/count-10.ogg")));
    }
    QTRY_COMPARE_WITH_TIMEOUT(resultsLabel(), QStringLiteral("30 results"), kWait);
    // -1 means that no row is current; the selection must not slide on to a neighbouring song.
    QCOMPARE(m_window->selectedQueryResultItemIndex(), -1);
}

// The video query runs again, and its result takes the place of the one
// shown, on the same current video.
void TestQueryEngine::videoResultFollowsTheIndex()
{
    const QString copy = restartOnACopy();
    QVERIFY(!copy.isEmpty());
    QVERIFY(runQuery(AllVideos));
    QCOMPARE(columnTexts(view()->model()), ContentStore::videoFileNames());
    // clip-b is the second of two rows, so the new first row moves it from row 1 to row 2.
    QVERIFY(select(QStringLiteral("clip-b.webm")));
    {
        UlvoMediaStore store;
        QVERIFY(store.open(copy));
        UlvoTransaction transaction(store.database());
        UlvoVideoRecord video;
        // "clip-0" sorts before "clip-a", which puts the new video at the front.
        video.uri = QStringLiteral("file:///fixture/videos/clip-0.webm");
        video.fileName = QStringLiteral("clip-0.webm");
        QVERIFY(store.putVideo(video));
        QVERIFY(transaction.commit());
    }
    QTRY_COMPARE_WITH_TIMEOUT(resultsLabel(), QStringLiteral("3 results"), kWait);
    QCOMPARE(columnTexts(view()->model()).first(), QStringLiteral("clip-0.webm"));
    // The result model is a new one here, so the current video has to be found again in it and not
    // just left selected.
    QCOMPARE(view()->currentIndex().data().toString(), QStringLiteral("clip-b.webm"));
    QCOMPARE(executeButton()->text(), kExecuteFace);
}

ULVO_TEST_MAIN(TestQueryEngine)
#include "tst_gui_content_query_engine.moc"
