// The window's construction (build stamps, input context, initial state) and
// the four connect operations that lead its controls to the controllers.

#include "GuiTestSupport.h"
#include "LogCapture.h"
#include "ModalDialogCloser.h"
#include "TestEnvironment.h"
#include "UlvoFullScreenVideoWidget.h"
#include "UlvoInputContext.h"
#include "UlvoInputContextFactory.h"
#include "UlvoMainWindow.h"
#include "UlvoPlaylistController.h"
#include "UlvoPluginController.h"
#include "UlvoRendererController.h"
#include "UlvoSourceController.h"

#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Stands in for the real input context so that the test can count creations and find the object
// among the window's children. The inherited constructors take the parent that the factory passes
// on.
class FakeInputContext : public UlvoInputContext
{
public:
    using UlvoInputContext::UlvoInputContext;
    QString identifierName() const override
    {
        return QStringLiteral("fake");
    }
};

// How a row of the wiring table works its control.
enum class Gesture {
    Click,
    Trigger,
    // Presses and releases the slider through its down state, without mouse events.
    ReleaseSlider,
    // The two Add gestures make the window add an entry to a combo, which changes the current
    // entry as a side effect. They never touch the combo directly.
    AddRenderer,
    AddPlaylist,
    ClickView,
    DoubleClickView
};

} // namespace

// Lets QVariant carry the enum, which addColumn and QFETCH need. It has to stand at global scope,
// after the enum and before the first use.
Q_DECLARE_METATYPE(Gesture)

class WindowWiringTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void constructionLogsBuildStampsFirst();
    void initialState();
    void inputContext_data();
    void inputContext();

    void controlsReachTheirControllers_data();
    void controlsReachTheirControllers();
    void unconnectedControlsDoNothing_data();
    void unconnectedControlsDoNothing();
    void queryTimerRunsFromTheClickToTheResult();
    void helpRunsTheHelpDialog();
    void exitClosesAndDeletesTheWindow();

private:
    // Owns a window and the controllers attached to it. Members are destroyed in reverse order, so
    // the controllers go before the window they point to; keep the window first.
    struct Wired
    {
        std::unique_ptr<UlvoMainWindow> window;
        std::unique_ptr<UlvoRendererController> renderers;
        std::unique_ptr<UlvoPlaylistController> playlists;
        std::unique_ptr<UlvoSourceController> sources;
        std::unique_ptr<UlvoPluginController> plugins;
    };
    // A window wired as the hub does it: renderer, playlist, source, plug-in.
    static Wired wiredWindow();
    // Works one control the way a data row describes, shared by the connected and the unconnected
    // tests.
    static void perform(UlvoMainWindow* window, Gesture gesture, const QString& control);

    QTemporaryDir m_settings;
    // Raised by the registered creator and set back to zero by each input context row.
    int m_inputContextRequests = 0;
};

void WindowWiringTest::initTestCase()
{
    QVERIFY(m_settings.isValid());
    isolateGuiSettings(m_settings);
    // The creator captures this object, so it must not stay registered beyond the object's life.
    // cleanupTestCase() replaces it with an empty one.
    UlvoInputContextFactory::registerCreator(QStringLiteral("VookInputContext"),
                                             [this](QObject* parent) -> UlvoInputContext* {
                                                 ++m_inputContextRequests;
                                                 return new FakeInputContext(parent);
                                             });
}

void WindowWiringTest::cleanupTestCase()
{
    UlvoInputContextFactory::registerCreator(QStringLiteral("VookInputContext"), {});
}

// Each controller is given the raw window pointer. Returning the struct moves the owning pointers
// but leaves the objects where they are, so those pointers stay valid. The order of creation shows
// in the log, and controlsReachTheirControllers() checks it there.
WindowWiringTest::Wired WindowWiringTest::wiredWindow()
{
    Wired wired;
    wired.window.reset(new UlvoMainWindow(nullptr));
    wired.renderers.reset(new UlvoRendererController(nullptr, wired.window.get()));
    wired.playlists.reset(new UlvoPlaylistController(nullptr, wired.window.get(), nullptr));
    wired.sources.reset(new UlvoSourceController(nullptr, wired.window.get()));
    wired.plugins.reset(new UlvoPluginController(wired.window.get()));
    return wired;
}

void WindowWiringTest::constructionLogsBuildStampsFirst()
{
    // Must exist before the window, because the lines under test are written during construction.
    LogCapture log;
    UlvoMainWindow window(nullptr);

    const QStringList lines = log.texts();
    // Guards the three at() calls below, which must not be given an index past the end.
    QVERIFY(lines.size() >= 3);
    QVERIFY(lines.at(0).startsWith("ulvo-test-gui revision: "));
    // Longer than the prefix alone, so a revision text really follows it.
    QVERIFY(lines.at(0).size() > int(qstrlen("ulvo-test-gui revision: ")));
    QVERIFY(lines.at(1).startsWith("ulvo-test-gui builtime: "));
    // The constructor's own line comes third, after both stamps.
    QCOMPARE(lines.at(2), QStringLiteral("UlvoMainWindow::UlvoMainWindow()"));
    QVERIFY(log.containsInOrder(
        { "UlvoHelpDialog::UlvoHelpDialog", "UlvoMainWindow::showDuration 0" }));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void WindowWiringTest::initialState()
{
    UlvoMainWindow window(nullptr);
    QCOMPARE(formChild<QTabWidget>(&window, "m_tabs")->currentIndex(), 0);
    QCOMPARE(formChild<QLabel>(&window, "m_music_durationLabel")->text(),
             QStringLiteral("0:00 /\n0:00"));
    QCOMPARE(formChild<QLabel>(&window, "m_video_durationLabel")->text(),
             QStringLiteral("0:00 /\n0:00"));
    QCOMPARE(formChild<QSlider>(&window, "m_video_durationSlider")->maximum(), 10);
    QCOMPARE(formChild<QLabel>(&window, "m_video_videoLabel")->cursor().shape(), Qt::BlankCursor);
    // Closing such a window deletes it. The one here lives on the stack and is never closed; a
    // test that does close its window has to create it with new.
    QVERIFY(window.testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(formChild<QMenu>(&window, "m_menuPause_At")->isEnabled());
    QCOMPARE(formChild<QToolButton>(&window, "m_video_playButton")->text(), QStringLiteral("Play"));

    // Exactly one surface may exist, hidden and without a parent. The count also relies on windows
    // from earlier tests being gone together with their surfaces.
    int surfaces = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* surface = qobject_cast<UlvoFullScreenVideoWidget*>(top)) {
            ++surfaces;
            QVERIFY(!surface->isVisible());
            QVERIFY(!surface->parent());
        }
    }
    QCOMPARE(surfaces, 1);
}

void WindowWiringTest::inputContext_data()
{
    // Kept apart from the value because an unset variable and one set to an empty text are
    // separate cases.
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("used");
    QTest::newRow("unset") << false << QByteArray() << false;
    QTest::newRow("empty") << true << QByteArray("") << false;
    QTest::newRow("0") << true << QByteArray("0") << false;
    QTest::newRow("-1") << true << QByteArray("-1") << false;
    QTest::newRow("x") << true << QByteArray("x") << false;
    // Of the values tried, only the positive numbers 1 and 7 turn the context on; 0, -1 and the
    // non-number x do not.
    QTest::newRow("1") << true << QByteArray("1") << true;
    QTest::newRow("7") << true << QByteArray("7") << true;
}

void WindowWiringTest::inputContext()
{
    QFETCH(bool, set);
    QFETCH(QByteArray, value);
    QFETCH(bool, used);
    if (set)
        qputenv("QULVO_USE_INPUT_CTX", value);
    else
        qunsetenv("QULVO_USE_INPUT_CTX");
    // The creator is shared by all rows, so the count has to start again before the window is
    // built.
    m_inputContextRequests = 0;

    LogCapture log;
    auto window = std::make_unique<UlvoMainWindow>(nullptr);
    // Cleared right after construction and ahead of the checks, so a failing row cannot leave the
    // variable set for later tests.
    qunsetenv("QULVO_USE_INPUT_CTX");

    QCOMPARE(log.contains("Using VookInputContext"), used);
    QCOMPARE(m_inputContextRequests, used ? 1 : 0);
    // The window keeps the context for its dialogs only, as its child.
    QCOMPARE(window->findChildren<UlvoInputContext*>().size(), used ? 1 : 0);
}

void WindowWiringTest::controlsReachTheirControllers_data()
{
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QStringList>("reached"); // in this order
    QTest::addColumn<int>("times"); // how often each is reached

    // Adds one row named "control -> reached". A line passed as before is put ahead of the reached
    // one, so the expected list is in log order: for m_query_executeButton it is the timer start,
    // then executeQuery.
    const auto row = [](Gesture gesture, const char* control, const char* reached,
                        const char* before = nullptr, int times = 1) {
        QStringList lines{ QString(reached) };
        if (before)
            lines.prepend(QString(before));
        QTest::newRow(qPrintable(QString("%1 -> %2").arg(control, reached)))
            << gesture << QString(control) << lines << times;
    };
    const char* const transport[][2] = {
        { "playButton", "handlePlay" },   { "stopButton", "stop" },
        { "nextButton", "next" },         { "prevButton", "prev" },
        { "seekBackButton", "seekBack" }, { "seekForwButton", "seekForw" }
    };
    // A seek button's press and release reach the hold slots, then its click steps.
    const QHash<QString, QString> holdStart{ { "seekBackButton", "startFastRewind" },
                                             { "seekForwButton", "startFastForward" } };
    // Both tabs carry the same six transport buttons, which gives twelve rows, the first being
    // m_music_playButton.
    for (const char* tab : { "m_music_", "m_video_" }) {
        for (const auto& button : transport) {
            const QByteArray control = QByteArray(tab) + button[0];
            QStringList reached{ QString(button[1]) };
            // For seekBackButton the list becomes startFastRewind, stopFastPlayback, seekBack,
            // because one click is a press, a release and then the click itself.
            if (holdStart.contains(button[0]))
                reached = QStringList{ holdStart.value(button[0]), "stopFastPlayback", button[1] };
            // Every entry receives the class prefix here, so the tables above hold bare slot
            // names.
            for (QString& slot : reached)
                slot.prepend(QLatin1String("UlvoRendererController::"));
            QTest::newRow(control.constData())
                << Gesture::Click << QString(control) << reached << 1;
        }
    }
    row(Gesture::AddRenderer, "m_music_rendererCombo", "UlvoRendererController::rendererChanged");
    row(Gesture::DoubleClickView, "m_music_playlistView", "UlvoRendererController::goToIndex");
    row(Gesture::Trigger, "m_actionVolume", "UlvoRendererController::adjustVolume");
    row(Gesture::Trigger, "m_actionShowPauseFrame", "UlvoRendererController::showPauseFrame");
    row(Gesture::ReleaseSlider, "m_music_durationSlider", "void UlvoRendererController::seek(int)");
    row(Gesture::ReleaseSlider, "m_video_durationSlider", "void UlvoRendererController::seek(int)");
    // The argument is part of the expected text, so the row also proves that this action passes 6.
    row(Gesture::Trigger, "m_action6_sec", "UlvoRendererController::pauseAt(6)");

    // The first playlist moves each of the three combos in turn, and every
    // move reports the current playlist.
    row(Gesture::AddPlaylist, "m_music_playlistCombo",
        "UlvoPlaylistController::playlistChanged \"p1\"", nullptr, 3);
    row(Gesture::Click, "m_query_createPlaylistButton",
        "UlvoPlaylistController::createNewModelPlaylist");
    row(Gesture::Trigger, "m_actionCreateNew", "UlvoPlaylistController::createNewEmptyPlaylist");
    row(Gesture::Trigger, "m_actionLoad", "UlvoPlaylistController::showLoadPlaylistDialog");
    row(Gesture::Trigger, "m_actionDeletePersistent",
        "UlvoPlaylistController::deletePersistentPlaylist");
    row(Gesture::Trigger, "m_actionDelete", "UlvoPlaylistController::deletePlaylist");
    row(Gesture::Trigger, "m_actionClear", "UlvoPlaylistController::clearPlaylist");
    row(Gesture::Trigger, "m_actionRemoveCurrent", "UlvoPlaylistController::removeCurrentItem");
    row(Gesture::Trigger, "m_actionRemoveSeveralSelected",
        "UlvoPlaylistController::removeSeveralItems");
    // The window's own dialog slot has to log before the controller is asked for the URIs, hence
    // the extra leading line.
    row(Gesture::Trigger, "m_actionPlayUri", "UlvoPlaylistController::invokeGetPlaylistUris",
        "UlvoMainWindow::showPlayUriDialog");
    row(Gesture::Trigger, "m_actionShuffle", "UlvoPlaylistController::shufflePlaylist");
    row(Gesture::Trigger, "m_actionRepeat", "UlvoPlaylistController::repeatPlaylist");

    row(Gesture::Click, "m_query_executeButton", "UlvoSourceController::executeQuery",
        "startQueryDebugTimer()");
    row(Gesture::Click, "m_query_extendButton", "UlvoSourceController::extendQuery");
    row(Gesture::Click, "m_query_addButton", "UlvoSourceController::addQueryToPlaylist");
    row(Gesture::Click, "m_browse_addButton", "UlvoSourceController::addBrowseToPlaylist");
    row(Gesture::Click, "m_browse_executeButton", "UlvoSourceController::executeBrowse");
    row(Gesture::Click, "m_browse_clearButton", "UlvoSourceController::clearBrowseResults");
    row(Gesture::Trigger, "m_actionSelectSources", "UlvoSourceController::selectSources");
    row(Gesture::Trigger, "m_actionSearch", "UlvoSourceController::search");
    row(Gesture::Trigger, "m_actionSourceProperties", "UlvoSourceController::showSourceProperties");
    // A click in the browse view writes no line of its own; the content suites
    // follow it through its effect.

    row(Gesture::Trigger, "m_actionPlugins", "UlvoPluginController::showPluginsDialog ends");

    // These last two actions end in slots of the main window itself and not in a controller.
    row(Gesture::Trigger, "m_actionLaunchBrowser", "UlvoMainWindow::launchBrowser");
    row(Gesture::Trigger, "m_actionQuery_properties",
        "void UlvoMainWindow::showQueryPropertiesDialog()");
}

// The control must name an existing child of the type its gesture looks for, since the result of
// findChild() is used directly. The two Add gestures ignore the name.
void WindowWiringTest::perform(UlvoMainWindow* window, Gesture gesture, const QString& control)
{
    // Static, so that the index handed to a view's signal still has a living model after this
    // function returns.
    static QStandardItemModel rows(5, 2);
    switch (gesture) {
    case Gesture::Click:
        // The query buttons wait for the tracker factory; wiring is what counts here.
        if (control.startsWith(QLatin1String("m_query_")))
            window->setQueryButtonsEnabled(true);
        // click() has no effect on a disabled button, which is why the query buttons are enabled
        // first.
        window->findChild<QToolButton*>(control)->click();
        break;
    case Gesture::Trigger:
        window->findChild<QAction*>(control)->trigger();
        break;
    case Gesture::ReleaseSlider: {
        auto* slider = window->findChild<QAbstractSlider*>(control);
        // The value is set before the press and release, so the slider already stands at 4 when it
        // is let go. For the video slider this lies within its initial maximum of 10.
        slider->setValue(4);
        slider->setSliderDown(true);
        slider->setSliderDown(false);
        break;
    }
    case Gesture::AddRenderer:
        window->showRendererName("Renderer", "r1", true);
        break;
    case Gesture::AddPlaylist:
        window->showPlaylistName("p1", "Playlist", true);
        break;
    case Gesture::ClickView:
    case Gesture::DoubleClickView: {
        auto* view = window->findChild<QListView*>(control);
        const char* signal = gesture == Gesture::ClickView ? "clicked" : "doubleClicked";
        // Emits the view's signal by name with an index from the static model, so the view needs
        // no items and no mouse position has to be worked out.
        QMetaObject::invokeMethod(view, signal, Q_ARG(QModelIndex, rows.index(2, 1)));
        break;
    }
    }
}

void WindowWiringTest::controlsReachTheirControllers()
{
    QFETCH(Gesture, gesture);
    QFETCH(QString, control);
    QFETCH(QStringList, reached);
    QFETCH(int, times);
    LogCapture log;
    // Built while capturing, so that the connect steps and any connection warnings can be checked
    // before the control is used.
    Wired wired = wiredWindow();
    QVERIFY(log.containsInOrder({ "UlvoMainWindow::connectRendererSignals",
                                  "UlvoMainWindow::connectPlaylistSignals",
                                  "UlvoMainWindow::connectSourceSignals" }));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
    // Drops the construction lines; the counts below then cover the gesture alone.
    log.clear();

    {
        // Controls whose slots run a modal dialog: turn each one down.
        ModalDialogCloser closer;
        perform(wired.window.get(), gesture, control);
    }

    // Each line has to appear exactly as often as the row says: once for most rows, three times
    // for the playlist combo. The order is checked separately afterwards.
    for (const QString& line : reached)
        QCOMPARE(log.count(line), times);
    QVERIFY(log.containsInOrder(reached));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void WindowWiringTest::unconnectedControlsDoNothing_data()
{
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<QString>("control");
    QTest::newRow("Save") << Gesture::Trigger << "m_actionSave";
    QTest::newRow("Show all metadata...") << Gesture::Trigger << "m_actionShowAllMetadata";
    QTest::newRow("Show all metadata button") << Gesture::Click << "m_browse_metadataButton";
}

void WindowWiringTest::unconnectedControlsDoNothing()
{
    QFETCH(Gesture, gesture);
    QFETCH(QString, control);
    Wired wired = wiredWindow();
    // Created after the wiring, so the log is empty until the control is used.
    LogCapture log;

    perform(wired.window.get(), gesture, control);

    // The whole log is compared and not just one slot name, so a line from any controller or from
    // the window would fail the row.
    QCOMPARE(log.texts(), QStringList());
}

void WindowWiringTest::queryTimerRunsFromTheClickToTheResult()
{
    Wired wired = wiredWindow();
    LogCapture log;

    // Without this the click below would do nothing if the buttons were still disabled.
    wired.window->setQueryButtonsEnabled(true);
    formChild<QToolButton>(wired.window.get(), "m_query_executeButton")->click();
    // Results handed to the view stop the timer.
    QStandardItemModel result(3, 2);
    wired.window->showQueryResults(&result);

    // Proves the bracket around the query: the timer starts before the controller is called, and
    // it stops before the duration is reported.
    QVERIFY(log.containsInOrder({ "startQueryDebugTimer()", "UlvoSourceController::executeQuery",
                                  "stopQueryDebugtimer()", "QDTimer:Query took" }));
    const QString timing = log.texts().at(log.indexOf("QDTimer:Query took"));
    // A reported time of -1 is rejected, and the full line is printed when that happens.
    QVERIFY2(!timing.contains(" -1 "), qPrintable(timing));
}

void WindowWiringTest::helpRunsTheHelpDialog()
{
    Wired wired = wiredWindow();
    // Clicks the dialog's own close button, so the test also shows that this button ends the
    // dialog. The closer has to exist before the action is triggered, because the modal dialog
    // holds up the call.
    ModalDialogCloser closer(
        [](QWidget* dialog) { formChild<QPushButton>(dialog, "m_closeButton")->click(); });
    LogCapture log;

    formChild<QAction>(wired.window.get(), "m_actionHelp")->trigger();

    // Comparing the whole list means that exactly one dialog was seen.
    QCOMPARE(closer.seen(), QStringList{ "Help" });
    QVERIFY(log.contains("UlvoMainWindow::showHelpDialog"));
}

void WindowWiringTest::exitClosesAndDeletesTheWindow()
{
    // Held by a raw pointer because closing the window deletes it; an owning pointer would delete
    // it a second time.
    auto* window = new UlvoMainWindow(nullptr);
    // Turns null by itself when the window is destroyed, so it can be tested afterwards where the
    // raw pointer cannot.
    QPointer<UlvoMainWindow> alive(window);
    window->show();
    LogCapture log;

    formChild<QAction>(window, "m_actionExit")->trigger();

    // Deletion on close is deferred to the event loop, so the test has to wait for it.
    QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 10000);
    QVERIFY(log.contains("UlvoMainWindow::~UlvoMainWindow"));
    // The surface has no parent to delete it, so its removal along with the window is checked
    // explicitly.
    for (QWidget* top : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<UlvoFullScreenVideoWidget*>(top));
}

ULVO_TEST_MAIN(WindowWiringTest)
#include "tst_gui_window_wiring.moc"
