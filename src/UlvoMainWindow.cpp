/*
 * Shows what the controllers report in the main window's widgets and turns user input into signals
 * for them. The constructor builds the form, the dialogs and the connections that need no
 * controller; the methods taking a controller wire the rest. Playback state appears on both the
 * music and the video tab through playbackTabs(), and the three playlist combos are kept on one
 * index. Video moves between a label and a separate full-screen surface, and m_videoFullScreen
 * decides which window id and rectangle are reported. The window deletes itself on close, so
 * execHosted() tells its callers whether it outlived a modal dialog.
 */
#include "UlvoMainWindow.h"

#include "UlvoColorKey.h"
#include "UlvoDialogText.h"
#include "UlvoFullScreenVideoWidget.h"
#include "UlvoGUIMain.h"
#include "UlvoGuiSettings.h"
#include "UlvoHelpDialog.h"
#include "UlvoInputContext.h"
#include "UlvoInputContextFactory.h"
#include "UlvoItemViews.h"
#include "UlvoModalPressGuard.h"
#include "UlvoPlayUriDialog.h"
#include "UlvoPlaylistController.h"
#include "UlvoPlaylistDialog.h"
#include "UlvoPluginController.h"
#include "UlvoQueryPropertiesDialog.h"
#include "UlvoRendererController.h"
#include "UlvoRendererErrorLogDialog.h"
#include "UlvoSearchDialog.h"
#include "UlvoSelectItemsDialog.h"
#include "UlvoSourceController.h"
#include "UlvoSourceDialog.h"
#include "UlvoSourcePropertiesDialog.h"
#include "UlvoTimeText.h"
#include "UlvoTrackerModel.h"
#include "UlvoVolumeDialog.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QCursor>
#include <QDebug>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QVariant>

#ifndef ULVO_REVISION
// Stands in when the build defines no revision, so logBuildStamps() still has a string to print.
#define ULVO_REVISION "N/A"
#endif

namespace {

// The window's texts share the form's translation context.
const char* const kContext = "MainWindow";

// QT_TRANSLATE_NOOP only marks a literal for the translation tools. The lookup happens in trMain()
// at each use, so these constants can be initialised before the application or a translator
// exists.
const char* const kExecuteQueryText = QT_TRANSLATE_NOOP("MainWindow", "Execute\nquery");
const char* const kFetchRestText = QT_TRANSLATE_NOOP("MainWindow", "Fetch\nrest");
const char* const kCancelText = QT_TRANSLATE_NOOP("MainWindow", "Cancel");
const char* const kBrowseText = QT_TRANSLATE_NOOP("MainWindow", "Browse");
const char* const kLoadPluginsTitle = QT_TRANSLATE_NOOP("MainWindow", "Load plugins");
const char* const kPlaylistContentType = "audio/x-scpls";

// Name of the dynamic property that ties a Pause At menu entry to its number:
// connectPauseAtEntries() writes it, immediateSeekRequest() reads it back.
const char* const kPauseAtProperty = "pause-at";

// Positions in m_tabs, counted from 0. They have to follow the order of the pages in the form:
// mousePressEvent() and launchBrowser() compare them with the current index, and a page inserted
// before them would shift their meaning.
const int kVideoTab = 1;
const int kBrowseTab = 3;
const int kQueryTab = 4;

QString trMain(const char* text)
{
    return QCoreApplication::translate(kContext, text);
}

// Finds a combo entry by the uuid stored with it, or gives -1. The visible name is no key, since
// changeRendererName() can alter it while the uuid stays.
int findItemData(const QComboBox* combo, const QString& uuid)
{
    return combo->findData(uuid, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

// Metadata comes from the media and is never read as markup.
} // namespace

// The order matters. setupUi() creates the widgets that nearly every later step uses, and the
// full-screen surface has to exist before its signals are connected. Signals that lead to a
// controller are left to the connect methods that receive one.
UlvoMainWindow::UlvoMainWindow(UlvoGUIMain* guiMain, QWidget* parent)
    : QMainWindow(parent, Qt::WindowFlags())
    , m_helpDialog(nullptr)
    , m_queryPropertiesDialog(nullptr)
    , m_videoFullScreen(false)
    , m_fullScreenVideo(nullptr)
    , m_guiMain(guiMain)
{
    logBuildStamps();
    setupUi(this);
    showOutsideTextAsPlainText();
    // Closing the window also deletes it, so it has to live on the heap, and a pointer to it held
    // elsewhere goes stale after a close.
    setAttribute(Qt::WA_DeleteOnClose);

    // The input context may be null; it is passed on to the playlist and search dialogs as it is.
    createDialogs(createInputContext());

    m_tabs->setCurrentIndex(0);
    showDuration(0);
    m_video_videoLabel->setCursor(QCursor(Qt::BlankCursor));

    m_videoFullScreen = false;
    // Created without a parent, so it is a top-level window of its own and Qt does not delete it
    // along with this one; the destructor does.
    m_fullScreenVideo = new UlvoFullScreenVideoWidget();
    // A tap and a blocking modal window both end full screen. The surface's exposure, not the
    // request to show it, is what moves the renderer over.
    connect(m_fullScreenVideo, SIGNAL(screenTapped()), this, SLOT(hideFullScreenVideo()));
    connect(m_fullScreenVideo, SIGNAL(surfaceExposed()), this, SLOT(moveVideoToFullScreen()));
    connect(m_fullScreenVideo, SIGNAL(blockedByModalWindow()), this, SLOT(hideFullScreenVideo()));
    // The filter is a member of this window, so the application holds a pointer into the window
    // until the destructor takes the filter out.
    qApp->installNativeEventFilter(&m_x11ErrorFilter);

    connectConstructionSignals();
    connectPauseAtEntries();
    new UlvoModalPressGuard(this,
                            { m_music_seekBackButton, m_music_seekForwButton,
                              m_video_seekBackButton, m_video_seekForwButton },
                            { m_music_durationSlider, m_video_durationSlider });
}

// Undoes the two things the parent-child tree does not cover: the event filter registered with the
// application and the parentless full-screen surface. The dialogs are children of the window and
// go with it.
UlvoMainWindow::~UlvoMainWindow()
{
    qApp->removeNativeEventFilter(&m_x11ErrorFilter);
    delete m_fullScreenVideo;
    qDebug() << "UlvoMainWindow::~UlvoMainWindow";
}

void UlvoMainWindow::logBuildStamps()
{
    qDebug() << "ulvo-test-gui revision:" << ULVO_REVISION;
    // __DATE__ and __TIME__ give the moment this source file was compiled, so a build that
    // recompiles only other files leaves the stamp as it was.
    qDebug() << "ulvo-test-gui builtime:" << __DATE__ " " __TIME__;
    qDebug() << "UlvoMainWindow::UlvoMainWindow()";
}

// Gives an input context only when QULVO_USE_INPUT_CTX holds a decimal number of 1 or more. With
// "1" the factory is asked for one; with "0", "yes" or an unset variable the result is null.
UlvoInputContext* UlvoMainWindow::createInputContext()
{
    bool parsed = false;
    const int wanted = qgetenv("QULVO_USE_INPUT_CTX").toInt(&parsed, 10);
    if (!parsed || wanted < 1)
        return nullptr;
    qDebug() << "Using VookInputContext";
    return UlvoInputContextFactory::create(QStringLiteral("VookInputContext"), this);
}

// Creates the dialogs once for the life of the window. They must exist before the controllers are
// connected, since connectPlaylistSignals() uses m_playUriDialog. The query properties dialog is
// left out: it stays null until showQueryPropertiesDialog() first needs it.
void UlvoMainWindow::createDialogs(UlvoInputContext* inputContext)
{
    m_helpDialog = new UlvoHelpDialog(this);
    m_playlistDialog = new UlvoPlaylistDialog(inputContext, this);
    m_playUriDialog = new UlvoPlayUriDialog(this);
    m_errorLogDialog = new UlvoRendererErrorLogDialog(this);
    m_searchDialog = new UlvoSearchDialog(inputContext, this);
    m_sourceDialog = new UlvoSourceDialog(this);
    m_sourcePropertiesDialog = new UlvoSourcePropertiesDialog(this);
    m_volumeDialog = new UlvoVolumeDialog(this);
    m_pluginsDialog = new UlvoSelectItemsDialog(trMain(kLoadPluginsTitle), this);
}

// A QLabel starts with Qt::AutoText, which renders text that looks like HTML as rich text. With
// PlainText a message such as "<b>x</b>" appears with its tags. This runs in the constructor,
// ahead of any message.
void UlvoMainWindow::showOutsideTextAsPlainText()
{
    // Error messages and thumbnail texts come from sources and the network.
    m_query_errorLabel->setTextFormat(Qt::PlainText);
    m_browse_errorLabel->setTextFormat(Qt::PlainText);
    m_browse_pictureField->setTextFormat(Qt::PlainText);
}

// Wires what the window handles by itself. The connections are string-based, so Qt checks the
// signatures only at run time: after renaming a slot, look for a connect warning in the log, not
// for a compile error.
void UlvoMainWindow::connectConstructionSignals()
{
    connect(m_actionHelp, SIGNAL(triggered(bool)), this, SLOT(showHelpDialog()));
    connect(m_actionExit, SIGNAL(triggered(bool)), this, SLOT(close()));
    // Qt calls slots in the order they were connected. This connection is made in the constructor,
    // before connectSourceSignals() adds executeQuery() to the same button, so the timer starts
    // ahead of the query.
    connect(m_query_executeButton, SIGNAL(clicked()), this, SLOT(startQueryDebugTimer()));
    connect(this, SIGNAL(queryResultsAvailable()), this, SLOT(stopQueryDebugTimer()));
    connect(m_actionLaunchBrowser, SIGNAL(triggered(bool)), this, SLOT(launchBrowser()));
    connect(m_actionQuery_properties,
            SIGNAL(triggered(bool)), this, SLOT(showQueryPropertiesDialog()));
}

// All entries share one slot, which tells them apart by the number stored on the action. A new
// entry needs only its action and number in this list.
void UlvoMainWindow::connectPauseAtEntries()
{
    const QList<QPair<QAction*, int>> entries = {
        { m_action0_sec, 0 }, { m_action1_sec, 1 },   { m_action3_sec, 3 },
        { m_action6_sec, 6 }, { m_action10_sec, 10 },
    };
    for (const auto& entry : entries) {
        connect(entry.first, SIGNAL(triggered(bool)), this, SLOT(immediateSeekRequest()));
        entry.first->setProperty(kPauseAtProperty, QVariant(entry.second));
    }
}

// ---- Connect operations ---------------------------------------------------

void UlvoMainWindow::connectPlaylistSignals(UlvoPlaylistController* controller)
{
    // Call this once per controller: the connections are not unique, so a second call would make
    // each click run its slot twice.
    qDebug() << "UlvoMainWindow::connectPlaylistSignals";
    // Each of the three combos reports to syncPlaylists(), which moves the other two and then
    // emits currentPlaylistChanged() for the controller.
    connect(m_music_playlistCombo,
            SIGNAL(currentIndexChanged(int)), this, SLOT(syncPlaylists(int)));
    connect(m_browse_playlistCombo,
            SIGNAL(currentIndexChanged(int)), this, SLOT(syncPlaylists(int)));
    connect(m_query_playlistCombo,
            SIGNAL(currentIndexChanged(int)), this, SLOT(syncPlaylists(int)));
    connect(this,
            SIGNAL(currentPlaylistChanged(QString)), controller, SLOT(playlistChanged(QString)));
    connect(m_query_createPlaylistButton,
            SIGNAL(clicked()), controller, SLOT(createNewModelPlaylist()));
    connect(m_actionCreateNew, SIGNAL(triggered(bool)), controller, SLOT(createNewEmptyPlaylist()));
    connect(m_actionLoad, SIGNAL(triggered(bool)), controller, SLOT(showLoadPlaylistDialog()));
    connect(m_actionDeletePersistent,
            SIGNAL(triggered(bool)), controller, SLOT(deletePersistentPlaylist()));
    connect(m_actionDelete, SIGNAL(triggered(bool)), controller, SLOT(deletePlaylist()));
    connect(m_actionClear, SIGNAL(triggered(bool)), controller, SLOT(clearPlaylist()));
    connect(m_actionRemoveCurrent, SIGNAL(triggered(bool)), controller, SLOT(removeCurrentItem()));
    connect(m_actionRemoveSeveralSelected,
            SIGNAL(triggered(bool)), controller, SLOT(removeSeveralItems()));
    // Has to stay ahead of the next connection. showPlayUriDialog() empties the URI list first,
    // and only then is the controller asked for the URIs, which come in through addPlayUri(). The
    // other way round, the clearing would drop entries the controller had just added.
    connect(m_actionPlayUri, SIGNAL(triggered(bool)), this, SLOT(showPlayUriDialog()));
    connect(m_actionPlayUri, SIGNAL(triggered(bool)), controller, SLOT(invokeGetPlaylistUris()));
    connect(m_playUriDialog, SIGNAL(accepted()), this, SLOT(playUriDialogAccepted()));
    connect(m_actionShuffle, SIGNAL(triggered(bool)), controller, SLOT(shufflePlaylist()));
    connect(m_actionRepeat, SIGNAL(triggered(bool)), controller, SLOT(repeatPlaylist()));
    connect(m_actionAtoZ, SIGNAL(triggered(bool)), controller, SLOT(sortPlaylistAtoZ()));
    connect(m_actionZtoA, SIGNAL(triggered(bool)), controller, SLOT(sortPlaylistZtoA()));
    connect(m_actionShortToLong,
            SIGNAL(triggered(bool)), controller, SLOT(sortPlaylistShortToLong()));
    connect(m_actionLongToShort,
            SIGNAL(triggered(bool)), controller, SLOT(sortPlaylistLongToShort()));
}

void UlvoMainWindow::connectRendererSignals(UlvoRendererController* controller)
{
    qDebug() << "UlvoMainWindow::connectRendererSignals";
    // The combo's signal carries an index, while the controller wants a uuid. The slot
    // currentRendererChanged(int) translates and emits the signal of the same name that takes a
    // string.
    connect(m_music_rendererCombo,
            SIGNAL(currentIndexChanged(int)), this, SLOT(currentRendererChanged(int)));
    connect(this,
            SIGNAL(currentRendererChanged(const QString&)), controller,
                   SLOT(rendererChanged(QString)));
    // The music and video tabs have separate buttons wired to the same controller slots, so a new
    // transport control needs a connection for each tab.
    connect(m_music_playButton, SIGNAL(clicked()), controller, SLOT(handlePlay()));
    connect(m_music_stopButton, SIGNAL(clicked()), controller, SLOT(stop()));
    connect(m_music_nextButton, SIGNAL(clicked()), controller, SLOT(next()));
    connect(m_music_prevButton, SIGNAL(clicked()), controller, SLOT(prev()));
    connect(m_music_seekBackButton, SIGNAL(clicked()), controller, SLOT(seekBack()));
    connect(m_music_seekForwButton, SIGNAL(clicked()), controller, SLOT(seekForw()));
    connect(m_video_playButton, SIGNAL(clicked()), controller, SLOT(handlePlay()));
    connect(m_video_stopButton, SIGNAL(clicked()), controller, SLOT(stop()));
    connect(m_video_nextButton, SIGNAL(clicked()), controller, SLOT(next()));
    connect(m_video_prevButton, SIGNAL(clicked()), controller, SLOT(prev()));
    connect(m_video_seekBackButton, SIGNAL(clicked()), controller, SLOT(seekBack()));
    connect(m_video_seekForwButton, SIGNAL(clicked()), controller, SLOT(seekForw()));
    connect(this, SIGNAL(playUri(QUrl,QString)), controller, SLOT(playUri(QUrl, QString)));
    connect(m_music_playlistView,
            SIGNAL(doubleClicked(const QModelIndex&)), this, SLOT(emitIndex(const QModelIndex&)));
    connect(this, SIGNAL(itemDoubleClicked(uint)), controller, SLOT(goToIndex(uint)));
    // Tells the controller which X11 window to draw into whenever video enters or leaves full
    // screen.
    connect(this,
            SIGNAL(videoScreenXIDChanged(uint)), controller, SLOT(videoScreenXIDChanged(uint)));
    connect(m_actionVolume, SIGNAL(triggered(bool)), controller, SLOT(adjustVolume()));
    connect(m_actionShowPauseFrame, SIGNAL(triggered(bool)), controller, SLOT(showPauseFrame()));
    // toggled() rather than triggered(), so the controller also hears of the change when code
    // checks or unchecks the action, not just when the user does.
    connect(m_actionAutoAdvance, SIGNAL(toggled(bool)), controller, SLOT(setAutoAdvance(bool)));
    // Seeking waits for the release of the handle. The setValue() calls in showDuration() and
    // showPosition() do not emit sliderReleased(), so updating the sliders never causes a seek.
    connect(m_music_durationSlider, SIGNAL(sliderReleased()), this, SLOT(emitPosition()));
    connect(this, SIGNAL(seek(int)), controller, SLOT(seek(int)));
    connect(m_video_durationSlider, SIGNAL(sliderReleased()), this, SLOT(emitPosition()));
    connect(this, SIGNAL(immediateSeek(uint)), controller, SLOT(pauseAt(uint)));
    connectSeekHolds(controller);
}

// Press and hold on a seek button plays fast until the release; the click the
// release also gives reaches the step slot connected above, which the
// controller swallows after a hold.
void UlvoMainWindow::connectSeekHolds(UlvoRendererController* controller)
{
    for (QToolButton* button : { m_music_seekBackButton, m_video_seekBackButton }) {
        // When the mouse is let go over the button, Qt emits released() before clicked(), so
        // stopFastPlayback() runs before the step slot.
        connect(button, SIGNAL(pressed()), controller, SLOT(startFastRewind()));
        connect(button, SIGNAL(released()), controller, SLOT(stopFastPlayback()));
    }
    for (QToolButton* button : { m_music_seekForwButton, m_video_seekForwButton }) {
        connect(button, SIGNAL(pressed()), controller, SLOT(startFastForward()));
        connect(button, SIGNAL(released()), controller, SLOT(stopFastPlayback()));
    }
}

void UlvoMainWindow::connectSourceSignals(UlvoSourceController* controller)
{
    qDebug() << "UlvoMainWindow::connectSourceSignals";
    // The button stays connected to executeQuery() whatever its text says. Execute, Cancel and
    // Fetch rest all arrive in this one slot, and the controller has to know which of them a click
    // means.
    connect(m_query_executeButton, SIGNAL(clicked()), controller, SLOT(executeQuery()));
    connect(m_query_extendButton, SIGNAL(clicked()), controller, SLOT(extendQuery()));
    connect(m_query_addButton, SIGNAL(clicked()), controller, SLOT(addQueryToPlaylist()));
    connect(m_browse_addButton, SIGNAL(clicked()), controller, SLOT(addBrowseToPlaylist()));
    // As with the query button, a click arrives here whether the text reads Browse or Cancel.
    connect(m_browse_executeButton, SIGNAL(clicked()), controller, SLOT(executeBrowse()));
    connect(m_browse_clearButton, SIGNAL(clicked()), controller, SLOT(clearBrowseResults()));
    connect(m_actionSelectSources, SIGNAL(triggered(bool)), controller, SLOT(selectSources()));
    connect(m_actionSearch, SIGNAL(triggered(bool)), controller, SLOT(search()));
    connect(m_actionSourceProperties,
            SIGNAL(triggered(bool)), controller, SLOT(showSourceProperties()));
    connect(m_browse_resultsView,
            SIGNAL(clicked(const QModelIndex&)), controller,
                   SLOT(browseResultItemActivated(const QModelIndex&)));
}

void UlvoMainWindow::connectPluginSignals(UlvoPluginController* controller)
{
    connect(m_actionPlugins, SIGNAL(triggered(bool)), controller, SLOT(showPluginsDialog()));
}

// ---- Renderer combo -------------------------------------------------------

void UlvoMainWindow::showRendererName(const QString& name, const QString& uuid, bool add)
{
    // Adding a uuid already listed and removing an unknown one both do nothing, so repeated
    // reports leave one entry per renderer. The first entry added to an empty combo becomes
    // current, which runs currentRendererChanged(int) without any user action.
    qDebug() << "UlvoMainWindow::showRendererName," << name << uuid << add;
    const int index = findItemData(m_music_rendererCombo, uuid);
    if (!add && index >= 0)
        m_music_rendererCombo->removeItem(index);
    else if (add && index < 0)
        m_music_rendererCombo->addItem(name, uuid);
}

void UlvoMainWindow::changeRendererName(const QString& uuid, const QString& newName)
{
    qDebug() << "UlvoMainWindow::changeRendererName, uuid =" << uuid << "newName =" << newName;
    const int index = findItemData(m_music_rendererCombo, uuid);
    if (index >= 0)
        m_music_rendererCombo->setItemText(index, newName);
}

// Emits only when the uuid differs from the last one sent. Removing an entry above the current one
// moves the index, say from 2 to 1, while the renderer stays the same, and that must not look like
// a new choice.
void UlvoMainWindow::currentRendererChanged(int index)
{
    qDebug() << "UlvoMainWindow::currentRendererChanged " << index;
    // An index of -1, from a combo that has become empty, gives an empty uuid, which is passed on
    // as "no renderer".
    const QString uuid = m_music_rendererCombo->itemData(index).toString();
    // The flag separates "nothing sent yet" from "an empty uuid was sent". Without it, a first
    // empty uuid would equal the default string and never be emitted.
    if (m_rendererUuidEmitted && uuid == m_emittedRendererUuid)
        return;
    m_rendererUuidEmitted = true;
    m_emittedRendererUuid = uuid;
    emit currentRendererChanged(uuid);
}

// ---- Playlist combos and view ---------------------------------------------

void UlvoMainWindow::showPlaylistName(QString uuid, QString name, bool add)
{
    // The three combos hold the same entries in the same order, and syncPlaylists() relies on this
    // by using one index for all of them. Therefore an entry is added to every combo or removed
    // from every combo at the same position.
    qDebug() << "UlvoMainWindow::showPlaylistName";
    const QList<QComboBox*> combos = { m_music_playlistCombo, m_browse_playlistCombo,
                                       m_query_playlistCombo };
    if (add) {
        for (QComboBox* combo : combos)
            combo->addItem(name, uuid);
        return;
    }
    const int index = findItemData(m_music_playlistCombo, uuid);
    if (index < 0)
        return;
    // The music combo leads. Were the browse and query combos to report their
    // own moves while they still hold the removed entry, they would drag all
    // three to the playlist before it; they follow the music combo silently.
    const QSignalBlocker browseBlocker(m_browse_playlistCombo);
    const QSignalBlocker queryBlocker(m_query_playlistCombo);
    // The music combo comes first with its signals on. If its current index changes,
    // syncPlaylists() runs at once, and because the other two are blocked,
    // currentPlaylistChanged() goes out for that move only once.
    for (QComboBox* combo : combos)
        combo->removeItem(index);
    // Lines the followers up again after their own removal may have moved them. The blockers last
    // until the method returns, so these moves stay silent as well.
    m_browse_playlistCombo->setCurrentIndex(m_music_playlistCombo->currentIndex());
    m_query_playlistCombo->setCurrentIndex(m_music_playlistCombo->currentIndex());
}

// The recursion ends because a combo already on the index is skipped. When the user moves the
// browse combo to 2, the music combo follows and re-enters, that call moves the query combo, and
// the third call finds all three on 2. Each of the three levels then emits the same uuid, so
// receivers must cope with repeats.
void UlvoMainWindow::syncPlaylists(int index)
{
    qDebug() << "UlvoMainWindow::syncPlaylists";
    // Each move re-enters this slot through currentIndexChanged, so one user
    // change emits currentPlaylistChanged once per combo.
    const QList<QComboBox*> combos = { m_music_playlistCombo, m_browse_playlistCombo,
                                       m_query_playlistCombo };
    for (QComboBox* combo : combos) {
        if (combo->currentIndex() != index)
            combo->setCurrentIndex(index);
    }
    emit currentPlaylistChanged(m_music_playlistCombo->itemData(index).toString());
}

void UlvoMainWindow::updateCurrentPlaylist(const QString& uuid)
{
    qDebug() << "UlvoMainWindow::updateCurrentPlaylist";
    // An unknown uuid leaves the selection alone. For a known one, moving the music combo is
    // enough: its signal brings the other two along through syncPlaylists().
    const int index = findItemData(m_music_playlistCombo, uuid);
    if (index >= 0)
        m_music_playlistCombo->setCurrentIndex(index);
}

void UlvoMainWindow::showPlaylist(QAbstractItemModel* model)
{
    qDebug() << "UlvoMainWindow::showPlaylist";
    // A null model is ignored here; emptying the view is left to clearPlaylist().
    if (!model)
        return;
    UlvoItemViews::setModel(m_music_playlistView, model);
    // Comes after the model is set, because a QListView ignores a column that its present model
    // does not have.
    m_music_playlistView->setModelColumn(1);
}

void UlvoMainWindow::clearPlaylist()
{
    qDebug() << "UlvoMainWindow::clearPlaylist";
    UlvoItemViews::setModel(m_music_playlistView, nullptr);
}

// A row of 0 or more becomes the current item, provided there is a model. -1 takes away the
// highlight but not the view's current index, so getCurrentPlaylistIndex() can still return the
// former row. Other negative values do nothing.
void UlvoMainWindow::updateCurrentPlaylistIndex(int index)
{
    qDebug() << "UlvoMainWindow::updateCurrentPlaylistIndex (index=" << index << ")";
    QAbstractItemModel* model = m_music_playlistView->model();
    if (index >= 0 && model)
        m_music_playlistView->setCurrentIndex(model->index(index, 1));
    else if (index == -1)
        m_music_playlistView->clearSelection();
}

int UlvoMainWindow::getCurrentPlaylistIndex()
{
    qDebug() << "UlvoMainWindow::int getCurrentPlaylistIndex";
    // Gives -1 when the view has no current item, since an invalid index reports row -1.
    return m_music_playlistView->currentIndex().row();
}

// The selection model lists ranges in the order they were made, so a range
// selected upwards (click, then shift-click above) does not start the list:
// the first and last selected rows are the lowest and the highest.
int UlvoMainWindow::firstSelectedPlaylistIndex()
{
    const QModelIndexList selected = UlvoItemViews::selectedIndexes(m_music_playlistView);
    int first = -1;
    // -1 marks "nothing seen yet" and must not enter qMin(), where it would win against every row.
    // Selected rows 5, 3 and 4 give 5, 3 and 3 in turn; an empty selection returns -1.
    for (const QModelIndex& index : selected)
        first = first < 0 ? index.row() : qMin(first, index.row());
    return first;
}

int UlvoMainWindow::lastSelectedPlaylistIndex()
{
    const QModelIndexList selected = UlvoItemViews::selectedIndexes(m_music_playlistView);
    int last = -1;
    for (const QModelIndex& index : selected)
        last = qMax(last, index.row());
    return last;
}

// Turns a double-clicked item into the row number goToIndex() takes. The views emit
// doubleClicked() only for valid items, so the row is not negative when it becomes unsigned.
void UlvoMainWindow::emitIndex(QModelIndex item)
{
    qDebug() << "UlvoMainWindow::emitIndex";
    emit itemDoubleClicked(item.row());
}

// ---- Transport buttons and menus ------------------------------------------

std::array<UlvoMainWindow::PlaybackTab, 2> UlvoMainWindow::playbackTabs() const
{
    // Lists for each tab the widgets that show playback state, in the member order of PlaybackTab;
    // two entries of the same type swapped here would still compile. Methods loop over this list
    // so that both tabs show the same thing.
    return { { { m_music_playButton, m_music_durationLabel, m_music_durationSlider,
                 m_music_progressStack, m_music_rendererProgress, m_music_metadataField },
               { m_video_playButton, m_video_durationLabel, m_video_durationSlider,
                 m_video_progressStack, m_video_rendererProgress, m_video_metadataField } } };
}

void UlvoMainWindow::showPlayButton()
{
    qDebug() << "UlvoMainWindow::showPlayButton";
    for (const PlaybackTab& tab : playbackTabs())
        tab.playButton->setText(trMain("Play"));
    // The Pause At menu can be used while the buttons offer Play; showPauseButton() turns it off.
    m_menuPause_At->setEnabled(true);
}

void UlvoMainWindow::showPauseButton()
{
    qDebug() << "UlvoMainWindow::showPauseButton";
    for (const PlaybackTab& tab : playbackTabs())
        tab.playButton->setText(trMain("Pause"));
    m_menuPause_At->setEnabled(false);
}

// Changes only the text. The Pause At menu stays as the last showPlayButton() or showPauseButton()
// call left it.
void UlvoMainWindow::showResumeButton()
{
    qDebug() << "UlvoMainWindow::showResumeButton";
    for (const PlaybackTab& tab : playbackTabs())
        tab.playButton->setText(trMain("Resume"));
}

QList<QToolButton*> UlvoMainWindow::transportButtons() const
{
    return { m_music_playButton, m_music_stopButton,     m_music_prevButton,
             m_music_nextButton, m_music_seekBackButton, m_music_seekForwButton,
             m_video_playButton, m_video_stopButton,     m_video_prevButton,
             m_video_nextButton, m_video_seekBackButton, m_video_seekForwButton };
}

void UlvoMainWindow::showPolicyOverride(bool on)
{
    // One palette serves all the buttons: a copy of the music play button's with the text colour
    // changed. setColor() without a colour group covers the disabled state too, so a disabled
    // button also takes on the new colour.
    QPalette palette = m_music_playButton->palette();
    palette.setColor(QPalette::ButtonText, on ? QColor(Qt::red) : QColor(Qt::black));
    for (QToolButton* button : transportButtons())
        button->setPalette(palette);
}

void UlvoMainWindow::showShowPauseFrame(bool on)
{
    // setChecked() emits toggled() but not triggered(), and the controller is connected to
    // triggered(). Showing its state here therefore does not call it back.
    m_actionShowPauseFrame->setChecked(on);
}

void UlvoMainWindow::showShuffled(bool on)
{
    // Like the pause frame entry, this action is connected through triggered(), so the
    // controller's own update does not shuffle again.
    m_actionShuffle->setChecked(on);
}

void UlvoMainWindow::showRepeated(QString repeatActionName)
{
    m_actionRepeat->setText(repeatActionName);
}

// Works only as the slot of a Pause At entry: the number comes from the action that sent the
// signal. The entry m_action3_sec carries 3, so the controller receives pauseAt(3). In a direct
// call sender() is null and nothing is emitted.
void UlvoMainWindow::immediateSeekRequest()
{
    const QObject* entry = sender();
    if (!entry)
        return;
    emit immediateSeek(entry->property(kPauseAtProperty).toUInt());
}

// ---- Duration, position and progress --------------------------------------

void UlvoMainWindow::showDuration(int duration)
{
    qDebug() << "UlvoMainWindow::showDuration" << duration;
    const QString text = UlvoTimeText::durationText(duration);
    // A zero range would leave the handle nowhere to go while nothing plays.
    const int maximum = duration == 0 ? 10 : duration;
    for (const PlaybackTab& tab : playbackTabs()) {
        tab.durationLabel->setText(text);
        tab.durationSlider->setRange(0, maximum);
        tab.durationSlider->setValue(0);
    }
}

void UlvoMainWindow::showPosition(int position)
{
    // The music tab's label is the source for both tabs: the position is worked into its present
    // text, and the result replaces the text of both labels.
    const QString text = UlvoTimeText::withPosition(m_music_durationLabel->text(), position);
    for (const PlaybackTab& tab : playbackTabs()) {
        // Brings back page 0 of the stack after showProgress() has switched to page 1.
        tab.progressStack->setCurrentIndex(0);
        tab.durationLabel->setText(text);
        // A slider the user holds keeps the handle where the user put it: its
        // release seeks to that value, not to the position polled meanwhile.
        if (!tab.durationSlider->isSliderDown())
            tab.durationSlider->setValue(position);
    }
}

void UlvoMainWindow::showProgress(float status, const QString& text)
{
    // Turns a fraction into whole percent and cuts off the rest: 0.5 becomes 50 and 0.755 becomes
    // 75.
    const int percent = static_cast<int>(status * 100);
    for (const PlaybackTab& tab : playbackTabs()) {
        tab.progressStack->setCurrentIndex(1);
        tab.rendererProgress->setValue(percent);
    }
    // With no text the bar still moves, and the labels keep what they showed before.
    if (text.isEmpty())
        return;
    // The music tab's label is narrow: it shows a cut text on two lines.
    m_music_durationLabel->setText(text.left(4) + QStringLiteral("\n..."));
    m_video_durationLabel->setText(text.left(8));
}

// Serves the sliders of both tabs and takes the value from whichever one was released. Called
// directly, it has no sender and emits nothing.
void UlvoMainWindow::emitPosition()
{
    qDebug() << "UlvoMainWindow::emitPosition";
    const QAbstractSlider* slider = qobject_cast<const QAbstractSlider*>(sender());
    if (slider)
        emit seek(slider->value());
}

// ---- Metadata and end of playback -----------------------------------------

void UlvoMainWindow::showMetadata(const QString& key, const QString& value)
{
    // Both values go into a single arg() call, which fills the places in one pass. With chained
    // calls, a key containing "%2" would have the value put into its own text.
    const QString line = trMain("%1: %2").arg(key, value);
    // Each call adds a line to both fields, even for a key already shown. To redraw changed lines,
    // a caller empties the fields with clearMetadata() first.
    for (const PlaybackTab& tab : playbackTabs())
        UlvoDialogText::appendPlainParagraph(tab.metadataField, line);
}

void UlvoMainWindow::clearMetadata()
{
    qDebug() << "UlvoMainWindow::clearMetadata";
    for (const PlaybackTab& tab : playbackTabs())
        tab.metadataField->clear();
}

void UlvoMainWindow::showPlaybackCompletedDialog()
{
    qDebug() << "UlvoMainWindow::showPlaybackCompletedDialog";
    // Full screen ends before the box opens, so the renderer already has the main window's id
    // while exec() waits for the user.
    hideFullScreenVideo();
    QMessageBox box;
    box.setIcon(QMessageBox::Information);
    box.setText(trMain("Playback completed!"));
    box.exec();
}

// ---- Video area -----------------------------------------------------------

uint UlvoMainWindow::mainVideoWindowId() const
{
    // The label stays non-native, so it draws in its native parent's X11
    // window: the top-level's. Asking the label itself would give 0 until its
    // tab has been shown once.
    const QWidget* host = m_video_videoLabel->nativeParentWidget();
    // nativeParentWidget() finds nothing while no ancestor has a native window yet; the top-level
    // is then taken directly.
    if (!host)
        host = m_video_videoLabel->window();
    // X11 window ids fit in 32 bits, so narrowing the wider WId loses nothing.
    return static_cast<uint>(host->effectiveWinId());
}

// Decides by the same flag as videoRectangle(), so the id and the rectangle describe the same
// window. Change the two together.
uint UlvoMainWindow::getVideoXID()
{
    qDebug() << "UlvoMainWindow::getVideoXID";
    if (m_videoFullScreen)
        return static_cast<uint>(m_fullScreenVideo->effectiveWinId());
    return mainVideoWindowId();
}

// Full screen, the renderer draws into the full-screen surface, all of it.
QRect UlvoMainWindow::videoRectangle()
{
    if (m_videoFullScreen)
        return m_fullScreenVideo->rect();
    // Relative to this window, because the label has no X11 window of its own and the renderer
    // draws into the top-level's. A 320 by 240 label placed at (10, 60) gives exactly that
    // rectangle.
    return QRect(m_video_videoLabel->mapTo(this, QPoint(0, 0)), m_video_videoLabel->size());
}

void UlvoMainWindow::setVideoLabelColorKey(uint colorKey)
{
    qDebug() << "void UlvoMainWindow::setVideoLabelColorKey(uint)";
    // 0 means that no colour key is in use, and the label returns to the application's palette.
    if (colorKey == 0) {
        m_video_videoLabel->setPalette(QApplication::palette());
        return;
    }
    const QString name = UlvoColorKey::colorName(colorKey);
    if (name.isEmpty()) {
        qWarning() << "Illegal colorkey value:" << colorKey;
        m_video_videoLabel->setPalette(QApplication::palette());
        return;
    }
    QPalette palette = m_video_videoLabel->palette();
    palette.setColor(QPalette::Window, QColor(name));
    m_video_videoLabel->setPalette(palette);
    // A label normally paints no background of its own. Filling it is what puts the key colour on
    // screen over the label's whole area.
    m_video_videoLabel->setAutoFillBackground(true);
}

// A press on the video label opens full screen, but only on the video tab and not while full
// screen is already on. The event goes on to the base class in every case.
void UlvoMainWindow::mousePressEvent(QMouseEvent* event)
{
    if (m_tabs->currentIndex() == kVideoTab) {
        qDebug() << "UlvoMainWindow::mousePressEvent";
        // The label takes no presses of its own, so a press on it lands here.
        if (!m_videoFullScreen && childAt(event->pos()) == m_video_videoLabel)
            showFullScreenVideo();
    }
    QMainWindow::mousePressEvent(event);
}

// The renderer moves over once the surface is on screen at its full size
// (moveVideoToFullScreen); until then the video goes on in the label.
void UlvoMainWindow::showFullScreenVideo()
{
    qDebug() << "UlvoMainWindow::showFullScreenVideo";
    m_fullScreenVideo->showOver(screen());
}

void UlvoMainWindow::moveVideoToFullScreen()
{
    qDebug() << "UlvoMainWindow::moveVideoToFullScreen";
    // Set before the signal goes out: a receiver that asks for getVideoXID() or videoRectangle()
    // while handling it must already get the full-screen answers.
    m_videoFullScreen = true;
    // Stops this window from repainting while the video is on the other surface;
    // hideFullScreenVideo() turns painting on again.
    setUpdatesEnabled(false);
    emit videoScreenXIDChanged(static_cast<uint>(m_fullScreenVideo->winId()));
}

// Reached by a tap, by a blocking modal window and at the end of playback, so it may be called
// when nothing is full screen and then does nothing. If the surface was shown but not yet exposed,
// the flag is still false and the main window's id is simply announced again.
void UlvoMainWindow::hideFullScreenVideo()
{
    qDebug() << "UlvoMainWindow::hideFullScreenVideo";
    if (!m_fullScreenVideo->isVisible())
        return;
    // The flag changes before the signal here too, so that receivers asking back get the label's
    // window and rectangle.
    m_videoFullScreen = false;
    setUpdatesEnabled(true);
    m_fullScreenVideo->hide();
    emit videoScreenXIDChanged(mainVideoWindowId());
}

// ---- Query results --------------------------------------------------------

int UlvoMainWindow::getQuery()
{
    qDebug() << "UlvoMainWindow::getQuery";
    return m_query_queryCombo->currentIndex();
}

void UlvoMainWindow::showQueryResults(QAbstractItemModel* model)
{
    qDebug() << "UlvoMainWindow::showQueryResults";
    if (!model)
        return;
    // Reaches stopQueryDebugTimer(), which logs the time before the view starts working on the
    // model.
    emit queryResultsAvailable();
    m_query_resultsView->clearSelection();
    UlvoItemViews::setModel(m_query_resultsView, model);
    m_query_resultsView->setModelColumn(1);
    // Counts the rows of the view's model, so it has to follow setModel().
    updateQueryResultLabel();
    followQueryResult(model);
}

// Keeps the count and the view's place up to date as the model changes. The connections to an
// earlier model last as long as that model does; a late row signal from it merely recounts the
// model on display.
void UlvoMainWindow::followQueryResult(QAbstractItemModel* model)
{
    connect(model,
            SIGNAL(rowsInserted(const QModelIndex&, int, int)), this,
                   SLOT(updateQueryResultLabel()));
    connect(model,
            SIGNAL(rowsRemoved(const QModelIndex&, int, int)), this,
                   SLOT(updateQueryResultLabel()));
    // Only UlvoTrackerModel is connected for the refresh signals, which come in a pair around a
    // refresh. For another model type, these string-based connects could only fail with a warning
    // at run time.
    if (qobject_cast<UlvoTrackerModel*>(model)) {
        connect(model, SIGNAL(aboutToApplyRefresh()), this, SLOT(saveQueryViewPlace()));
        connect(model, SIGNAL(refreshApplied()), this, SLOT(restoreQueryViewPlace()));
    }
}

// Swaps in a new model for the same result without losing the user's place. Unlike
// showQueryResults(), it does not emit queryResultsAvailable(), so no query time is logged.
void UlvoMainWindow::replaceQueryResults(QAbstractItemModel* model)
{
    qDebug() << "UlvoMainWindow::replaceQueryResults";
    if (!model)
        return;
    UlvoViewPlace place;
    // Saved before the swap, because setting a model resets the view's selection, current item and
    // scrolling. The place is found again by URL, since a row number need not mean the same item
    // in the new model.
    place.save(m_query_resultsView);
    UlvoItemViews::setModel(m_query_resultsView, model);
    m_query_resultsView->setModelColumn(1);
    place.restoreByUrl(m_query_resultsView);
    updateQueryResultLabel();
    followQueryResult(model);
}

// Only for the result shown: one replaced may still be on its way out.
void UlvoMainWindow::saveQueryViewPlace()
{
    if (sender() == m_query_resultsView->model())
        m_queryViewPlace.save(m_query_resultsView);
}

void UlvoMainWindow::restoreQueryViewPlace()
{
    if (sender() == m_query_resultsView->model())
        m_queryViewPlace.restore(m_query_resultsView);
}

int UlvoMainWindow::selectedQueryResultItemIndex()
{
    qDebug() << "UlvoMainWindow::selectedQueryResultItemIndex";
    return UlvoItemViews::selectedRow(m_query_resultsView);
}

void UlvoMainWindow::updateQueryResultLabel()
{
    qDebug() << "UlvoMainWindow::updateQueryResultLabel";
    m_query_resultsLabel->setText(
        trMain("%1 results").arg(UlvoItemViews::rowCount(m_query_resultsView)));
}

void UlvoMainWindow::updateQueryErrorLabel(QString text)
{
    qDebug() << "UlvoMainWindow::updateQueryErrorLabel" << text;
    m_query_errorLabel->setText(text);
}

// Sets both buttons alike. Called after showCancelQueryButton() or showFetchRestButton(), it would
// enable the extend button that they had just disabled, so the order of these calls counts.
void UlvoMainWindow::setQueryButtonsEnabled(bool enabled)
{
    qDebug() << "void UlvoMainWindow::setQueryButtonsEnabled(bool)";
    m_query_executeButton->setEnabled(enabled);
    m_query_extendButton->setEnabled(enabled);
}

// One button has three faces: Cancel, Fetch rest and Execute query. In the first two the extend
// button is off, and showExecuteQueryButton() turns it on again.
void UlvoMainWindow::showCancelQueryButton()
{
    m_query_executeButton->setText(trMain(kCancelText));
    m_query_extendButton->setEnabled(false);
}

void UlvoMainWindow::showFetchRestButton()
{
    m_query_executeButton->setText(trMain(kFetchRestText));
    m_query_extendButton->setEnabled(false);
}

void UlvoMainWindow::showExecuteQueryButton()
{
    m_query_executeButton->setText(trMain(kExecuteQueryText));
    m_query_extendButton->setEnabled(true);
    m_query_resultsView->setModelColumn(1);
}

// Starts over at each press of the execute button, including presses while it reads Cancel or
// Fetch rest. The logged time therefore counts from the latest press.
void UlvoMainWindow::startQueryDebugTimer()
{
    qDebug() << "startQueryDebugTimer()";
    m_queryDebugTime.restart();
}

// Reads the timer without stopping it: a second result after the same press logs its whole time
// since that press.
void UlvoMainWindow::stopQueryDebugTimer()
{
    qDebug() << "stopQueryDebugtimer()";
    // -1: a result arrived before the execute button was ever pressed.
    const qint64 elapsed = m_queryDebugTime.isValid() ? m_queryDebugTime.elapsed() : -1;
    qDebug() << "QDTimer:Query took" << elapsed << "ms";
}

// ---- Browse results -------------------------------------------------------

void UlvoMainWindow::showBrowseResults(QAbstractItemModel* model)
{
    // Announced before the view changes. Unlike the query view, this one accepts a null model,
    // which leaves it empty with a count of 0.
    emit browseResultsAvailable();
    m_browse_resultsView->clearSelection();
    UlvoItemViews::setModel(m_browse_resultsView, model);
    m_browse_resultsView->setModelColumn(1);
    if (model) {
        connect(model,
                SIGNAL(rowsInserted(const QModelIndex&, int, int)), this,
                       SLOT(updateBrowseResultLabel()));
    }
    updateBrowseResultLabel();
}

int UlvoMainWindow::selectedBrowseResultItemIndex()
{
    qDebug() << "UlvoMainWindow::selectedBrowseResultItemIndex";
    return UlvoItemViews::selectedRow(m_browse_resultsView);
}

int UlvoMainWindow::browseResultCount()
{
    qDebug() << "UlvoMainWindow::browseResultCount";
    return UlvoItemViews::rowCount(m_browse_resultsView);
}

void UlvoMainWindow::updateBrowseResultLabel()
{
    qDebug() << "UlvoMainWindow::updateBrowseResultLabel";
    m_browse_resultsLabel->setText(
        trMain("%1 results").arg(UlvoItemViews::rowCount(m_browse_resultsView)));
}

// Empties all that belongs to a browse result: the list, the thumbnail and the metadata. The count
// is refreshed last, when the view has no model and gives 0. The error label is not touched.
void UlvoMainWindow::clearBrowseResults()
{
    qDebug() << "UlvoMainWindow::clearBrowseResults";
    m_browse_resultsView->clearSelection();
    UlvoItemViews::setModel(m_browse_resultsView, nullptr);
    m_browse_pictureField->clear();
    m_browse_metadataField->clear();
    updateBrowseResultLabel();
}

void UlvoMainWindow::clearBrowseMetadata()
{
    m_browse_metadataField->clear();
}

void UlvoMainWindow::setBrowseButtonsEnabled(bool enabled)
{
    m_browse_executeButton->setEnabled(enabled);
    m_browse_clearButton->setEnabled(enabled);
}

void UlvoMainWindow::showBrowseButton()
{
    m_browse_executeButton->setText(trMain(kBrowseText));
}

void UlvoMainWindow::showCancelBrowseButton()
{
    m_browse_executeButton->setText(trMain(kCancelText));
}

void UlvoMainWindow::showBrowseResultThumbnail(QByteArray array)
{
    qDebug() << "UlvoMainWindow::showBrowseResultThumbnail, array";
    QPixmap picture;
    // The image format is recognised from the data itself. An empty or unreadable array fails to
    // load, and the field then shows a text instead of a picture.
    const bool loaded = picture.loadFromData(array);
    qDebug() << "LOADING SUCCESS WAS" << loaded;
    if (!loaded) {
        // trMain() returns a QString, which selects the text overload. A bare string literal would
        // convert to QByteArray as well and make the call ambiguous.
        showBrowseResultThumbnail(trMain("error showing thumbnail"));
        return;
    }
    m_browse_pictureField->clear();
    // Stretched to the field's present size without keeping the proportions, so a 100 by 50
    // picture in a square field comes out square.
    m_browse_pictureField->setPixmap(picture.scaled(m_browse_pictureField->size(),
                                                    Qt::IgnoreAspectRatio, Qt::FastTransformation));
    m_browse_pictureField->show();
}

void UlvoMainWindow::showBrowseResultThumbnail(QString text)
{
    qDebug() << "UlvoMainWindow::showBrowseResultThumbnail, text" << text;
    // Setting a text also removes a picture shown earlier, as a QLabel holds only one kind of
    // content.
    m_browse_pictureField->setText(text);
}

void UlvoMainWindow::showBrowseResultMetadata(const QString& key, const QString& value)
{
    UlvoDialogText::appendPlainParagraph(m_browse_metadataField, trMain("%1: %2").arg(key, value));
}

void UlvoMainWindow::updateBrowseErrorLabel(const QString& text)
{
    qDebug() << "UlvoMainWindow::updateBrowseErrorLabel" << text;
    m_browse_errorLabel->setText(text);
}

// ---- Hosted dialogs and the browser ---------------------------------------

void UlvoMainWindow::showHelpDialog()
{
    qDebug() << "UlvoMainWindow::showHelpDialog";
    m_helpDialog->exec();
}

void UlvoMainWindow::showQueryPropertiesDialog()
{
    qDebug() << "void UlvoMainWindow::showQueryPropertiesDialog()";
    // Created on the first opening and kept, so later openings show the same dialog object.
    if (!m_queryPropertiesDialog)
        m_queryPropertiesDialog = new UlvoQueryPropertiesDialog(this);
    // Unique: the sizes reach the source controller once however often the
    // dialog is opened; a window without a hub or controller yet has none.
    if (UlvoSourceController* sources = m_guiMain ? m_guiMain->sources() : nullptr) {
        connect(m_queryPropertiesDialog,
                SIGNAL(queryPropertiesChanged(int, int)), sources,
                       SLOT(setNewQueryProperties(int, int)), Qt::UniqueConnection);
    }
    m_queryPropertiesDialog->show();
}

void UlvoMainWindow::showPlayUriDialog()
{
    qDebug() << "UlvoMainWindow::showPlayUriDialog";
    // Cleared on every opening; the controller fills the list again through addPlayUri(), as its
    // slot runs after this one.
    m_playUriDialog->clearUriList();
    m_playUriDialog->show();
}

void UlvoMainWindow::playUriDialogAccepted()
{
    qDebug() << "UlvoMainWindow::playUriDialogAccepted";
    const QString uri = m_playUriDialog->selectedUri();
    if (uri.isEmpty())
        return;
    // UTF-8, not 8-bit ASCII: a file name such as "Äänet.ogg" must reach the
    // renderer intact. ASCII text parses exactly as before.
    const QUrl url = QUrl::fromEncoded(uri.toUtf8(), QUrl::TolerantMode);
    // A playlist is announced by its content type. For anything else the type stays empty, so none
    // is claimed.
    if (m_playUriDialog->isPlaylist())
        emit playUri(url, QString::fromLatin1(kPlaylistContentType));
    else
        emit playUri(url, QString());
}

int UlvoMainWindow::showAdjustVolumeDialog(uint volume, UlvoRenderer* renderer)
{
    qDebug() << "UlvoMainWindow::showAdjustVolumeDialog";
    m_volumeDialog->setVolume(int(volume), renderer);
    // Returns the dialog's result code. No member is touched after exec(), so the check that
    // execHosted() makes is not needed here.
    return m_volumeDialog->exec();
}

void UlvoMainWindow::showRendererErrorLog(int code, QString text)
{
    qDebug() << "UlvoMainWindow::showRendererErrorLog";
    // Modal by its form, yet shown without waiting: the renderer goes on.
    if (!m_errorLogDialog->isVisible())
        m_errorLogDialog->show();
    m_errorLogDialog->addError(code, text);
}

int UlvoMainWindow::showSearchDialog()
{
    qDebug() << "UlvoMainWindow::showSearchDialog";
    // Empties the last search on opening rather than on closing, so getSearchConditions() can
    // still read the values after exec() has returned.
    m_searchDialog->clear();
    return m_searchDialog->exec();
}

void UlvoMainWindow::getSearchConditions(QString& term, int& type)
{
    qDebug() << "UlvoMainWindow::getSearchConditions";
    term = m_searchDialog->searchTerm();
    type = m_searchDialog->searchItem();
}

// `selection` goes both ways: it presets the dialog and receives the user's choice. It changes
// even on Cancel, so the caller has to look at the return value; only if the window was closed
// meanwhile does it stay as passed.
bool UlvoMainWindow::showSelectSourcesDialog(const QList<UlvoSource*>& sources,
                                             QList<bool>& selection)
{
    qDebug() << "UlvoMainWindow::showSelectSourcesDialog";
    m_sourceDialog->setSources(sources, selection);
    bool accepted = false;
    if (!execHosted(m_sourceDialog, accepted))
        return false;
    // Read back either way: the controller decides what a Cancel means.
    selection = m_sourceDialog->selectedSources();
    return accepted;
}

void UlvoMainWindow::showSourcePropertiesDialog(UlvoSourceController* controller,
                                                const QList<UlvoSource*>& sources)
{
    qDebug() << "UlvoMainWindow::showSourcePropertiesDialog";
    // Renewed on every opening, so each connection exists exactly once.
    disconnect(m_sourcePropertiesDialog,
               SIGNAL(getProperties(const QString&)), controller,
                      SLOT(invokeGetProperties(const QString&)));
    disconnect(m_sourcePropertiesDialog, SIGNAL(signIn()), controller, SLOT(invokeSignIn()));
    disconnect(m_sourcePropertiesDialog, SIGNAL(signOut()), controller, SLOT(invokeSignOut()));
    connect(m_sourcePropertiesDialog,
            SIGNAL(getProperties(const QString&)), controller,
                   SLOT(invokeGetProperties(const QString&)));
    connect(m_sourcePropertiesDialog, SIGNAL(signIn()), controller, SLOT(invokeSignIn()));
    connect(m_sourcePropertiesDialog, SIGNAL(signOut()), controller, SLOT(invokeSignOut()));
    // The connections are made first, so a property request sent while the sources are being
    // filled in would already reach the controller.
    m_sourcePropertiesDialog->setSources(sources);
    m_sourcePropertiesDialog->show();
}

void UlvoMainWindow::showSourceProperty(const QString& key, const QString& value)
{
    m_sourcePropertiesDialog->showProperty(key, value);
}

bool UlvoMainWindow::showCreatePlaylistDialog(QString& name)
{
    qDebug() << "UlvoMainWindow::showCreatePlaylistDialog";
    // `name` is the suggestion on the way in and the edited text on the way out, after a Cancel
    // too. Only a true result means that the user accepted it.
    m_playlistDialog->setText(name);
    bool accepted = false;
    if (!execHosted(m_playlistDialog, accepted))
        return false;
    name = m_playlistDialog->text();
    return accepted;
}

void UlvoMainWindow::addPlayUri(const QString& uri)
{
    m_playUriDialog->addUri(uri);
}

QList<QListWidgetItem*> UlvoMainWindow::showLoadPluginsDialog(QList<QListWidgetItem*> available,
                                                              QList<QListWidgetItem*> selected)
{
    // The selected list first: filling the available one drops what it holds.
    m_pluginsDialog->setSelectedItems(selected, true);
    m_pluginsDialog->setAvailableItems(available, true);
    bool accepted = false;
    // execHosted() has to come first in the condition: it sets `accepted`, and its false result
    // stops the evaluation before m_pluginsDialog is used in a window that is gone.
    if (execHosted(m_pluginsDialog, accepted) && accepted)
        return m_pluginsDialog->selectedItems();
    // Also when the window is gone: the caller then finds nothing changed and
    // needs to look into none of the items, which went with the dialog.
    return selected;
}

// Runs `dialog` modally. False when the window was closed during the run: it
// deleted itself and its dialogs from inside the dialog's event loop, so
// nothing of either may be touched any more.
bool UlvoMainWindow::execHosted(QDialog* dialog, bool& accepted)
{
    // The guard lives on the stack and turns null when the window is destroyed, so it can be
    // tested afterwards without reading a member. `accepted` refers to a variable of the caller
    // and can also be written by then.
    const QPointer<UlvoMainWindow> window(this);
    accepted = dialog->exec() == QDialog::Accepted;
    return !window.isNull();
}

// Acts only on the query and browse tabs and returns silently on the others. Without a current
// item in the list, it logs a request to select one and opens nothing.
void UlvoMainWindow::launchBrowser()
{
    qDebug() << "UlvoMainWindow::launchBrowser";
    int selected = -1;
    switch (m_tabs->currentIndex()) {
    case kQueryTab:
        selected = selectedQueryResultItemIndex();
        break;
    case kBrowseTab:
        selected = selectedBrowseResultItemIndex();
        break;
    default:
        return;
    }
    if (selected < 0) {
        qWarning() << "Please select item to launch!";
        return;
    }
    // The selected item only has to exist; the browser always opens the same
    // address.
    const QString address = UlvoGuiSettings::browserFallbackUrl();
    qDebug() << "UlvoSourceController::launchBrowser launch" << UlvoDialogText::forLog(address);
    // The window can exist without a hub; the address is then logged but no browser is started.
    if (m_guiMain)
        m_guiMain->startBrowser(address);
}
