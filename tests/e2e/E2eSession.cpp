/*
 * Sets up a small media library in a temporary folder, starts the program inside the test process
 * and drives its widgets with simulated input. The order is prepare, then startAndWait, then the
 * E2e helpers, with closeWindow to end the run. The session looks its window up afresh each time,
 * and helpers find many widgets by object name, so little is held that could outlive a widget.
 * Waiting functions keep the event loop running until their condition holds or the time is up.
 */
#include "E2eSession.h"

#include "ModalDialogCloser.h"
#include "ProgramLaunch.h"
#include "TestEnvironment.h"
#include "UlvoGUIMain.h"
#include "UlvoMainWindow.h"
#include "UlvoPlaylist.h"
#include "UlvoRegistry.h"
#include "UlvoRenderer.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <algorithm>

namespace {

// Indexes into songs(), from 0. prepare stores the playlist from them and storedPlaylistTitles
// derives the expected titles, so the two cannot drift apart.
constexpr int PlaylistSongs[] = { 1, 2 }; // "Beta Song", "Gamma Song"

} // namespace

E2eSession::E2eSession() = default;

// The order is part of the contract: PlaylistSongs and the PLS entries in prepare refer to songs
// by index.
const QList<E2eSession::Song>& E2eSession::songs()
{
    static const QList<Song> all{
        { "First Light/01 Alpha.ogg", "Alpha Song", "Ada Tone", "First Light", 1, SongSeconds },
        { "First Light/02 Beta.ogg", "Beta Song", "Ada Tone", "First Light", 2, SongSeconds },
        { "Second Wave/01 Gamma.ogg", "Gamma Song", "Bo Hum", "Second Wave", 1, SongSeconds },
        { "Second Wave/02 Delta.ogg", "Delta Song", "Bo Hum", "Second Wave", 2, SongSeconds },
    };
    return all;
}

QStringList E2eSession::songTitlesSorted()
{
    QStringList titles;
    for (const Song& song : songs())
        titles << song.title;
    // Compares by character code, not by locale, which puts "Delta Song" before "Gamma Song".
    std::sort(titles.begin(), titles.end());
    return titles;
}

QStringList E2eSession::storedPlaylistTitles()
{
    QStringList titles;
    for (int i : PlaylistSongs)
        titles << songs().at(i).title;
    return titles;
}

QString E2eSession::folder() const
{
    return m_dir.path();
}

QString E2eSession::storePath() const
{
    return m_dir.filePath(QStringLiteral("store/media.db"));
}

QString E2eSession::plsPath() const
{
    return m_dir.filePath(QStringLiteral("music/Two songs.pls"));
}

QString E2eSession::videoPath() const
{
    return m_dir.filePath(QStringLiteral("videos/") + QLatin1String(VideoTitle));
}

// Builds the path only; nothing is created there.
QString E2eSession::missingPath(int n) const
{
    return m_dir.filePath(QStringLiteral("music/missing-%1.ogg").arg(n));
}

// Has to succeed before the program is started, since the settings and data it starts with are
// written here. On failure the reason is in `error`.
bool E2eSession::prepare(QString* error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    TesterLibrary::Contents contents;
    contents.songs = songs();
    contents.videoFile = QLatin1String(VideoTitle);
    contents.videoSeconds = VideoSeconds;
    // The PLS file gets the first and last songs, Alpha and Delta. It shares none with the stored
    // playlist, so a test can tell which of the two was loaded.
    contents.plsSongs[0] = 0;
    contents.plsSongs[1] = 3;
    contents.storedId = QStringLiteral("e2e-stored-mix");
    for (int i : PlaylistSongs)
        contents.storedSongs << i;
    // The first two names are those of missingPath(1) and missingPath(2).
    contents.uriList = QStringList{ "music/missing-1.ogg", "music/missing-2.ogg",
                                    TesterLibrary::PlsFile };
    // The user's settings, the URI list file and the data folder all live in
    // the session's own home.
    return TesterLibrary::prepare(m_dir.path(), contents, error);
}

UlvoGUIMain* E2eSession::startHub()
{
    QPointer<UlvoMainWindow> shown;
    // The window pointer is dropped on return; window() searches again whenever it is needed.
    m_hub = ProgramLaunch::start(qApp, &shown);
    return m_hub;
}

// Goes through up to three stages, each with its own error text: a window exists, it is exposed,
// the start-up work is done. `startMs` limits the last stage only; exposure has its own limit,
// ExposeMs.
bool E2eSession::startAndWait(int startMs, QString* error, bool waitForPlugins)
{
    startHub();
    UlvoMainWindow* shown = window();
    if (!shown) {
        *error = QStringLiteral("the hub showed no main window");
        return false;
    }
    if (!QTest::qWaitForWindowExposed(shown, ExposeMs)) {
        *error = QStringLiteral("the main window was never exposed");
        return false;
    }
    if (waitForPlugins && !E2e::waitForStartUp(startMs)) {
        *error = QStringLiteral("the program was not ready within %1 ms").arg(startMs);
        return false;
    }
    return true;
}

// Gives true at once when no window is open. Otherwise the event loop has to run, because the
// window is not gone yet when close() returns.
bool E2eSession::closeWindow(int timeoutMs)
{
    if (UlvoMainWindow* shown = window())
        shown->close();
    // The window deletes itself on close; the hub goes with the application.
    return QTest::qWaitFor([this] { return !window(); }, timeoutMs);
}

UlvoMainWindow* E2eSession::window() const
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<UlvoMainWindow*>(top))
            return window;
    return nullptr;
}

namespace E2e {

// Picks an entry through the popup, as a user would. Gives false for a null combo box or when no
// entry has exactly this text.
bool choose(QComboBox* combo, const QString& text)
{
    const int index = combo ? combo->findText(text, Qt::MatchExactly) : -1;
    if (index < 0)
        return false;
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    const QModelIndex item = list->model()->index(index, combo->modelColumn());
    // The click goes to a point in the viewport, so the entry must be scrolled into it before its
    // rectangle is taken.
    list->scrollTo(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(item).center());
    // The popup closes on the click; a combo whose popup could not be shown
    // (no screen room) still takes the entry.
    if (combo->currentIndex() != index)
        combo->setCurrentIndex(index);
    // If the click did not close the popup, this keeps it from staying open into the next step.
    combo->hidePopup();
    return true;
}

void click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

bool clickRow(QAbstractItemView* view, int row)
{
    const QListView* list = qobject_cast<QListView*>(view);
    // A list view shows a single model column, and an index in another one would have no rectangle
    // to click.
    const int column = list ? list->modelColumn() : 0;
    if (!view->model() || row >= view->model()->rowCount())
        return false;
    const QModelIndex item = view->model()->index(row, column);
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(item).center());
    // Tells whether the click really landed: the row must have become the current one.
    return view->currentIndex() == item;
}

// Takes the first top-level widget that holds an action of this name. True means that the action
// was found and triggered, not that it had the wanted effect.
bool trigger(const char* actionName)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* action = top->findChild<QAction*>(QString::fromLatin1(actionName))) {
            action->trigger();
            return true;
        }
    }
    return false;
}

bool openTab(int index)
{
    auto* tabs = findOnScreen<QTabWidget>("m_tabs");
    QTabBar* bar = tabs->tabBar();
    // tabRect is in the tab bar's own coordinates, so the click goes to the bar and not to the tab
    // widget.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    return tabs->currentIndex() == index;
}

UlvoRenderer* gstRenderer()
{
    for (UlvoRenderer* renderer : UlvoRegistry::instance()->renderers())
        if (renderer->name() == QLatin1String(E2eSession::RendererName))
            return renderer;
    return nullptr;
}

UlvoPlaylist* playlistNamed(const QString& name)
{
    for (UlvoPlaylist* playlist : UlvoRegistry::instance()->playlists())
        if (playlist->name() == name)
            return playlist;
    return nullptr;
}

QStringList playlistTitles(UlvoPlaylist* playlist)
{
    QStringList titles;
    // A null playlist gives an empty list, so the result of playlistNamed can be passed in
    // unchecked.
    for (int i = 0; playlist && i < playlist->size(); ++i)
        titles << playlist->mediaInfo(i).title();
    return titles;
}

bool waitForStartUp(int timeoutMs)
{
    return QTest::qWaitFor(
        [] {
            // Ready means that the renderer is the current one in the combo box, the source is
            // registered and queries can be executed. The null test comes first because the combo
            // box may not be on screen yet.
            auto* renderers = findOnScreen<QComboBox>("m_music_rendererCombo");
            return renderers && renderers->currentText() == QLatin1String(E2eSession::RendererName)
                && UlvoRegistry::instance()->source(QLatin1String(E2eSession::SourceUuid))
                && findOnScreen<QToolButton>("m_query_executeButton")->isEnabled();
        },
        timeoutMs);
}

bool createEmptyPlaylist(const QString& name)
{
    // Must exist before the action is triggered: a modal dialog can keep trigger() from returning
    // until something closes it.
    ModalDialogCloser closer([name](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("m_nameEdit"));
        // With the old text selected, the typed name replaces it instead of being added to it.
        edit->selectAll();
        QTest::keyClicks(edit, name);
        click(dialog->findChild<QPushButton*>(QStringLiteral("m_okButton")));
    });
    if (!trigger("m_actionCreateNew"))
        return false;
    return QTest::qWaitFor([&closer] { return closer.closedCount() == 1; }, 10000);
}

bool runQuery(const QString& query, const QStringList& rows, int timeoutMs)
{
    auto* execute = findOnScreen<QToolButton>("m_query_executeButton");
    auto* view = findOnScreen<QListView>("m_query_resultsView");
    // The button's text serves as the state of the query: this one means that none is running.
    const QString idle = QStringLiteral("Execute\nquery");
    // Waits out an earlier query, whose rows and button text could otherwise be taken for those of
    // the new one.
    if (!QTest::qWaitFor([&] { return execute->isEnabled() && execute->text() == idle; },
                         timeoutMs))
        return false;
    if (!choose(findOnScreen<QComboBox>("m_query_queryCombo"), query))
        return false;
    click(execute);
    // Both must hold at the same moment: the rows, in this order, and a finished query. Rows alone
    // could match while more are still to come.
    return QTest::qWaitFor([&] { return viewTexts(view) == rows && execute->text() == idle; },
                           timeoutMs);
}

bool screenshot(QWidget* window, const QString& name, bool fromScreen)
{
    // Saving a pixmap does not create folders, so this comes first; mkpath also succeeds when the
    // folder exists.
    QDir().mkpath(QStringLiteral(ULVO_E2E_SCREENSHOT_DIR));
    // From the screen where the renderer draws into the window itself (the
    // widget's own painting holds no video); from the widget otherwise, so
    // other suites' windows on the shared server never show.
    const QPixmap shot = fromScreen ? window->screen()->grabWindow(window->winId())
                                    : window->grab();
    // The folder macro must be a string literal, since it is joined with the "/" at compile time.
    return shot.save(QStringLiteral(ULVO_E2E_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}

} // namespace E2e
