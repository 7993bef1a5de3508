#include "E2eSession.h"

#include "MediaFixtures.h"
#include "TestEnvironment.h"
#include "UlvoGUIMain.h"
#include "UlvoIndexer.h"
#include "UlvoMainWindow.h"
#include "UlvoMediaStore.h"
#include "ModalDialogCloser.h"
#include "UlvoPlaylist.h"
#include "UlvoRegistry.h"
#include "UlvoRenderer.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QFile>
#include <QGuiApplication>
#include <QListView>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QUrl>
#include <QWindow>

#include <algorithm>

namespace {

constexpr int PlaylistSongs[] = { 1, 2 }; // "Beta Song", "Gamma Song"

QString songPath(const QString& folder, const E2eSession::Song& song)
{
    return folder + QStringLiteral("/music/") + song.file;
}

} // namespace

E2eSession::E2eSession() = default;

const QList<E2eSession::Song>& E2eSession::songs()
{
    static const QList<Song> all{
        { "First Light/01 Alpha.ogg", "Alpha Song", "Ada Tone", "First Light", 1 },
        { "First Light/02 Beta.ogg", "Beta Song", "Ada Tone", "First Light", 2 },
        { "Second Wave/01 Gamma.ogg", "Gamma Song", "Bo Hum", "Second Wave", 1 },
        { "Second Wave/02 Delta.ogg", "Delta Song", "Bo Hum", "Second Wave", 2 },
    };
    return all;
}

QStringList E2eSession::songTitlesSorted()
{
    QStringList titles;
    for (const Song& song : songs())
        titles << song.title;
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

QString E2eSession::missingPath(int n) const
{
    return m_dir.filePath(QStringLiteral("music/missing-%1.ogg").arg(n));
}

bool E2eSession::prepare(QString* error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    if (!MediaFixtures::available(error))
        return false;
    // The user's settings, the URI list file and the data folder all live in
    // the session's own home.
    const QString home = m_dir.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + QStringLiteral("/.config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    qputenv("ULVO_STORE", QFile::encodeName(storePath()));
    applySinksAndPlugins();
    return generate(error) && index(error) && seedStoredPlaylist(error) && writeUriList(error);
}

void E2eSession::applySinksAndPlugins()
{
    qputenv("ULVO_PLUGIN_PATH", ULVO_E2E_PLUGIN_DIR);
    // CTest asks for no plug-ins; a tester's program loads all it finds (the
    // scripted one only with a script, which a tester's own setting must not
    // bring in).
    qunsetenv("ULVO_AUTOLOAD");
    qunsetenv("ULVO_SCRIPT");
    // No sound device under test, but playback still runs in real time.
    qputenv("ULVO_GST_AUDIO_SINK", "fakesink sync=true");
    // The renderer picks its own video sink, as on a tester's desktop (under
    // Xvfb, which has no Xv port, that is the GL sink).
    qunsetenv("ULVO_GST_VIDEO_SINK");
}

bool E2eSession::generate(QString* error)
{
    MediaFixtures media(m_dir.path());
    for (const Song& song : songs()) {
        const MediaFixtures::Tags tags{ song.title, song.artist, song.album, QString(),
                                        song.track };
        if (!media.audio(QStringLiteral("music/") + song.file, tags, SongSeconds)) {
            *error = QStringLiteral("cannot make %1: %2").arg(song.file, media.lastError());
            return false;
        }
    }
    if (!media.video(QStringLiteral("videos/") + QLatin1String(VideoTitle),
                     MediaFixtures::Clip(VideoSeconds))) {
        *error = QStringLiteral("cannot make the video: ") + media.lastError();
        return false;
    }
    const QString pls = QStringLiteral("[playlist]\nNumberOfEntries=2\n"
                                       "File1=%1\nTitle1=%2\nFile2=%3\nTitle2=%4\n"
                                       "Version=2\n")
                            .arg(songPath(m_dir.path(), songs().at(0)), songs().at(0).title,
                                 songPath(m_dir.path(), songs().at(3)), songs().at(3).title);
    if (!media.bytes(QStringLiteral("music/Two songs.pls"), pls.toUtf8())) {
        *error = media.lastError();
        return false;
    }
    return true;
}

bool E2eSession::index(QString* error)
{
    UlvoIndexer indexer;
    indexer.setStorePath(storePath());
    indexer.setFolders({ m_dir.filePath(QStringLiteral("music")),
                         m_dir.filePath(QStringLiteral("videos")) });
    const UlvoIndexReport report = indexer.run();
    if (!report.anythingDone() || report.songs != songs().size() || report.videos != 1) {
        *error = QStringLiteral("indexing gave %1 songs, %2 videos; unreadable: %3; %4")
                     .arg(report.songs)
                     .arg(report.videos)
                     .arg(report.unreadable.join(QStringLiteral(", ")), report.storeError);
        return false;
    }
    return true;
}

bool E2eSession::seedStoredPlaylist(QString* error)
{
    // As an earlier run of the program would have left it.
    UlvoStoredPlaylist stored;
    stored.publishedId = QStringLiteral("e2e-stored-mix");
    stored.name = QLatin1String(StoredPlaylistName);
    stored.sourceUuid = QLatin1String(SourceUuid);
    int n = 0;
    for (int i : PlaylistSongs) {
        const Song& song = songs().at(i);
        stored.items.append({ UlvoMediaStore::canonicalUri(songPath(m_dir.path(), song)),
                              song.title, SongSeconds,
                              QStringLiteral("e2e-stored-item-%1").arg(++n) });
    }
    UlvoMediaStore store;
    if (!store.open(storePath()) || !store.savePublishedPlaylist(stored)) {
        *error = QStringLiteral("cannot seed the stored playlist: ") + store.lastError();
        return false;
    }
    return true;
}

bool E2eSession::writeUriList(QString* error)
{
    QFile file(QDir::homePath() + QStringLiteral("/qulvo-gui-uris.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        *error = file.errorString();
        return false;
    }
    const QStringList uris{ QUrl::fromLocalFile(missingPath(1)).toString(),
                            QUrl::fromLocalFile(missingPath(2)).toString(),
                            QUrl::fromLocalFile(plsPath()).toString() };
    file.write(uris.join(QLatin1Char('\n')).toUtf8() + '\n');
    return true;
}

UlvoGUIMain* E2eSession::startHub()
{
    m_hub = new UlvoGUIMain(qApp);
    return m_hub;
}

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

QStringList comboTexts(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; combo && i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

QStringList viewTexts(const QAbstractItemView* view)
{
    QStringList texts;
    const QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model)
        return texts;
    const int column = qobject_cast<const QListView*>(view)
                           ? static_cast<const QListView*>(view)->modelColumn()
                           : 0;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

bool choose(QComboBox* combo, const QString& text)
{
    const int index = combo ? combo->findText(text, Qt::MatchExactly) : -1;
    if (index < 0)
        return false;
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    const QModelIndex item = list->model()->index(index, combo->modelColumn());
    list->scrollTo(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(item).center());
    // The popup closes on the click; a combo whose popup could not be shown
    // (no screen room) still takes the entry.
    if (combo->currentIndex() != index)
        combo->setCurrentIndex(index);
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
    const int column = list ? list->modelColumn() : 0;
    if (!view->model() || row >= view->model()->rowCount())
        return false;
    const QModelIndex item = view->model()->index(row, column);
    view->scrollTo(item);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      view->visualRect(item).center());
    return view->currentIndex() == item;
}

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
    auto* tabs = find<QTabWidget>("m_tabs");
    QTabBar* bar = tabs->tabBar();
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
    for (int i = 0; playlist && i < playlist->size(); ++i)
        titles << playlist->mediaInfo(i).title();
    return titles;
}

bool waitForStartUp(int timeoutMs)
{
    return QTest::qWaitFor(
        [] {
            auto* renderers = find<QComboBox>("m_music_rendererCombo");
            return renderers && renderers->currentText() == QLatin1String(E2eSession::RendererName)
                   && UlvoRegistry::instance()->source(QLatin1String(E2eSession::SourceUuid))
                   && find<QToolButton>("m_query_executeButton")->isEnabled();
        },
        timeoutMs);
}

bool createEmptyPlaylist(const QString& name)
{
    ModalDialogCloser closer([name](QWidget* dialog) {
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("m_nameEdit"));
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
    auto* execute = find<QToolButton>("m_query_executeButton");
    auto* view = find<QListView>("m_query_resultsView");
    const QString idle = QStringLiteral("Execute\nquery");
    if (!QTest::qWaitFor([&] { return execute->isEnabled() && execute->text() == idle; },
                         timeoutMs))
        return false;
    if (!choose(find<QComboBox>("m_query_queryCombo"), query))
        return false;
    click(execute);
    return QTest::qWaitFor(
        [&] { return viewTexts(view) == rows && execute->text() == idle; }, timeoutMs);
}

bool screenshot(QWidget* window, const QString& name, bool fromScreen)
{
    QDir().mkpath(QStringLiteral(ULVO_E2E_SCREENSHOT_DIR));
    // From the screen where the renderer draws into the window itself (the
    // widget's own painting holds no video); from the widget otherwise, so
    // other suites' windows on the shared server never show.
    const QPixmap shot = fromScreen
                             ? window->screen()->grabWindow(window->winId())
                             : window->grab();
    return shot.save(QStringLiteral(ULVO_E2E_SCREENSHOT_DIR "/") + name + QStringLiteral(".png"));
}

} // namespace E2e
