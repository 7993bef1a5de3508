#pragma once

#include "NamedWidgets.h"
#include "TesterLibrary.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

class QAbstractButton;
class QComboBox;
class UlvoPlaylist;
class UlvoRenderer;
class UlvoGUIMain;
class UlvoMainWindow;

// One tester's session with the whole program, in this process: a library of
// generated media indexed into a fresh store, a playlist published by an
// earlier run, the build's plug-ins, and the real hub with its window. The
// framework's registry and shared services are process-wide, so a test
// executable starts one hub at most (restarts run a second process).
class E2eSession
{
public:
    using Song = TesterLibrary::Song;

    static constexpr const char* RendererName = "UlvoGstRenderer";
    static constexpr const char* SourceUuid = TesterLibrary::SourceUuid;
    static constexpr const char* StoredPlaylistName = TesterLibrary::StoredPlaylistName;
    static constexpr const char* VideoTitle = "Test pattern.webm";
    static constexpr int SongSeconds = 6;
    static constexpr int VideoSeconds = 20;

    E2eSession();

    // Generates and indexes the media, seeds the stored playlist and points
    // the framework at all of it (environment of this process and of any
    // child it starts). False with `error` set when anything failed.
    bool prepare(QString* error);
    // Points the framework at a store an earlier session prepared (a child
    // process of a test: the parent's environment is inherited as it is).
    static void applySinksAndPlugins()
    {
        TesterLibrary::applySinksAndPlugins();
    }

    // Builds the hub, as main() does; the window is shown at once.
    UlvoGUIMain* startHub();
    // startHub(), then waits until the window is on screen and, unless
    // `waitForPlugins` is false, until the program is ready for a tester
    // (E2e::waitForStartUp). False with `error` set when either did not come.
    bool startAndWait(int startMs, QString* error, bool waitForPlugins = true);
    // Closes the window, as its title bar's close button does, and waits until
    // it has deleted itself. False when it is still there after `timeoutMs`.
    bool closeWindow(int timeoutMs = 10000);
    UlvoMainWindow* window() const;

    QString folder() const;
    QString storePath() const;
    QString plsPath() const;
    QString videoPath() const;
    QString missingPath(int n) const;
    static const QList<Song>& songs();
    // Song titles in the order the "All songs" query lists them (by title).
    static QStringList songTitlesSorted();
    static QStringList storedPlaylistTitles();

private:
    QTemporaryDir m_dir;
    UlvoGUIMain* m_hub = nullptr;
};

// What a tester does with the window's widgets, found by object name
// (NamedWidgets.h).
namespace E2e {

// Chooses the entry `text` as a tester does: clicks the combo open and picks
// the entry in its popup list. False when there is no such entry.
bool choose(QComboBox* combo, const QString& text);
void click(QAbstractButton* button);
// A tester's click on row `row` of a list view (column 1, the shown column).
bool clickRow(QAbstractItemView* view, int row);
// Triggers a menu entry of the main window by its object name.
bool trigger(const char* actionName);
// Clicks the tab of the main window's tab widget.
bool openTab(int index);
// Waits until the program is ready for a tester: the renderer listed and
// current, the media index announced, the query buttons enabled.
bool waitForStartUp(int timeoutMs);
// Runs "Create new..." and names the playlist in its dialog.
bool createEmptyPlaylist(const QString& name);
// Picks `query` and executes it; true once the view lists `rows` and the
// query is complete.
bool runQuery(const QString& query, const QStringList& rows, int timeoutMs);
UlvoRenderer* gstRenderer();
UlvoPlaylist* playlistNamed(const QString& name);
QStringList playlistTitles(UlvoPlaylist* playlist);
// Writes a screenshot of the window into the build's screenshot folder.
bool screenshot(QWidget* window, const QString& name, bool fromScreen = false);

} // namespace E2e
