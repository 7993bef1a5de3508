/*
 * Runs the playlist controller inside the complete GUI, with fake or real playlists and a fake
 * renderer in the process-wide registry. A test announces objects before start() to see them
 * picked up at startup, or afterwards to see announcements handled, and then works the combos, the
 * list view and the menu actions. Results are read from the widgets, from the calls the fakes
 * recorded and from the captured log. cleanup() checks the log for connect warnings, destroys the
 * program and empties the registry, so the next test begins with nothing announced.
 */
#include "FakePlaylist.h"
#include "FakeRenderer.h"
#include "GuiProgram.h"
#include "LogCapture.h"
#include "ModalDialogCloser.h"
#include "TestEnvironment.h"

#include "UlvoGUIMain.h"
#include "UlvoGeneralSourcePlaylist.h"
#include "UlvoMainWindow.h"
#include "UlvoPlaylistController.h"
#include "UlvoRegistry.h"
#include "UlvoShared.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

const QString kRendererUuid = QStringLiteral("renderer-1");

// The three combos are expected to show the same playlists with the same current index, so tests
// loop over them all.
const char* const kMusicCombo = "m_music_playlistCombo";
const char* const kBrowseCombo = "m_browse_playlistCombo";
const char* const kQueryCombo = "m_query_playlistCombo";

// A playlist whose shuffle request it refuses, so the check mark must follow
// what the playlist reports, not what was asked.
class RefusingShufflePlaylist : public FakePlaylist
{
public:
    using FakePlaylist::FakePlaylist;
    bool shuffle() override
    {
        return false;
    }
};

// Gives the playlist to the registry, which deletes it after removal. The returned pointer is
// therefore good only until the playlist is removed and events have been drained; tests that look
// at it later hold it in a QPointer. The items are named after the playlist, such as "Rock item
// 0".
FakePlaylist* announce(const QString& id, const QString& name, int items = 0)
{
    auto* playlist = new FakePlaylist(id, name);
    for (int i = 0; i < items; ++i)
        playlist->appendItem(QStringLiteral("%1 item %2").arg(name).arg(i));
    UlvoRegistry::instance()->addPlaylist(playlist);
    return playlist;
}

// An empty model-backed playlist as "Create new..." makes it, published.
UlvoGeneralSourcePlaylist* publishEmpty(const QString& name)
{
    auto* playlist = new UlvoGeneralSourcePlaylist(UlvoPlaylist::getNewPlaylistId(), name,
                                                   QStringLiteral("UlvoTrackerSource"));
    // The playlist is the model's parent, so the model is destroyed along with it.
    playlist->setUnderlyingModel(new QStandardItemModel(playlist));
    // After a refused publication the playlist is deleted here and the caller gets null.
    if (!UlvoShared::instance()->publishPlaylist(playlist)) {
        delete playlist;
        return nullptr;
    }
    return playlist;
}

// Rows "r<row>c<column>" in display role, with other roles that must not be
// copied.
std::unique_ptr<QStandardItemModel> sourceModel(int rows, int columns)
{
    auto model = std::make_unique<QStandardItemModel>(rows, columns);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            auto* item = new QStandardItem(QStringLiteral("r%1c%2").arg(row).arg(column));
            item->setData(QStringLiteral("hidden"), Qt::UserRole);
            model->setItem(row, column, item);
        }
    }
    return model;
}

// Takes the column count from the model itself, so a copy with too few columns gives a shorter
// list and does not compare equal.
QStringList rowTexts(const QAbstractItemModel* model, int row)
{
    QStringList out;
    for (int column = 0; column < model->columnCount(); ++column)
        out << model->index(row, column).data().toString();
    return out;
}

} // namespace

class TestPlaylistController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void startupMirrorsRegistry_data();
    void startupMirrorsRegistry();
    void laterAnnouncementsFillCombos();
    void choosingMakesCurrent();
    void removingCurrentMovesToNext();
    void removingLastLeavesNoCurrent();
    void removingAnotherKeepsCurrent();
    void contentsChangeRedrawsCurrentOnly_data();
    void contentsChangeRedrawsCurrentOnly();

    void createEmptyThroughDialog_data();
    void createEmptyThroughDialog();

    void appendCopiesDisplayTexts_data();
    void appendCopiesDisplayTexts();
    void appendRefusesWrongPlaylist_data();
    void appendRefusesWrongPlaylist();

    void deleteUnpublishesCurrent();
    void editCommands_data();
    void editCommands();
    void shuffleShowsReportedState_data();
    void shuffleShowsReportedState();
    void repeatCycle_data();
    void repeatCycle();
    void repeatTextGoesRound();
    void sorts_data();
    void sorts();
    void storedPlaylistEntriesOnlyLog_data();
    void storedPlaylistEntriesOnlyLog();
    void uriCallbacks();

private:
    void start();
    FakeRenderer* announceRenderer();
    UlvoPlaylistController* controller() const;
    QListView* view() const;
    void choose(int index);
    void selectRows(int from, int to);

    QTemporaryDir m_storeDir;
    // Null until start() runs, and reset after each test, so no window or controller carries over.
    std::unique_ptr<GuiProgram> m_program;
};

// Runs once before the first test, so both variables are set before any GuiProgram is built.
void TestPlaylistController::initTestCase()
{
    QVERIFY(m_storeDir.isValid());
    // Published playlists persist: each run starts from an empty store.
    qputenv("ULVO_STORE", m_storeDir.filePath(QStringLiteral("store.db")).toLocal8Bit());
    qputenv("ULVO_AUTOLOAD", "none");
}

void TestPlaylistController::cleanup()
{
    // The log belongs to the program and has to be read before the reset below. The program is
    // missing if a test ended before start().
    if (m_program)
        ULVO_VERIFY_NO_CONNECT_WARNINGS(m_program->log());
    // The program goes before the registry is emptied, so no controller reacts to the removals.
    // What stayed in the registry would be picked up at the next test's startup.
    m_program.reset();
    GuiProgram::withdrawAll();
}

// Builds the window and the controllers. Whatever was announced before this call has to be found
// by the controller at startup; whatever follows arrives as an announcement.
void TestPlaylistController::start()
{
    m_program = std::make_unique<GuiProgram>();
    QVERIFY(m_program->window());
    QVERIFY(controller());
}

FakeRenderer* TestPlaylistController::announceRenderer()
{
    auto* renderer = new FakeRenderer(kRendererUuid, QStringLiteral("Renderer one"));
    UlvoRegistry::instance()->addRenderer(renderer);
    return renderer;
}

UlvoPlaylistController* TestPlaylistController::controller() const
{
    return m_program->hub()->playlists();
}

QListView* TestPlaylistController::view() const
{
    return m_program->widget<QListView>(QStringLiteral("m_music_playlistView"));
}

// Acts on one combo only; the other two must follow through the window. QComboBox reports nothing
// when the index is already current, so a call with the present index has no effect.
void TestPlaylistController::choose(int index)
{
    m_program->combo(kQueryCombo)->setCurrentIndex(index);
}

// Clicks `from`, then shift-clicks `to`, as the tester selects a range.
void TestPlaylistController::selectRows(int from, int to)
{
    QListView* list = view();
    // Column 1 is the column the list view displays, and QListView gives an empty rectangle for an
    // index in any other column. The click would then miss the row.
    const QPoint first = list->visualRect(list->model()->index(from, 1)).center();
    const QPoint last = list->visualRect(list->model()->index(to, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, first);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, last);
}

// ---- Tracking and the current playlist ------------------------------------

void TestPlaylistController::startupMirrorsRegistry_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::newRow("none") << QStringList();
    QTest::newRow("three") << QStringList{ QStringLiteral("Rock"), QStringLiteral("Jazz"),
                                           QStringLiteral("Folk") };
}

void TestPlaylistController::startupMirrorsRegistry()
{
    QFETCH(QStringList, names);
    QStringList ids;
    QList<FakePlaylist*> playlists;
    for (const QString& name : names) {
        ids << QStringLiteral("id-") + name;
        playlists << announce(ids.last(), name, 2);
    }
    // The renderer is announced before start() as well, so the playlist made current at startup
    // can be assigned to it at once.
    FakeRenderer* renderer = announceRenderer();
    start();

    for (const char* name : { kMusicCombo, kBrowseCombo, kQueryCombo }) {
        QCOMPARE(comboTexts(m_program->combo(name)), names);
        QCOMPARE(comboData(m_program->combo(name)), ids);
    }
    if (names.isEmpty()) {
        QVERIFY(!controller()->currentPlaylist());
        // Without playlists the view may have no model at all or an empty one; both count as
        // showing nothing.
        QVERIFY(!view()->model() || view()->model()->rowCount() == 0);
        QCOMPARE(renderer->callCount(QStringLiteral("assignPlaylist(")), 0);
        return;
    }
    // The first announced playlist becomes current without any choice being made, and it reaches
    // the view and the renderer too.
    QCOMPARE(controller()->currentPlaylist(), playlists.first());
    QCOMPARE(view()->model(), playlists.first()->model());
    QCOMPARE(view()->modelColumn(), 1);
    QCOMPARE(renderer->assignedPlaylist(), playlists.first());
}

void TestPlaylistController::laterAnnouncementsFillCombos()
{
    FakeRenderer* renderer = announceRenderer();
    start();
    FakePlaylist* first = announce(QStringLiteral("a"), QStringLiteral("First"), 1);
    announce(QStringLiteral("b"), QStringLiteral("Second"));

    for (const char* name : { kMusicCombo, kBrowseCombo, kQueryCombo }) {
        QCOMPARE(comboTexts(m_program->combo(name)),
                 (QStringList{ QStringLiteral("First"), QStringLiteral("Second") }));
    }
    // The first entry becomes the combos' current item, which the window
    // reports like a choice of the tester.
    QCOMPARE(controller()->currentPlaylist(), first);
    QCOMPARE(view()->model(), first->model());
    QCOMPARE(renderer->assignedPlaylist(), first);
    // The line for the current playlist stands between the two additions: "a" becomes current as
    // soon as it is listed.
    QVERIFY(m_program->log().containsInOrder(
        { QStringLiteral("UlvoPlaylistController::playlistAdded \"a\" \"First\""),
          QStringLiteral("Playlist (id= \"a\" ) set as current"),
          QStringLiteral("UlvoPlaylistController::playlistAdded \"b\" \"Second\"") }));
}

void TestPlaylistController::choosingMakesCurrent()
{
    announce(QStringLiteral("a"), QStringLiteral("First"), 1);
    FakePlaylist* second = announce(QStringLiteral("b"), QStringLiteral("Second"), 3);
    // Both states differ from those of a plain playlist and are set before it is chosen, so the
    // shuffle and repeat actions can only show them by reading them from the playlist.
    second->setShuffled(true);
    second->setRepeatMode(UlvoPlaylist::RepeatOne);
    FakeRenderer* renderer = announceRenderer();
    start();
    // Startup already made "a" current and assigned it. Clearing the calls and the log leaves only
    // what choose(1) causes to be counted.
    renderer->clearCalls();
    m_program->log().clear();

    choose(1);

    for (const char* name : { kMusicCombo, kBrowseCombo, kQueryCombo })
        QCOMPARE(m_program->combo(name)->currentIndex(), 1);
    QCOMPARE(controller()->currentPlaylist(), second);
    QCOMPARE(view()->model(), second->model());
    QVERIFY(m_program->action(QStringLiteral("m_actionShuffle"))->isChecked());
    QCOMPARE(m_program->action(QStringLiteral("m_actionRepeat"))->text(),
             QStringLiteral("Repeat one"));
    QCOMPARE(renderer->assignedPlaylist(), second);
    // The window reports one change once per combo it moves.
    QCOMPARE(m_program->log().count(QStringLiteral("Playlist (id= \"b\" ) set as current")), 3);
    QCOMPARE(renderer->callCount(QStringLiteral("assignPlaylist(b)")), 3);
}

void TestPlaylistController::removingCurrentMovesToNext()
{
    // The QPointer turns null when the registry deletes the playlist, which a plain pointer could
    // not show.
    QPointer<FakePlaylist> first = announce(QStringLiteral("a"), QStringLiteral("First"), 2);
    FakePlaylist* second = announce(QStringLiteral("b"), QStringLiteral("Second"), 2);
    FakeRenderer* renderer = announceRenderer();
    start();
    QCOMPARE(controller()->currentPlaylist(), first.data());

    UlvoRegistry::instance()->removePlaylist(QStringLiteral("a"));

    for (const char* name : { kMusicCombo, kBrowseCombo, kQueryCombo })
        QCOMPARE(comboTexts(m_program->combo(name)), QStringList{ QStringLiteral("Second") });
    QCOMPARE(controller()->currentPlaylist(), second);
    QCOMPARE(view()->model(), second->model());
    QCOMPARE(renderer->assignedPlaylist(), second);
    // Removal takes the playlist off the combos at once but leaves its deletion to a later event,
    // so the pointer is checked only after the drain.
    GuiProgram::drainEvents();
    QVERIFY(!first);
}

void TestPlaylistController::removingLastLeavesNoCurrent()
{
    QPointer<FakePlaylist> only = announce(QStringLiteral("a"), QStringLiteral("Only"), 3);
    start();
    only->setRepeatMode(UlvoPlaylist::RepeatAll);
    m_program->log().clear();

    UlvoRegistry::instance()->removePlaylist(QStringLiteral("a"));
    QCOMPARE(m_program->combo(kMusicCombo)->count(), 0);
    QVERIFY(m_program->log().contains(QStringLiteral("No current playlist set")));
    QVERIFY(!controller()->currentPlaylist());

    // Once the registry has deleted it, no command may reach it.
    GuiProgram::drainEvents();
    QVERIFY(!only);
    // These actions are triggered with no current playlist and the former one already deleted. The
    // loop checks nothing itself: a command that still used the old pointer would reach freed
    // memory.
    for (const char* name :
         { "m_actionShuffle", "m_actionRepeat", "m_actionAtoZ", "m_actionClear",
           "m_actionRemoveCurrent", "m_actionRemoveSeveralSelected", "m_actionDelete" }) {
        m_program->action(QLatin1String(name))->trigger();
    }
    QCOMPARE(m_program->combo(kMusicCombo)->count(), 0);
}

void TestPlaylistController::removingAnotherKeepsCurrent()
{
    announce(QStringLiteral("a"), QStringLiteral("First"));
    announce(QStringLiteral("b"), QStringLiteral("Second"));
    FakePlaylist* third = announce(QStringLiteral("c"), QStringLiteral("Third"), 1);
    start();
    // "Third" sits at index 2 and moves to index 1 once "a" is gone. The checks below therefore
    // compare its text and the playlist, not the index.
    choose(2);
    QCOMPARE(controller()->currentPlaylist(), third);

    UlvoRegistry::instance()->removePlaylist(QStringLiteral("a"));

    for (const char* name : { kMusicCombo, kBrowseCombo, kQueryCombo }) {
        QCOMPARE(comboTexts(m_program->combo(name)),
                 (QStringList{ QStringLiteral("Second"), QStringLiteral("Third") }));
    }
    // Removing an entry listed before the current one keeps the current one.
    QCOMPARE(m_program->combo(kMusicCombo)->currentText(), QStringLiteral("Third"));
    QCOMPARE(controller()->currentPlaylist(), third);
}

void TestPlaylistController::contentsChangeRedrawsCurrentOnly_data()
{
    QTest::addColumn<bool>("current");
    QTest::addColumn<int>("selectedRow");
    QTest::newRow("current, row 3 selected") << true << 3;
    // -1 serves twice: it tells the test to select nothing, and it is the row() of the invalid
    // index the view then reports.
    QTest::newRow("current, nothing selected") << true << -1;
    QTest::newRow("another playlist") << false << 3;
}

void TestPlaylistController::contentsChangeRedrawsCurrentOnly()
{
    QFETCH(bool, current);
    QFETCH(int, selectedRow);
    FakePlaylist* shown = announce(QStringLiteral("a"), QStringLiteral("Shown"), 5);
    FakePlaylist* other = announce(QStringLiteral("b"), QStringLiteral("Other"), 5);
    start();
    if (selectedRow >= 0)
        view()->setCurrentIndex(shown->model()->index(selectedRow, 1));
    m_program->log().clear();

    (current ? shown : other)->appendItem(QStringLiteral("new"));

    QVERIFY(m_program->log().contains(QStringLiteral("playlistContentsChanged")));
    // A change in the current playlist redraws the view exactly once; a change in another playlist
    // is logged but redraws nothing.
    QCOMPARE(m_program->log().count(QStringLiteral("UlvoPlaylistController::showCurrentPlaylist")),
             current ? 1 : 0);
    QCOMPARE(view()->model(), shown->model());
    // A redraw clears the view and shows the playlist again, which by itself would lose the
    // selection. Row 3 must be current afterwards, and where nothing was selected, nothing may be.
    QCOMPARE(view()->currentIndex().row(), selectedRow);
    if (current) {
        QVERIFY(
            m_program->log().containsInOrder({ QStringLiteral("UlvoMainWindow::clearPlaylist"),
                                               QStringLiteral("UlvoMainWindow::showPlaylist") }));
    }
}

// ---- Creating -------------------------------------------------------------

void TestPlaylistController::createEmptyThroughDialog_data()
{
    // typeName tells an untouched field from one that was emptied, as both have an empty typed
    // text. An empty created name means no playlist may appear.
    QTest::addColumn<bool>("typeName");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("created");
    const QString ok = QStringLiteral("m_okButton");
    // Two playlists are announced before the dialog opens, and the name it offers is then "pl3".
    // Accepting it unchanged creates a playlist of that name.
    QTest::newRow("default name") << false << QString() << ok << QStringLiteral("pl3");
    QTest::newRow("typed name") << true << QStringLiteral("Evening") << ok
                                << QStringLiteral("Evening");
    // Confirming with an empty field creates nothing, just like cancelling.
    QTest::newRow("emptied field") << true << QString() << ok << QString();
    QTest::newRow("cancel") << false << QString() << QStringLiteral("m_cancelButton") << QString();
}

void TestPlaylistController::createEmptyThroughDialog()
{
    QFETCH(bool, typeName);
    QFETCH(QString, typed);
    QFETCH(QString, button);
    QFETCH(QString, created);
    FakePlaylist* first = announce(QStringLiteral("a"), QStringLiteral("First"));
    announce(QStringLiteral("b"), QStringLiteral("Second"));
    start();

    QString offered;
    // The dialog is modal, so trigger() does not return while it is open. The closer must exist
    // beforehand, and its callback reads the offered name, types if asked to and presses the
    // button from within.
    ModalDialogCloser closer([&](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("m_nameEdit"));
        offered = edit->text();
        if (typeName)
            edit->setText(typed);
        dialog->findChild<QPushButton*>(button)->click();
    });
    m_program->action(QStringLiteral("m_actionCreateNew"))->trigger();
    // Exactly one dialog may have opened; a second one, such as a complaint about the empty name,
    // would be counted too.
    QCOMPARE(closer.closedCount(), 1);
    QCOMPARE(offered, QStringLiteral("pl3"));

    const QList<UlvoPlaylist*> playlists = UlvoRegistry::instance()->playlists();
    // In the rows that create nothing, both the registry and the combo must still hold just the
    // two announced playlists.
    if (created.isEmpty()) {
        QCOMPARE(playlists.size(), 2);
        QCOMPARE(m_program->combo(kMusicCombo)->count(), 2);
        return;
    }
    QCOMPARE(playlists.size(), 3);
    // The registry lists playlists in the order they were added, so the new one is the last.
    auto* playlist = qobject_cast<UlvoGeneralSourcePlaylist*>(playlists.last());
    QVERIFY(playlist);
    QCOMPARE(playlist->name(), created);
    QCOMPARE(playlist->sourceUuid(), QStringLiteral("UlvoTrackerSource"));
    auto* model = qobject_cast<QStandardItemModel*>(playlist->underlyingModel());
    QVERIFY(model);
    // With the playlist as its parent the model lives exactly as long as the playlist needs it.
    QCOMPARE(model->parent(), playlist);
    QVERIFY(UlvoShared::instance()->isPublished(playlist->id()));
    // Listed through the registry's announcement, not made current.
    QCOMPARE(comboTexts(m_program->combo(kQueryCombo)).last(), created);
    QCOMPARE(controller()->currentPlaylist(), first);
}

// ---- Appending ------------------------------------------------------------

void TestPlaylistController::appendCopiesDisplayTexts_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("rows");
    // Both ends of the range are included: 3 to 3 is one row and 0 to 5 is all six.
    QTest::newRow("one row") << 3 << 3 << QList<int>{ 3 };
    QTest::newRow("all rows") << 0 << 5 << QList<int>{ 0, 1, 2, 3, 4, 5 };
    // An end before the start selects nothing and must leave the target empty without being
    // treated as an error.
    QTest::newRow("empty range") << 5 << 4 << QList<int>();
}

void TestPlaylistController::appendCopiesDisplayTexts()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, rows);
    start();
    UlvoGeneralSourcePlaylist* playlist = publishEmpty(QStringLiteral("Target"));
    QVERIFY(playlist);
    // Nothing else is announced, so the published playlist is the first combo entry and becomes
    // current. addToPlaylist() takes no playlist argument and works on the current one.
    QCOMPARE(controller()->currentPlaylist(), playlist);
    auto* target = qobject_cast<QStandardItemModel*>(playlist->underlyingModel());
    const std::unique_ptr<QStandardItemModel> source = sourceModel(6, 4);

    controller()->addToPlaylist(*source, from, to);

    // The target model is checked without waiting, because the rows are appended during the call
    // itself.
    QCOMPARE(target->rowCount(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rowTexts(target, i), rowTexts(source.get(), rows.at(i)));
        // Each source item holds "hidden" under this role. Finding it here would mean that whole
        // items were copied and not just their display texts.
        QVERIFY(!target->item(i, 1)->data(Qt::UserRole).isValid());
    }
    // The source must still have its texts: the rows are copied, not moved out of it.
    QCOMPARE(rowTexts(source.get(), 0).first(), QStringLiteral("r0c0"));
    QVERIFY(m_program->log().contains(
        QStringLiteral("UlvoPlaylistController::addToPlaylist %1 %2").arg(from).arg(to)));
    // The playlist itself picks the rows up and the view follows it.
    QTRY_COMPARE_WITH_TIMEOUT(playlist->size(), rows.size(), 10000);
    // -1 stands for a view without a model, so that a missing model can't pass for the zero rows
    // of the empty range.
    QTRY_COMPARE_WITH_TIMEOUT(view()->model() ? view()->model()->rowCount() : -1, rows.size(),
                              10000);
    // The title comes from column 1 of the first copied row: for the range 3 to 3 it is "r3c1".
    if (!rows.isEmpty())
        QCOMPARE(playlist->mediaInfo(0).title(), QStringLiteral("r%1c1").arg(rows.first()));
}

void TestPlaylistController::appendRefusesWrongPlaylist_data()
{
    QTest::addColumn<QString>("current");
    QTest::newRow("no current playlist") << QStringLiteral("none");
    QTest::newRow("another kind of playlist") << QStringLiteral("fake");
    // The type of the playlist is right in this case, but its model is a QStringListModel, to
    // which no QStandardItem rows can be appended.
    QTest::newRow("model-backed over a result model") << QStringLiteral("result");
}

void TestPlaylistController::appendRefusesWrongPlaylist()
{
    QFETCH(QString, current);
    QStringListModel resultModel(QStringList{ QStringLiteral("x") });
    start();
    if (current == QLatin1String("fake")) {
        announce(QStringLiteral("a"), QStringLiteral("Fake"), 1);
    } else if (current == QLatin1String("result")) {
        auto* playlist = new UlvoGeneralSourcePlaylist(
            QStringLiteral("r"), QStringLiteral("Result"), QStringLiteral("UlvoTrackerSource"));
        playlist->setUnderlyingModel(&resultModel);
        QVERIFY(UlvoShared::instance()->publishPlaylist(playlist));
    }
    // Confirms the setup before the call under test: only the "none" row may lack a current
    // playlist. Otherwise a refusal could happen for a different reason than the row names.
    QCOMPARE(!controller()->currentPlaylist(), current == QLatin1String("none"));
    const int sizeBefore = controller()->currentPlaylist() ? controller()->currentPlaylist()->size()
                                                           : 0;
    const std::unique_ptr<QStandardItemModel> source = sourceModel(3, 4);

    controller()->addToPlaylist(*source, 0, 2);

    QVERIFY(m_program->log().containsInOrder(
        { QStringLiteral("UlvoPlaylistController::addToPlaylist 0 2"),
          QStringLiteral("void UlvoPlaylistController::addToPlaylist(const QAbstractItemModel&, "
                         "int, int) playlist is not UlvoGeneralSourcePlaylist or underlying model "
                         "is not QStandardItemModel") }));
    const QStringList warnings = m_program->log().texts(QtWarningMsg);
    // The refusal is to be warned about once, not once for each of the three rows offered.
    QCOMPARE(warnings.filter(QStringLiteral("PlaylistController")).size(), 1);
    auto* errorLog = m_program->widget<QTextEdit>(QStringLiteral("m_errorLogField"));
    QVERIFY(errorLog);
    // The error log opens by itself as a window of its own. It is closed again below, so it
    // doesn't stay open after the checks.
    QVERIFY(errorLog->window()->isVisible());
    QCOMPARE(errorLog->toPlainText(),
             QStringLiteral("Code 0, Playlist or its model has wrong type."));
    errorLog->window()->close();
    GuiProgram::drainEvents();
    if (controller()->currentPlaylist())
        QCOMPARE(controller()->currentPlaylist()->size(), sizeBefore);
    // The result model still has its single "x"; a refusal must not leave a partial append behind.
    QCOMPARE(resultModel.rowCount(), 1);
}

// ---- Editing --------------------------------------------------------------

void TestPlaylistController::deleteUnpublishesCurrent()
{
    FakeRenderer* renderer = announceRenderer();
    start();
    // "Doomed" is published first and so becomes current; "Kept" only joins the list. The delete
    // action has no argument and takes whichever playlist is current.
    QPointer<UlvoGeneralSourcePlaylist> doomed = publishEmpty(QStringLiteral("Doomed"));
    UlvoGeneralSourcePlaylist* kept = publishEmpty(QStringLiteral("Kept"));
    QCOMPARE(controller()->currentPlaylist(), doomed.data());
    // The id is copied now because the playlist itself is gone by the end of the test.
    const QString id = doomed->id();
    m_program->log().clear();

    m_program->action(QStringLiteral("m_actionDelete"))->trigger();

    // The removal line must follow the delete lines: the controller drops the playlist from its
    // combos when the registry announces the removal.
    QVERIFY(m_program->log().containsInOrder(
        { QStringLiteral("UlvoPlaylistController::deletePlaylist"),
          QStringLiteral("Deleting current playlist, id= \"%1\"").arg(id),
          QStringLiteral("UlvoPlaylistController::playlistRemoved \"%1\"").arg(id) }));
    // The playlist has to leave both places, the published store and the registry. Otherwise the
    // stored copy would survive the deletion.
    QVERIFY(!UlvoShared::instance()->isPublished(id));
    QVERIFY(!UlvoRegistry::instance()->playlist(id));
    QCOMPARE(comboTexts(m_program->combo(kBrowseCombo)), QStringList{ QStringLiteral("Kept") });
    QCOMPARE(controller()->currentPlaylist(), kept);
    QCOMPARE(renderer->assignedPlaylist(), kept);
    GuiProgram::drainEvents();
    QVERIFY(!doomed);
}

void TestPlaylistController::editCommands_data()
{
    // currentRow sets the view's current index, while selectFrom and selectTo are clicked with the
    // mouse. -1 leaves a step out. An empty call means the playlist must not be called at all.
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("currentRow");
    QTest::addColumn<int>("selectFrom");
    QTest::addColumn<int>("selectTo");
    QTest::addColumn<QString>("call");
    const QString several = QStringLiteral("m_actionRemoveSeveralSelected");
    const QString current = QStringLiteral("m_actionRemoveCurrent");
    QTest::newRow("clear") << QStringLiteral("m_actionClear") << -1 << -1 << -1
                           << QStringLiteral("clear()");
    QTest::newRow("remove current row")
        << current << 2 << -1 << -1 << QStringLiteral("removeItem(2)");
    // Without a current row the invalid index's -1 is passed on as it is, so it is left to the
    // playlist to deal with it.
    QTest::newRow("remove current, no row")
        << current << -1 << -1 << -1 << QStringLiteral("removeItem(-1)");
    // Clicking row 6 and then shift-clicking row 2 must give the same call as the other direction,
    // with the lower row first.
    QTest::newRow("remove several, selected upwards")
        << several << -1 << 6 << 2 << QStringLiteral("removeItems(2,6)");
    QTest::newRow("remove several, selected downwards")
        << several << -1 << 2 << 6 << QStringLiteral("removeItems(2,6)");
    QTest::newRow("remove several, one row")
        << several << -1 << 4 << 4 << QStringLiteral("removeItems(4,4)");
    // This differs from removing the current row: with no selection there are no ends to pass on,
    // so no call is made.
    QTest::newRow("remove several, nothing selected") << several << -1 << -1 << -1 << QString();
}

void TestPlaylistController::editCommands()
{
    QFETCH(QString, action);
    QFETCH(int, currentRow);
    QFETCH(int, selectFrom);
    QFETCH(int, selectTo);
    QFETCH(QString, call);
    // Eight items are enough for row 6, the highest row the table selects, to exist.
    FakePlaylist* playlist = announce(QStringLiteral("a"), QStringLiteral("Edited"), 8);
    start();
    if (currentRow >= 0)
        view()->setCurrentIndex(playlist->model()->index(currentRow, 1));
    if (selectFrom >= 0)
        selectRows(selectFrom, selectTo);
    // Building the program and selecting rows may have called the playlist already; only the
    // triggered action is to be compared.
    playlist->clearCalls();

    m_program->action(action)->trigger();

    // Shift-clicking upwards leaves the selection as two ranges, the anchor row
    // first ({6}, {2..5}); the rows removed are still the selection's ends.
    QCOMPARE(playlist->calls(), call.isEmpty() ? QStringList() : QStringList{ call });
}

void TestPlaylistController::shuffleShowsReportedState_data()
{
    QTest::addColumn<bool>("refuses");
    QTest::newRow("playlist shuffles") << false;
    QTest::newRow("playlist refuses") << true;
}

void TestPlaylistController::shuffleShowsReportedState()
{
    QFETCH(bool, refuses);
    FakePlaylist* playlist = refuses
        ? new RefusingShufflePlaylist(QStringLiteral("a"), QStringLiteral("Mixed"))
        : new FakePlaylist(QStringLiteral("a"), QStringLiteral("Mixed"));
    // The playlist is added directly because announce() can only create a plain FakePlaylist.
    UlvoRegistry::instance()->addPlaylist(playlist);
    start();
    QAction* shuffle = m_program->action(QStringLiteral("m_actionShuffle"));

    shuffle->trigger();
    // Triggering a checkable action flips its check mark before the controller is asked. When the
    // playlist refuses, the mark has to be taken back, or it would claim a shuffle that never
    // happened.
    QCOMPARE(shuffle->isChecked(), !refuses);
    // The second half turns shuffling off again, which needs a playlist that was shuffled in the
    // first place.
    if (refuses)
        return;
    QCOMPARE(playlist->calls(), QStringList{ QStringLiteral("shuffle()") });
    shuffle->trigger();
    QVERIFY(!shuffle->isChecked());
    QCOMPARE(playlist->calls().last(), QStringLiteral("unshuffle()"));
}

void TestPlaylistController::repeatCycle_data()
{
    QTest::addColumn<int>("reported");
    QTest::addColumn<int>("set");
    QTest::addColumn<QString>("text");
    // In these numbers 1 is off, 0 is all and 2 is one, so the cycle runs 1, 0, 2, 1 and is not a
    // plain increment.
    QTest::newRow("off to all") << 1 << 0 << QStringLiteral("Repeat all");
    QTest::newRow("all to one") << 0 << 2 << QStringLiteral("Repeat one");
    QTest::newRow("one to off") << 2 << 1 << QStringLiteral("Repeat off");
    // A mode outside the cycle is handed back unchanged, 3 for 3, and the action shows an empty
    // text because there is none for it.
    QTest::newRow("unknown stays") << 3 << 3 << QString();
}

void TestPlaylistController::repeatCycle()
{
    QFETCH(int, reported);
    QFETCH(int, set);
    QFETCH(QString, text);
    FakePlaylist* playlist = announce(QStringLiteral("a"), QStringLiteral("Looped"));
    start();
    // The mode changes after startup and behind the controller's back. The next mode comes out
    // right only if the controller asks the playlist when the action is triggered.
    playlist->setRepeatMode(reported);

    m_program->action(QStringLiteral("m_actionRepeat"))->trigger();

    QCOMPARE(playlist->calls(), QStringList{ QStringLiteral("setRepeat(%1)").arg(set) });
    QCOMPARE(m_program->action(QStringLiteral("m_actionRepeat"))->text(), text);
}

void TestPlaylistController::repeatTextGoesRound()
{
    announce(QStringLiteral("a"), QStringLiteral("Looped"));
    start();
    QAction* repeat = m_program->action(QStringLiteral("m_actionRepeat"));
    // Here the mode is not set by hand as in the table above: each press has to build on what the
    // previous press stored in the playlist. Three presses lead from off back to off.
    QCOMPARE(repeat->text(), QStringLiteral("Repeat off"));
    QStringList shown;
    for (int press = 0; press < 3; ++press) {
        repeat->trigger();
        shown << repeat->text();
    }
    QCOMPARE(shown,
             (QStringList{ QStringLiteral("Repeat all"), QStringLiteral("Repeat one"),
                           QStringLiteral("Repeat off") }));
}

void TestPlaylistController::sorts_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("call");
    // The second argument gives the order: 0 and 1 for the two title sorts, 4 and 5 for the two
    // duration sorts. Swapping a pair would reverse the menu entries.
    QTest::newRow("A-Z") << QStringLiteral("m_actionAtoZ") << QStringLiteral("sort(title,0)");
    QTest::newRow("Z-A") << QStringLiteral("m_actionZtoA") << QStringLiteral("sort(title,1)");
    QTest::newRow("short to long")
        << QStringLiteral("m_actionShortToLong") << QStringLiteral("sort(duration,4)");
    QTest::newRow("long to short")
        << QStringLiteral("m_actionLongToShort") << QStringLiteral("sort(duration,5)");
}

void TestPlaylistController::sorts()
{
    QFETCH(QString, action);
    QFETCH(QString, call);
    FakePlaylist* playlist = announce(QStringLiteral("a"), QStringLiteral("Sorted"), 3);
    start();
    // The mark is off before the playlist's state changes, so the check after the sort can only
    // pass if sorting refreshed it.
    QVERIFY(!m_program->action(QStringLiteral("m_actionShuffle"))->isChecked());
    // Sorting reads the shuffle state back from the playlist.
    playlist->setShuffled(true);
    // Remembers how many lines exist so that the search below starts behind them and ignores what
    // startup logged.
    const int logged = m_program->log().lines().size();

    m_program->action(action)->trigger();

    QCOMPARE(playlist->calls(), QStringList{ call });
    QVERIFY(m_program->action(QStringLiteral("m_actionShuffle"))->isChecked());
    // -1 means not found: sorting writes no controller line of its own.
    QCOMPARE(m_program->log().indexOf(QStringLiteral("UlvoPlaylistController::"), logged), -1);
}

void TestPlaylistController::storedPlaylistEntriesOnlyLog_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("line");
    QTest::newRow("Load...") << QStringLiteral("m_actionLoad")
                             << QStringLiteral("UlvoPlaylistController::showLoadPlaylistDialog");
    QTest::newRow("Delete from tracker")
        << QStringLiteral("m_actionDeletePersistent")
        << QStringLiteral("void UlvoPlaylistController::deletePersistentPlaylist()");
}

void TestPlaylistController::storedPlaylistEntriesOnlyLog()
{
    QFETCH(QString, action);
    QFETCH(QString, line);
    FakePlaylist* playlist = announce(QStringLiteral("a"), QStringLiteral("Stored"), 2);
    start();
    // The log is compared as a whole further down, so the lines from startup have to go first.
    m_program->log().clear();

    m_program->action(action)->trigger();

    // Comparing the complete log and not just searching it also rules out any extra message or
    // warning. Together with the empty call list this shows that the action does nothing beyond
    // its one line.
    QCOMPARE(m_program->log().texts(), QStringList{ line });
    QVERIFY(playlist->calls().isEmpty());
    QCOMPARE(controller()->currentPlaylist(), playlist);
}

void TestPlaylistController::uriCallbacks()
{
    start();

    // "Play uri..." shows the emptied list and asks nothing of the framework.
    m_program->action(QStringLiteral("m_actionPlayUri"))->trigger();
    // The dialog's widgets exist from its first opening on.
    auto* uriList = m_program->widget<QListWidget>(QStringLiteral("m_playlistView"));
    QVERIFY(uriList);
    QVERIFY(m_program->log().containsInOrder(
        { QStringLiteral("UlvoMainWindow::showPlayUriDialog"),
          QStringLiteral("UlvoPlaylistController::invokeGetPlaylistUris") }));
    // No URIs have been delivered yet; opening the dialog must not fill the list by itself.
    QCOMPARE(uriList->count(), 0);

    const QString first = QStringLiteral("file:///music/one.ogg");
    // Called by name and queued, so this also checks that the slot is known to the meta-object
    // system with exactly these argument types. The arguments are copied into an event, which is
    // why the result is waited for.
    QVERIFY(QMetaObject::invokeMethod(
        controller(), "getUriCallback", Qt::QueuedConnection,
        Q_ARG(uint, 1),
              Q_ARG(QStringList, QStringList{QStringLiteral("uri")}),
                    Q_ARG(QStringList, (QStringList{first, QStringLiteral("file:///music/two.ogg")}))));
    // Two URIs were delivered but one entry appears: only the first URI of a reply is listed.
    QTRY_COMPARE_WITH_TIMEOUT(uriList->count(), 1, 10000);
    controller()->getUriCallback(2, QStringList(), QStringList());
    controller()->getUriCallback(3, QStringList(), QStringList{ QStringLiteral("file:///b.ogg") });
    QCOMPARE(uriList->count(), 2);
    QCOMPARE(uriList->item(0)->text(), first);
    QCOMPARE(uriList->item(1)->text(), QStringLiteral("file:///b.ogg"));

    m_program->log().clear();
    // An error is only logged as a warning; the two entries already listed have to stay.
    controller()->getUriErrorCallback(4, QStringLiteral("no such item"));
    QCOMPARE(m_program->log().texts(QtWarningMsg),
             QStringList{ QStringLiteral(
                 "UlvoPlaylistController::getUriErrorCallback error \"no such item\"") });
    QCOMPARE(uriList->count(), 2);
    // The dialog was opened without blocking and is still showing, so the test closes it itself.
    uriList->window()->close();
}

ULVO_TEST_MAIN(TestPlaylistController)
#include "tst_gui_playlists_controller.moc"
