// Playlists made from, and filled from, the query tab's results, with the
// real media index, tracker models and model-backed playlists.

#include "FakeRenderer.h"
#include "GuiProgram.h"
#include "LogCapture.h"
#include "ModalDialogCloser.h"
#include "TestEnvironment.h"

#include "UlvoGUIMain.h"
#include "UlvoGeneralSourcePlaylist.h"
#include "UlvoMediaStore.h"
#include "UlvoPlaylistController.h"
#include "UlvoRegistry.h"
#include "UlvoShared.h"
#include "UlvoSourceController.h"
#include "UlvoTransaction_p.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// One row of the fixture store. initTestCase() writes these rows and the tests compare against the
// same values.
struct Song
{
    // Keep this plain ASCII: it is read as Latin-1, and songUri() lowercases it to form a file
    // name.
    const char* title;
    // Stored and read back without conversion, so mediaInfo() must report the same number.
    int duration;
};

// Title order, duration order and the reverse of either all differ.
const Song kSongs[] = { { "Alpha", 30 }, { "Bravo", 10 }, { "Charlie", 20 } };

// Positions in the combo box m_query_queryCombo, handed to setCurrentIndex() by runQuery(). They
// hold only as long as the built-in queries keep their order there.
const int kAllSongs = 0;
const int kAllAlbums = 4;

QString songUri(const char* title)
{
    return QStringLiteral("file:///music/%1.ogg").arg(QString::fromLatin1(title).toLower());
}

// Reads the column where the query results, playlist models and playlist view carry the title. A
// null model gives an empty list, so a QTRY comparison can poll a view that has no model yet.
QStringList column1(const QAbstractItemModel* model)
{
    QStringList out;
    // The null test comes first and short-circuits, so rowCount() is not called on a null model.
    for (int row = 0; model && row < model->rowCount(); ++row)
        out << model->index(row, 1).data().toString();
    return out;
}

// Asks the playlist itself and not its model, so it also works once underlyingModel() has become
// null.
QStringList titles(const UlvoPlaylist* playlist)
{
    QStringList out;
    for (int i = 0; i < playlist->size(); ++i)
        out << playlist->mediaInfo(i).title();
    return out;
}

} // namespace

// The store is filled once and shared by the tests, while the program and its renderer are built
// anew for each test function and data row.
class TestPlaylistsFromQueries : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void playlistFromSongsSurvivesTheResult();
    void albumsMakeNoPlaylist();
    void beforeAnyQueryMakesAnEmptyPlaylist();
    void appendFillsAnEmptyPlaylist_data();
    void appendFillsAnEmptyPlaylist();

private:
    void runQuery(int index);
    UlvoPlaylistController* controller() const;
    QListView* view(const char* name) const;
    QAction* action(const char* name) const;

    // A member, so that the store file outlasts each program that opens it; the directory is
    // removed with the test object.
    QTemporaryDir m_storeDir;
    std::unique_ptr<GuiProgram> m_program;
    // Replaced by init() before each test; nothing in this class deletes it.
    FakeRenderer* m_renderer = nullptr;
};

void TestPlaylistsFromQueries::initTestCase()
{
    QVERIFY(m_storeDir.isValid());
    const QString path = m_storeDir.filePath(QStringLiteral("store.db"));
    // Set before init() builds the first GuiProgram, so that the program finds this store.
    qputenv("ULVO_STORE", path.toLocal8Bit());
    qputenv("ULVO_AUTOLOAD", "none");

    UlvoMediaStore store;
    QVERIFY2(store.open(path), qPrintable(store.lastError()));
    // Declared after the store, so it is destroyed first and never outlives the database it works
    // on. A failing QVERIFY in the loop returns early and the commit is not reached.
    UlvoTransaction transaction(store.database());
    for (const Song& song : kSongs) {
        UlvoSongRecord record;
        record.uri = songUri(song.title);
        record.title = QLatin1String(song.title);
        record.artist = QStringLiteral("The Testers");
        record.album = QStringLiteral("Fixtures");
        record.duration = song.duration;
        QVERIFY(store.putSong(record));
    }
    QVERIFY(transaction.commit());
}

void TestPlaylistsFromQueries::init()
{
    // The renderer is registered before the program is built, so it is already there when the
    // program starts.
    m_renderer = new FakeRenderer(QStringLiteral("renderer-1"), QStringLiteral("Renderer one"));
    UlvoRegistry::instance()->addRenderer(m_renderer);
    m_program = std::make_unique<GuiProgram>();
    QVERIFY(m_program->window());
    // The query buttons come alive once the model factory has opened the store.
    auto* execute = m_program->widget<QWidget>(QStringLiteral("m_query_executeButton"));
    QVERIFY(execute);
    QTRY_VERIFY_WITH_TIMEOUT(execute->isEnabled(), 20000);
}

// The log belongs to the program and must be checked before reset(). The registered objects are
// withdrawn only after the program is gone.
void TestPlaylistsFromQueries::cleanup()
{
    ULVO_VERIFY_NO_CONNECT_WARNINGS(m_program->log());
    m_program.reset();
    GuiProgram::withdrawAll();
}

UlvoPlaylistController* TestPlaylistsFromQueries::controller() const
{
    return m_program->hub()->playlists();
}

QListView* TestPlaylistsFromQueries::view(const char* name) const
{
    return m_program->widget<QListView>(QLatin1String(name));
}

QAction* TestPlaylistsFromQueries::action(const char* name) const
{
    return m_program->action(QLatin1String(name));
}

// Runs a built-in query to completion, as the tester does with the execute
// button ("Fetch\nrest" while more rows wait).
void TestPlaylistsFromQueries::runQuery(int index)
{
    // The combo box must be set before the click, as the button runs the query selected at that
    // moment.
    m_program->combo(QStringLiteral("m_query_queryCombo"))->setCurrentIndex(index);
    auto* execute = m_program->widget<QAbstractButton>(QStringLiteral("m_query_executeButton"));
    // Counted before the click, because the log may hold completions of earlier queries. With 2
    // entries before, only a third one ends the wait.
    const int completedBefore = m_program->log().count(QStringLiteral("modelUpdatedSlot"));
    execute->click();
    // Either outcome means that the first batch has arrived: a logged model update or a button
    // that offers the rest. The macro returns from this function when it times out, which requires
    // a void return type.
    QTRY_VERIFY_WITH_TIMEOUT(m_program->log().count(QStringLiteral("modelUpdatedSlot"))
                                     > completedBefore
                                 || execute->text() == QLatin1String("Fetch\nrest"),
                             20000);
    if (execute->text() == QLatin1String("Fetch\nrest"))
        execute->click();
    // The label returns to this text once no more rows wait, so callers see the complete result.
    QTRY_COMPARE_WITH_TIMEOUT(execute->text(), QStringLiteral("Execute\nquery"), 20000);
}

void TestPlaylistsFromQueries::playlistFromSongsSurvivesTheResult()
{
    runQuery(kAllSongs);
    // The QPointer turns null when the model is deleted; the test later waits for exactly that.
    QPointer<QAbstractItemModel> result = m_program->hub()->sources()->queryModel();
    QVERIFY(result);
    QCOMPARE(column1(result),
             (QStringList{ QStringLiteral("Alpha"), QStringLiteral("Bravo"),
                           QStringLiteral("Charlie") }));

    m_program->widget<QAbstractButton>(QStringLiteral("m_query_createPlaylistButton"))->click();

    // The log shows that no name dialog comes up between the request and the creation, so the
    // playlist gets a generated name.
    QVERIFY(m_program->log().containsInOrder(
        { QStringLiteral("UlvoPlaylistController::createNewModelPlaylist"),
          QStringLiteral("Showing create playlist dialog disabled until VKB works!"),
          QStringLiteral("UlvoPlaylistController::createPlaylist (id=") }));
    // The cast gives null for another playlist type, so the next check covers both the type and
    // the existence.
    auto* playlist = qobject_cast<UlvoGeneralSourcePlaylist*>(controller()->currentPlaylist());
    QVERIFY(playlist);
    QCOMPARE(playlist->name(), QStringLiteral("pl1"));
    // The playlist works on the result model itself at this point, not on a copy. That is what
    // makes the deletion below a real test.
    QCOMPARE(playlist->underlyingModel(), result.data());
    QCOMPARE(m_renderer->assignedPlaylist(), playlist);
    // The playlist may take in the rows later than the model shows them, so its size is polled.
    QTRY_COMPARE_WITH_TIMEOUT(playlist->size(), 3, 10000);

    // Extending a song replaces the result and deletes it.
    auto* results = view("m_query_resultsView");
    // Extending works from the current row, so one has to be chosen first; this is the title cell
    // of "Alpha".
    results->setCurrentIndex(result->index(0, 1));
    m_program->widget<QAbstractButton>(QStringLiteral("m_query_extendButton"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!result, 10000);
    // Lets events still pending after the deletion run before the playlist is examined.
    GuiProgram::drainEvents();

    QCOMPARE(titles(playlist),
             (QStringList{ QStringLiteral("Alpha"), QStringLiteral("Bravo"),
                           QStringLiteral("Charlie") }));
    // The address and duration must survive along with the titles: item 1 is "Bravo" with 10.
    QCOMPARE(playlist->mediaInfo(1).uri(), QUrl(songUri("Bravo")));
    QCOMPARE(playlist->mediaInfo(1).duration(), 10);

    m_program->widget<QAbstractButton>(QStringLiteral("m_music_playButton"))->click();
    QCOMPARE(m_renderer->callCount(QStringLiteral("play()")), 1);
    QCOMPARE(m_renderer->assignedPlaylist(), playlist);

    // By duration the order is Bravo 10, Charlie 20, Alpha 30, which title order could not
    // produce. The view's model is checked here and the playlist itself after the next sort.
    action("m_actionShortToLong")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(column1(view("m_music_playlistView")->model()),
                              (QStringList{ QStringLiteral("Bravo"), QStringLiteral("Charlie"),
                                            QStringLiteral("Alpha") }),
                              10000);
    // Reversed titles differ from the duration order just reached, so the wait cannot succeed on
    // the old state.
    action("m_actionZtoA")->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(titles(playlist),
                              (QStringList{ QStringLiteral("Charlie"), QStringLiteral("Bravo"),
                                            QStringLiteral("Alpha") }),
                              10000);

    action("m_actionShuffle")->trigger();
    QVERIFY(playlist->isShuffled());
    QVERIFY(action("m_actionShuffle")->isChecked());
    // A shuffle may yield any order, so the titles are sorted first and the comparison shows only
    // that none was lost or doubled.
    QStringList shuffled = titles(playlist);
    shuffled.sort();
    QCOMPARE(shuffled,
             (QStringList{ QStringLiteral("Alpha"), QStringLiteral("Bravo"),
                           QStringLiteral("Charlie") }));
    // The action is a toggle: the second trigger switches shuffling off.
    action("m_actionShuffle")->trigger();
    QVERIFY(!playlist->isShuffled());

    // Its model is gone, so rows cannot be appended to it; the refusal is
    // reported and nothing touches the deleted model.
    QVERIFY(!playlist->underlyingModel());
    // This is the model that replaced the deleted one, a valid source of rows, so the refusal
    // comes from the playlist's side.
    QAbstractItemModel* extended = m_program->hub()->sources()->queryModel();
    QVERIFY(extended);
    // First and last row are both inclusive, hence the minus one.
    controller()->addToPlaylist(*extended, 0, extended->rowCount() - 1);
    QVERIFY(m_program->log().contains(
        QStringLiteral("playlist is not UlvoGeneralSourcePlaylist or underlying model")));
    auto* errorLog = m_program->widget<QTextEdit>(QStringLiteral("m_errorLogField"));
    QVERIFY(errorLog->toPlainText().contains(
        QStringLiteral("Code 0, Playlist or its model has wrong type.")));
    errorLog->window()->close();
    // The refused append leaves the three songs as they were.
    QCOMPARE(playlist->size(), 3);
}

void TestPlaylistsFromQueries::albumsMakeNoPlaylist()
{
    runQuery(kAllAlbums);
    // Drops what the query logged, so the checks below see only the effect of the click.
    m_program->log().clear();

    m_program->widget<QAbstractButton>(QStringLiteral("m_query_createPlaylistButton"))->click();

    QVERIFY(m_program->log().contains(
        QStringLiteral("Playlist will be created only of playable items!")));
    QVERIFY(!m_program->log().contains(QStringLiteral("createPlaylist (id=")));
    // The registry is shared by the whole process, so this also relies on cleanup() having
    // withdrawn the playlists of earlier tests.
    QVERIFY(UlvoRegistry::instance()->playlists().isEmpty());
}

void TestPlaylistsFromQueries::beforeAnyQueryMakesAnEmptyPlaylist()
{
    // No query has run since init(), so there is no result to build on and the playlist gets a
    // model of its own.
    m_program->widget<QAbstractButton>(QStringLiteral("m_query_createPlaylistButton"))->click();

    auto* playlist = qobject_cast<UlvoGeneralSourcePlaylist*>(controller()->currentPlaylist());
    QVERIFY(playlist);
    QCOMPARE(playlist->name(), QStringLiteral("pl1"));
    auto* model = qobject_cast<QStandardItemModel*>(playlist->underlyingModel());
    QVERIFY(model);
    // Being the parent, the playlist deletes this model along with itself.
    QCOMPARE(model->parent(), playlist);
    QCOMPARE(playlist->size(), 0);
}

void TestPlaylistsFromQueries::appendFillsAnEmptyPlaylist_data()
{
    // A row of -1 stands for no selection, as the row number of an invalid QModelIndex does.
    QTest::addColumn<int>("selectedRow");
    QTest::addColumn<QStringList>("appended");
    QTest::newRow("nothing selected: every row")
        << -1
        << QStringList{ QStringLiteral("Alpha"), QStringLiteral("Bravo"),
                        QStringLiteral("Charlie") };
    QTest::newRow("one row selected") << 1 << QStringList{ QStringLiteral("Bravo") };
}

void TestPlaylistsFromQueries::appendFillsAnEmptyPlaylist()
{
    QFETCH(int, selectedRow);
    QFETCH(QStringList, appended);
    // Must exist before the action is triggered: the dialog is modal, and trigger() returns only
    // after the closer has pressed OK.
    ModalDialogCloser closer([](QWidget* dialog) {
        dialog->findChild<QPushButton*>(QStringLiteral("m_okButton"))->click();
    });
    action("m_actionCreateNew")->trigger();
    QCOMPARE(closer.closedCount(), 1);
    auto* playlist = qobject_cast<UlvoGeneralSourcePlaylist*>(controller()->currentPlaylist());
    QVERIFY(playlist);
    // Run after the playlist was created, so the playlist starts empty and cannot adopt this
    // result as its model.
    runQuery(kAllSongs);
    QAbstractItemModel* result = m_program->hub()->sources()->queryModel();

    // The rows the Append button hands over: all of them, or the selected one.
    if (selectedRow >= 0)
        controller()->addToPlaylist(*result, selectedRow, selectedRow);
    else
        controller()->addToPlaylist(*result, 0, result->rowCount() - 1);

    // The rows must be in the model as soon as addToPlaylist() returns, whereas the playlist and
    // the view are given time to follow.
    QCOMPARE(column1(playlist->underlyingModel()), appended);
    QTRY_COMPARE_WITH_TIMEOUT(titles(playlist), appended, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(column1(view("m_music_playlistView")->model()), appended, 10000);
    // The copied rows carry the URL column, so the items still play.
    QCOMPARE(playlist->mediaInfo(0).uri(), QUrl(songUri(appended.first().toLatin1().constData())));
}

// The moc file is included below because the Q_OBJECT class is defined in a .cpp file.
ULVO_TEST_MAIN(TestPlaylistsFromQueries)
#include "tst_gui_playlists_from_queries.moc"
