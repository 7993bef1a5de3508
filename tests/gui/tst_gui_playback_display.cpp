// The window's playback display: combos kept in step, the playlist view,
// transport faces, durations, positions, progress and metadata.

#include "GuiTestSupport.h"
#include "LogCapture.h"
#include "ModalDialogCloser.h"
#include "TestEnvironment.h"
#include "UlvoMainWindow.h"
#include "UlvoPlaylistController.h"
#include "UlvoRendererController.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <memory>

namespace {

// Rows of a playlist model: column 0 an id, column 1 what the view shows.
std::unique_ptr<QStandardItemModel> playlistModel(int rows)
{
    // The caller owns the model. The window is handed only the raw pointer, and a test's local
    // model dies when the test function returns, before cleanup() deletes the window.
    auto model = std::make_unique<QStandardItemModel>(rows, 2);
    for (int row = 0; row < rows; ++row) {
        model->setData(model->index(row, 0), row);
        model->setData(model->index(row, 1), QStringLiteral("Song %1").arg(row));
    }
    return model;
}

} // namespace

// Qt Test runs init() before and cleanup() after each test function, and for data-driven tests
// around each data row. No test therefore sees combo entries, models or labels left by another
// one, and the tests may run in any order. The usual pattern is to put the window in a known
// state, attach a QSignalSpy, make one call on the window and then read the widgets back by object
// name.
class PlaybackDisplayTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showDuration_data();
    void showDuration();
    void positionAfterDuration();
    void progressThenPosition();

    void oneComboChangeMovesAllThree();
    void removingTheLastPlaylistReportsMinusOne();
    void removingAnUnknownPlaylistChangesNothing();
    void updateCurrentPlaylistMovesAllCombos();

    void rendererListedTwiceAndRenamed();
    void rendererRemovedAboveTheCurrentOneEmitsNothing();

    void playlistViewSelection_data();
    void playlistViewSelection();
    void playlistIndexWithoutModelChangesNothing();
    void selectedRangeEnds();
    void replacedSelectionModelsAreDeleted();
    void doubleClickEmitsTheRow();

    void pauseAtEntries_data();
    void pauseAtEntries();
    void playButtonFaces();
    void policyOverridePaintsAllTwelve_data();
    void policyOverridePaintsAllTwelve();
    void menuCheckMarksAndRepeatText();

    void metadataLinesArePlainText();
    void playbackCompletedBox();

private:
    // Finds a widget or action of the current window by its object name. The pointers belong to
    // that window, so they must not be kept past cleanup().
    template <class T> T* child(const char* name)
    {
        return formChild<T>(m_window.get(), name);
    }
    // Music, browse and query combo in that order; a test that picks one by position relies on it.
    QList<QComboBox*> playlistCombos();
    void addPlaylists(const QStringList& uuids);

    // Lives as long as the test object, so the tests share one settings directory, which is
    // removed at the end.
    QTemporaryDir m_settings;
    // Declared before the controllers that point to it: members are destroyed in reverse order, so
    // the window goes last even if cleanup() did not run.
    std::unique_ptr<UlvoMainWindow> m_window;
    std::unique_ptr<UlvoRendererController> m_renderers;
    std::unique_ptr<UlvoPlaylistController> m_playlists;
};

void PlaybackDisplayTest::initTestCase()
{
    // Checked before use, since a temporary directory can fail to be created. A failure here makes
    // Qt Test skip the test functions instead of running them without isolated settings.
    QVERIFY(m_settings.isValid());
    isolateGuiSettings(m_settings);
}

void PlaybackDisplayTest::init()
{
    // The window has to exist first, because both controllers below are given its raw pointer.
    m_window.reset(new UlvoMainWindow(nullptr));
    // The controllers' wiring is what keeps the combos in step.
    m_renderers.reset(new UlvoRendererController(nullptr, m_window.get()));
    m_playlists.reset(new UlvoPlaylistController(nullptr, m_window.get(), nullptr));
}

void PlaybackDisplayTest::cleanup()
{
    // The controllers go before the window, the reverse of init(), so neither is left holding a
    // pointer to a deleted window.
    m_playlists.reset();
    m_renderers.reset();
    m_window.reset();
}

QList<QComboBox*> PlaybackDisplayTest::playlistCombos()
{
    // Looked up afresh on each call, so the list always belongs to the window of the running test.
    return { child<QComboBox>("m_music_playlistCombo"), child<QComboBox>("m_browse_playlistCombo"),
             child<QComboBox>("m_query_playlistCombo") };
}

void PlaybackDisplayTest::addPlaylists(const QStringList& uuids)
{
    // The last argument true adds an entry and false removes it. The uuid "p1" gets the visible
    // name "Playlist p1". A QComboBox that was empty makes its first entry current, so after this
    // call the combos stand at index 0; spies meant to see later changes only are created
    // afterwards.
    for (const QString& uuid : uuids)
        m_window->showPlaylistName(uuid, QStringLiteral("Playlist ") + uuid, true);
}

void PlaybackDisplayTest::showDuration_data()
{
    QTest::addColumn<int>("duration");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maximum");
    // A duration of 0 still gives the sliders a maximum of 10, not 0, so minimum and maximum never
    // coincide.
    QTest::newRow("0 s: range stays usable") << 0 << "0:00 /\n0:00" << 10;
    QTest::newRow("59 s") << 59 << "0:00 /\n0:59" << 59;
    // 245 s is 4 * 60 + 5, hence 4:05, with the seconds padded to two digits.
    QTest::newRow("245 s") << 245 << "0:00 /\n4:05" << 245;
    // There is no hours field: 3600 / 60 gives 60 minutes, shown as 60:00.
    QTest::newRow("3600 s: minutes only") << 3600 << "0:00 /\n60:00" << 3600;
}

void PlaybackDisplayTest::showDuration()
{
    QFETCH(int, duration);
    QFETCH(QString, text);
    QFETCH(int, maximum);
    // A previous track of 100 s at position 42 gives the tested call something to reset. On a
    // fresh window the sliders would be at 0 anyway and the check on their value would prove
    // nothing.
    m_window->showDuration(100);
    m_window->showPosition(42);

    // Created after the setup, so the line looked for comes from the call under test.
    LogCapture log;
    m_window->showDuration(duration);

    QVERIFY(log.contains(QStringLiteral("UlvoMainWindow::showDuration %1").arg(duration)));
    QCOMPARE(child<QLabel>("m_music_durationLabel")->text(), text);
    QCOMPARE(child<QLabel>("m_video_durationLabel")->text(), text);
    // Both tabs have their own slider and must agree. The value is back at 0 although the position
    // was 42 before.
    for (const char* name : { "m_music_durationSlider", "m_video_durationSlider" }) {
        QSlider* slider = child<QSlider>(name);
        QCOMPARE(slider->minimum(), 0);
        QCOMPARE(slider->maximum(), maximum);
        QCOMPARE(slider->value(), 0);
    }
}

void PlaybackDisplayTest::positionAfterDuration()
{
    m_window->showDuration(245);
    // Turns both stacks to the progress page, so the index 0 checked below shows that a position
    // brings the slider page back. The empty text leaves the duration labels alone, which the
    // position needs in order to replace its part of them.
    m_window->showProgress(0.5f, QString());
    m_window->showPosition(61);

    // 61 s is 1:01. Only the part before the slash changes; the total from showDuration stays.
    QCOMPARE(child<QLabel>("m_music_durationLabel")->text(), QStringLiteral("1:01 /\n4:05"));
    QCOMPARE(child<QLabel>("m_video_durationLabel")->text(), QStringLiteral("1:01 /\n4:05"));
    QCOMPARE(child<QSlider>("m_music_durationSlider")->value(), 61);
    QCOMPARE(child<QSlider>("m_video_durationSlider")->value(), 61);
    QCOMPARE(child<QStackedWidget>("m_music_progressStack")->currentIndex(), 0);
    QCOMPARE(child<QStackedWidget>("m_video_progressStack")->currentIndex(), 0);

    // A position past the end is shown as it is: 605 s is 10 * 60 + 5, so the label reads 10:05
    // over a total of 4:05. It also shows that a wider time replaces the old one completely.
    m_window->showPosition(605);
    QCOMPARE(child<QLabel>("m_music_durationLabel")->text(), QStringLiteral("10:05 /\n4:05"));
}

void PlaybackDisplayTest::progressThenPosition()
{
    // Gives the labels a position line first, so that the progress text has something to
    // overwrite.
    m_window->showDuration(245);
    m_window->showProgress(0.3f, QStringLiteral("Scanning"));

    // Page 1 of each stack holds the progress bar, page 0 the slider.
    QCOMPARE(child<QStackedWidget>("m_music_progressStack")->currentIndex(), 1);
    QCOMPARE(child<QStackedWidget>("m_video_progressStack")->currentIndex(), 1);
    // The fraction is shown as a percentage: 0.3 becomes 30.
    QCOMPARE(child<QProgressBar>("m_music_rendererProgress")->value(), 30);
    QCOMPARE(child<QProgressBar>("m_video_rendererProgress")->value(), 30);
    // The same text is shown differently on the two tabs: the music label gets the first four
    // letters with dots on a second line, the video label gets the whole word.
    QCOMPARE(child<QLabel>("m_music_durationLabel")->text(), QStringLiteral("Scan\n..."));
    QCOMPARE(child<QLabel>("m_video_durationLabel")->text(), QStringLiteral("Scanning"));

    // No position line is left to replace: both labels show the music text and
    // only the sliders follow, until the next duration.
    m_window->showPosition(61);
    QCOMPARE(child<QLabel>("m_music_durationLabel")->text(), QStringLiteral("Scan\n..."));
    QCOMPARE(child<QLabel>("m_video_durationLabel")->text(), QStringLiteral("Scan\n..."));
    // The slider is moved independently of the label, so it reaches 61 although no time could be
    // written.
    QCOMPARE(child<QSlider>("m_video_durationSlider")->value(), 61);

    // Buffering carries no text: the labels keep theirs.
    m_window->showProgress(0.999f, QString());
    // The percentage is cut off, not rounded: 0.999 gives 99, so the bar does not show 100 before
    // the work is done.
    QCOMPARE(child<QProgressBar>("m_music_rendererProgress")->value(), 99);
    QCOMPARE(child<QLabel>("m_music_durationLabel")->text(), QStringLiteral("Scan\n..."));
}

void PlaybackDisplayTest::oneComboChangeMovesAllThree()
{
    addPlaylists({ "p1", "p2", "p3" });
    // Attached after the playlists are added, because filling the combos already changes the
    // current playlist.
    QSignalSpy changed(m_window.get(), SIGNAL(currentPlaylistChanged(QString)));

    // Changes the browse combo, as a user would; the other two have to follow through the
    // controller's wiring.
    playlistCombos().at(1)->setCurrentIndex(2);

    for (QComboBox* combo : playlistCombos())
        QCOMPARE(combo->currentIndex(), 2);
    // One change is reported three times with the same uuid, as many times as there are combos. A
    // receiver of this signal has to cope with such repeats, and a change to the wiring that
    // alters the number shows up here.
    QCOMPARE(changed.count(), 3);
    for (const QList<QVariant>& emitted : changed)
        QCOMPARE(emitted.at(0).toString(), QStringLiteral("p3"));
}

void PlaybackDisplayTest::removingTheLastPlaylistReportsMinusOne()
{
    addPlaylists({ "p1", "p2" });
    // For a removal the uuid alone identifies the entry, so the name is left empty. Taking p1 out
    // first leaves p2 as the last entry.
    m_window->showPlaylistName("p1", QString(), false);
    // Watches the removal of p2 only, not the change that removing p1 may have caused.
    QSignalSpy changed(m_window.get(), SIGNAL(currentPlaylistChanged(QString)));

    m_window->showPlaylistName("p2", QString(), false);

    for (QComboBox* combo : playlistCombos()) {
        QCOMPARE(combo->count(), 0);
        // An empty QComboBox has the current index -1.
        QCOMPARE(combo->currentIndex(), -1);
    }
    // The number of signals is left open; what counts is that the last one carries an empty uuid,
    // which tells receivers that no playlist is current.
    QVERIFY(!changed.isEmpty());
    QCOMPARE(changed.last().at(0).toString(), QString());
}

void PlaybackDisplayTest::removingAnUnknownPlaylistChangesNothing()
{
    addPlaylists({ "p1", "p2" });
    QSignalSpy changed(m_window.get(), SIGNAL(currentPlaylistChanged(QString)));

    // Differs from p1 in case only. Uuids are matched case-sensitively, so nothing is found and
    // nothing is removed.
    m_window->showPlaylistName("P1", QString(), false);

    for (QComboBox* combo : playlistCombos())
        QCOMPARE(combo->count(), 2);
    QCOMPARE(changed.count(), 0);
}

void PlaybackDisplayTest::updateCurrentPlaylistMovesAllCombos()
{
    // The combos start at p1, index 0, so the move to p2 is a real change to index 1.
    addPlaylists({ "p1", "p2", "p3" });
    m_window->updateCurrentPlaylist("p2");
    for (QComboBox* combo : playlistCombos())
        QCOMPARE(combo->currentIndex(), 1);

    // An unknown uuid leaves the combos on p2 instead of clearing them to -1.
    m_window->updateCurrentPlaylist("nope");
    for (QComboBox* combo : playlistCombos())
        QCOMPARE(combo->currentIndex(), 1);
}

void PlaybackDisplayTest::rendererListedTwiceAndRenamed()
{
    // Attached before the first renderer is added, because that addition is itself what makes r1
    // current and emits the one signal expected below.
    QSignalSpy changed(m_window.get(), SIGNAL(currentRendererChanged(QString)));
    auto* combo = child<QComboBox>("m_music_rendererCombo");

    m_window->showRendererName("First", "r1", true);
    // The uuid is the key. A second entry for r1 is ignored completely: no new row, no new name
    // and no second signal.
    m_window->showRendererName("Second", "r1", true);

    QCOMPARE(combo->count(), 1);
    QCOMPARE(combo->itemText(0), QStringLiteral("First"));
    QCOMPARE(combo->itemData(0).toString(), QStringLiteral("r1"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("r1"));

    // Renaming has its own call, since listing a known uuid again keeps the old name.
    m_window->changeRendererName("r1", "Renamed");
    QCOMPARE(combo->itemText(0), QStringLiteral("Renamed"));
    // As with playlists, R1 does not match r1, so the name stays.
    m_window->changeRendererName("R1", "Wrong case");
    QCOMPARE(combo->itemText(0), QStringLiteral("Renamed"));
}

void PlaybackDisplayTest::rendererRemovedAboveTheCurrentOneEmitsNothing()
{
    auto* combo = child<QComboBox>("m_music_rendererCombo");
    m_window->showRendererName("One", "r1", true);
    m_window->showRendererName("Two", "r2", true);
    // Makes r2 current before the spy is attached, so this change is not counted.
    combo->setCurrentIndex(1);
    QSignalSpy changed(m_window.get(), SIGNAL(currentRendererChanged(QString)));

    // The index moves from 1 to 0, but the renderer in use is still r2.
    m_window->showRendererName(QString(), "r1", false);
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(changed.count(), 0);

    // Now the renderer in use goes and none is left, so one signal with an empty uuid is expected.
    // The count of 1 includes the earlier removal, which added nothing.
    m_window->showRendererName(QString(), "r2", false);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QString());
}

void PlaybackDisplayTest::playlistViewSelection_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QList<int>>("selectedRows");
    QTest::addColumn<int>("currentRow");
    // Each row starts from playlist row 1, selected and current; the last two columns say what
    // remains after the call.
    QTest::newRow("row 3 selects it") << 3 << QList<int>{ 3 } << 3;
    // Selection and current row are separate: -1 empties the selection, but the current row stays
    // 1.
    QTest::newRow("-1 clears the selection") << -1 << QList<int>{} << 1;
    // -1 is the only negative value exercised here that has an effect; -2 is ignored and the
    // selection on row 1 survives.
    QTest::newRow("-2 changes nothing") << -2 << QList<int>{ 1 } << 1;
}

void PlaybackDisplayTest::playlistViewSelection()
{
    QFETCH(int, index);
    QFETCH(QList<int>, selectedRows);
    QFETCH(int, currentRow);
    auto model = playlistModel(5);
    m_window->showPlaylist(model.get());
    // The known starting point. Without it, clearing the selection and changing nothing would look
    // the same.
    m_window->updateCurrentPlaylistIndex(1);

    m_window->updateCurrentPlaylistIndex(index);

    auto* view = child<QListView>("m_music_playlistView");
    QList<int> rows;
    // The selection must lie in column 1, the one the view shows. An index in column 0 would have
    // the right row but would not be visible as selected.
    for (const QModelIndex& selected : view->selectionModel()->selectedIndexes()) {
        QCOMPARE(selected.column(), 1);
        rows << selected.row();
    }
    QCOMPARE(rows, selectedRows);
    QCOMPARE(m_window->getCurrentPlaylistIndex(), currentRow);
    QCOMPARE(view->modelColumn(), 1);
}

void PlaybackDisplayTest::playlistIndexWithoutModelChangesNothing()
{
    // With no model there is no row to select, so the call does nothing and the getters answer -1.
    m_window->updateCurrentPlaylistIndex(2);
    QCOMPARE(m_window->getCurrentPlaylistIndex(), -1);
    QCOMPARE(m_window->firstSelectedPlaylistIndex(), -1);

    auto model = playlistModel(3);
    m_window->showPlaylist(model.get());
    m_window->updateCurrentPlaylistIndex(2);
    // A null playlist is ignored and the view keeps its model. Detaching it takes clearPlaylist().
    m_window->showPlaylist(nullptr);
    QCOMPARE(child<QListView>("m_music_playlistView")->model(), model.get());
    m_window->clearPlaylist();
    QVERIFY(!child<QListView>("m_music_playlistView")->model());
    // After clearing, the window behaves as it did before the first playlist: row 1 existed in the
    // old model but can no longer become current.
    m_window->updateCurrentPlaylistIndex(1);
    QCOMPARE(m_window->getCurrentPlaylistIndex(), -1);
}

void PlaybackDisplayTest::selectedRangeEnds()
{
    auto model = playlistModel(6);
    m_window->showPlaylist(model.get());
    // A new playlist starts with nothing selected, which both getters report as -1.
    QCOMPARE(m_window->firstSelectedPlaylistIndex(), -1);
    QCOMPARE(m_window->lastSelectedPlaylistIndex(), -1);

    auto* view = child<QListView>("m_music_playlistView");
    // Selects rows 2 to 4 through the selection model without setting a current index, so the
    // getters have to read the selection itself.
    view->selectionModel()->select(QItemSelection(model->index(2, 1), model->index(4, 1)),
                                   QItemSelectionModel::ClearAndSelect);
    QCOMPARE(m_window->firstSelectedPlaylistIndex(), 2);
    QCOMPARE(m_window->lastSelectedPlaylistIndex(), 4);
}

void PlaybackDisplayTest::replacedSelectionModelsAreDeleted()
{
    auto first = playlistModel(3);
    auto second = playlistModel(4);
    auto* view = child<QListView>("m_music_playlistView");

    m_window->showPlaylist(first.get());
    // A QPointer turns null when its object is deleted, which makes the deletion visible.
    // QAbstractItemView::setModel() installs a new selection model but does not delete the old
    // one, so the window has to do that or leak one per playlist.
    QPointer<QItemSelectionModel> firstSelection = view->selectionModel();
    // Showing the same model again must keep the selection model, and the user's selection with
    // it.
    m_window->showPlaylist(first.get());
    QCOMPARE(view->selectionModel(), firstSelection.data());

    m_window->showPlaylist(second.get());
    // Checked without returning to the event loop, so the old selection model has to be gone when
    // showPlaylist() returns; a deferred deletion would fail here.
    QVERIFY(firstSelection.isNull());
    QPointer<QItemSelectionModel> secondSelection = view->selectionModel();
    m_window->clearPlaylist();
    QVERIFY(secondSelection.isNull());
    // A view without a model still has a selection model of its own, so code that asks for it
    // after clearing does not get null.
    QVERIFY(view->selectionModel());
}

void PlaybackDisplayTest::doubleClickEmitsTheRow()
{
    auto model = playlistModel(5);
    m_window->showPlaylist(model.get());
    QSignalSpy clicked(m_window.get(), SIGNAL(itemDoubleClicked(uint)));

    auto* view = child<QListView>("m_music_playlistView");
    // Emits the view's signal by name, which needs no visible window and no mouse position.
    // invokeMethod() returns false if the name or the argument type does not match, hence the
    // QVERIFY.
    QVERIFY(
        QMetaObject::invokeMethod(view, "doubleClicked", Q_ARG(QModelIndex, model->index(3, 1))));

    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toUInt(), 3u);
}

void PlaybackDisplayTest::pauseAtEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<uint>("seconds");
    // The entries are found by object name, so renaming an action in the form breaks its row here.
    QTest::newRow("0 sec") << "m_action0_sec" << 0u;
    QTest::newRow("1 sec") << "m_action1_sec" << 1u;
    QTest::newRow("3 sec") << "m_action3_sec" << 3u;
    QTest::newRow("6 sec") << "m_action6_sec" << 6u;
    QTest::newRow("10 sec") << "m_action10_sec" << 10u;
}

void PlaybackDisplayTest::pauseAtEntries()
{
    QFETCH(QString, entry);
    QFETCH(uint, seconds);
    auto* action = m_window->findChild<QAction*>(entry);
    // Stops the row before a missing action is dereferenced below.
    QVERIFY(action);
    // The property is stored as an int while the signal carries a uint, hence the conversion. The
    // trigger below must deliver the same number: 10 in the property gives immediateSeek(10).
    QCOMPARE(action->property("pause-at"), QVariant(int(seconds)));
    QSignalSpy pause(m_window.get(), SIGNAL(immediateSeek(uint)));

    action->trigger();

    QCOMPARE(pause.count(), 1);
    QCOMPARE(pause.at(0).at(0).toUInt(), seconds);
}

void PlaybackDisplayTest::playButtonFaces()
{
    auto* music = child<QToolButton>("m_music_playButton");
    auto* video = child<QToolButton>("m_video_playButton");
    auto* pauseAt = child<QMenu>("m_menuPause_At");
    // The menu starts enabled, so the checks below see it being switched off.
    QVERIFY(pauseAt->isEnabled());

    m_window->showPauseButton();
    QCOMPARE(music->text(), QStringLiteral("Pause"));
    QCOMPARE(video->text(), QStringLiteral("Pause"));
    QVERIFY(!pauseAt->isEnabled());

    // Called straight after the pause face: the menu must stay disabled on the way from Pause to
    // Resume, and only the play face enables it again.
    m_window->showResumeButton();
    QCOMPARE(music->text(), QStringLiteral("Resume"));
    QCOMPARE(video->text(), QStringLiteral("Resume"));
    QVERIFY(!pauseAt->isEnabled());

    m_window->showPlayButton();
    QCOMPARE(music->text(), QStringLiteral("Play"));
    QCOMPARE(video->text(), QStringLiteral("Play"));
    QVERIFY(pauseAt->isEnabled());
}

void PlaybackDisplayTest::policyOverridePaintsAllTwelve_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("override on: red") << true << QColor(Qt::red);
    QTest::newRow("override off: black") << false << QColor(Qt::black);
}

void PlaybackDisplayTest::policyOverridePaintsAllTwelve()
{
    QFETCH(bool, on);
    QFETCH(QColor, colour);
    // Sets the opposite state first, so each row tests a change. Otherwise the black row could
    // pass on a button that was never painted.
    m_window->showPolicyOverride(!on);
    m_window->showPolicyOverride(on);

    QList<QToolButton*> buttons;
    // The search is recursive, and the name prefix picks out the buttons of the music and video
    // tabs.
    for (QToolButton* button : m_window->findChildren<QToolButton*>()) {
        const QString name = button->objectName();
        if (name.startsWith("m_music_") || name.startsWith("m_video_"))
            buttons << button;
    }
    // Guards the loop below, which would pass on an empty list. Adding or removing a button on
    // these two tabs means changing this number.
    QCOMPARE(buttons.size(), 12);
    for (QToolButton* button : buttons) {
        // Each palette group has its own colour, so a disabled button or one in an inactive window
        // must be painted too.
        for (auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled })
            QCOMPARE(button->palette().color(group, QPalette::ButtonText), colour);
    }
    // A button of the query tab must not turn red, so the override may not be applied to the whole
    // window.
    QVERIFY(child<QToolButton>("m_query_executeButton")->palette().color(QPalette::ButtonText)
            != QColor(Qt::red));
}

void PlaybackDisplayTest::menuCheckMarksAndRepeatText()
{
    m_window->showShowPauseFrame(true);
    m_window->showShuffled(true);
    // Repeat is shown through the text of its action, unlike the two check marks.
    m_window->showRepeated("Repeat one");
    QVERIFY(child<QAction>("m_actionShowPauseFrame")->isChecked());
    QVERIFY(child<QAction>("m_actionShuffle")->isChecked());
    QCOMPARE(child<QAction>("m_actionRepeat")->text(), QStringLiteral("Repeat one"));

    m_window->showShowPauseFrame(false);
    m_window->showShuffled(false);
    QVERIFY(!child<QAction>("m_actionShowPauseFrame")->isChecked());
    QVERIFY(!child<QAction>("m_actionShuffle")->isChecked());
}

void PlaybackDisplayTest::metadataLinesArePlainText()
{
    // Tags and entities must come out as typed. Inserted as HTML, the title would lose its tags
    // and the entity would become a plain ampersand.
    m_window->showMetadata("title", "<b>Loud</b> &amp; clear");
    // Guards against building the line with chained arg() calls: "%1: %2" filled with "%1" is
    // still "%1: %2", and the next call would then replace the wrong marker and give "%2 stays:
    // %2".
    m_window->showMetadata("%1", "%2 stays");

    for (const char* name : { "m_music_metadataField", "m_video_metadataField" }) {
        QTextDocument* page = child<QTextEdit>(name)->document();
        // One block per line, with no empty block before the first or after the last.
        QCOMPARE(page->blockCount(), 2);
        QCOMPARE(page->firstBlock().text(), QStringLiteral("title: <b>Loud</b> &amp; clear"));
        QCOMPARE(page->lastBlock().text(), QStringLiteral("%1: %2 stays"));
        QCOMPARE(page->firstBlock().charFormat().fontWeight(),
                 page->lastBlock().charFormat().fontWeight());
    }

    m_window->clearMetadata();
    QVERIFY(child<QTextEdit>("m_music_metadataField")->document()->isEmpty());
    QVERIFY(child<QTextEdit>("m_video_metadataField")->document()->isEmpty());
    // The first line after clearing must start at the top, without a blank line before it.
    m_window->showMetadata("artist", "A");
    QCOMPARE(child<QTextEdit>("m_music_metadataField")->toPlainText(), QStringLiteral("artist: A"));
}

void PlaybackDisplayTest::playbackCompletedBox()
{
    // Stays NoIcon if the dialog is not a message box, so the last check would fail. It is
    // declared before the closer, whose callback writes to it by reference.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    ModalDialogCloser closer([&icon](QWidget* dialog) {
        // The icon is read before reject(), while the box is certain to exist.
        if (auto* box = qobject_cast<QMessageBox*>(dialog))
            icon = box->icon();
        static_cast<QDialog*>(dialog)->reject();
    });

    // Called by name. Within one thread this is a direct call, so the dialog has come and gone
    // when it returns, and the closer must already be in place.
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), "showPlaybackCompletedDialog"));

    QCOMPARE(closer.closedCount(), 1);
    QCOMPARE(closer.seen(), QStringList{ "Playback completed!" });
    QCOMPARE(icon, QMessageBox::Information);
}

// The .moc include below is needed because the class with Q_OBJECT is declared in a .cpp file; it
// supplies the meta-object and the slots that Qt Test calls by name.
ULVO_TEST_MAIN(PlaybackDisplayTest)
#include "tst_gui_playback_display.moc"
