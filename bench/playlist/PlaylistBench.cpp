/*
 * Works the playlist controls of a live window and times what they set off. Actions, the combo and
 * the controller are reached through the GuiSession, and after each step the event loop runs until
 * idle, so the next step starts from a settled window. Results are checked against the playlist
 * itself and the model its view shows, not just the control that was used. Timed edits act on the
 * current playlist, so createEmptyPlaylist or makeCurrent has to come first. A failed check leaves
 * its reason in m_error.
 */
#include "PlaylistBench.h"

#include "BenchClock.h"
#include "EventLoopIdle.h"
#include "GuiSession.h"

#include "UlvoGUIMain.h"
#include "UlvoMainWindow.h"
#include "UlvoPlaylist.h"
#include "UlvoPlaylistController.h"
#include "UlvoRegistry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QTimer>

#include <unistd.h>

namespace {

constexpr int TimeoutMs = 120000;
constexpr int DialogPollMs = 10;
// Quiet: less than a tenth of a core over the window.
constexpr int QuietWindowMs = 200;
constexpr double QuietShare = 0.1;

// CPU time the process has used, all threads, in milliseconds.
double processCpuMs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // Fields after the command name, which is in parentheses: utime is the
    // 14th field of the line, stime the 15th.
    const QByteArray line = stat.readAll();
    // The command name may itself hold spaces or parentheses, so the split starts two characters
    // after the last ')'. The first piece is then field 3 of the line, which puts utime (field 14)
    // at index 11 and stime (field 15) at index 12.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    // Ticks to milliseconds: at 100 ticks a second, 25 ticks are 250 ms.
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Presses OK on the create-playlist dialog once it runs modally.
void acceptNextDialog()
{
    // A modal dialog holds up the code that opened it, so the click has to come from a timer that
    // the dialog's own event loop serves. This must therefore be called before the action is
    // triggered.
    auto* poll = new QTimer;
    poll->setInterval(DialogPollMs);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        QWidget* dialog = QApplication::activeModalWidget();
        auto* ok = dialog ? dialog->findChild<QPushButton*>(QStringLiteral("m_okButton")) : nullptr;
        if (!ok)
            return;
        // Stopped before the click, so that events run by the click cannot fire the poll again.
        // The timer is deleted later because this code runs inside its own timeout signal.
        poll->stop();
        poll->deleteLater();
        ok->click();
    });
    poll->start();
}

} // namespace

PlaylistBench::PlaylistBench(GuiSession& gui)
    : m_gui(gui)
{
}

UlvoPlaylist* PlaylistBench::createEmptyPlaylist()
{
    // The action returns no playlist, so the new one is found as the registry entry missing from
    // this earlier list.
    const QList<UlvoPlaylist*> before = UlvoRegistry::instance()->playlists();
    acceptNextDialog();
    m_gui.action("m_actionCreateNew")->trigger();
    EventLoopIdle::run(TimeoutMs);
    for (UlvoPlaylist* playlist : UlvoRegistry::instance()->playlists()) {
        if (!before.contains(playlist))
            return makeCurrent(playlist) ? playlist : nullptr;
    }
    m_error = QStringLiteral("\"Create new...\" published no playlist");
    return nullptr;
}

bool PlaylistBench::makeCurrent(UlvoPlaylist* playlist)
{
    auto* combo = m_gui.widget<QComboBox>("m_music_playlistCombo");
    // findData gives -1 for a playlist the combo does not list. That clears the selection, and the
    // check below then decides by what the controller holds as current.
    const int index = combo->findData(playlist->id(), Qt::UserRole);
    if (combo->currentIndex() != index)
        combo->setCurrentIndex(index);
    EventLoopIdle::run(TimeoutMs);
    if (m_gui.hub()->playlists()->currentPlaylist() == playlist)
        return true;
    m_error = QStringLiteral("the playlist combo did not make %1 current").arg(playlist->name());
    return false;
}

bool PlaylistBench::deletePlaylist(UlvoPlaylist* playlist)
{
    if (!makeCurrent(playlist))
        return false;
    m_gui.action("m_actionDelete")->trigger();
    return EventLoopIdle::run(TimeoutMs);
}

// `from` and `to` are both included, and `expected` is the total afterwards, not the number added:
// one row appended to 999 items expects 1000.
double PlaylistBench::timeAppend(const QAbstractItemModel& model, int from, int to, int expected)
{
    UlvoPlaylistController* controller = m_gui.hub()->playlists();
    QElapsedTimer clock;
    clock.start();
    controller->addToPlaylist(model, from, to);
    const bool idle = EventLoopIdle::run(TimeoutMs);
    // Read before the check, so that checking costs the figure nothing.
    const double ms = clock.nsecsElapsed() / 1e6;
    if (!idle || !shows(expected)) {
        m_error = QStringLiteral("the playlist view did not show %1 items after the append")
                      .arg(expected);
        return -1;
    }
    return ms;
}

bool PlaylistBench::waitUntilStored()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < TimeoutMs) {
        const double before = processCpuMs();
        QElapsedTimer window;
        window.start();
        BenchClock::runUntil([&window] { return window.elapsed() >= QuietWindowMs; },
                             QuietWindowMs * 10);
        // Measured against the window's real length: 200 ms pass with less than 20 ms of CPU time
        // over all threads, 400 ms with less than 40. A busier window is followed by another until
        // TimeoutMs is used up.
        if (processCpuMs() - before < QuietShare * window.elapsed())
            return true;
    }
    m_error = QStringLiteral("the process never went quiet after the edit");
    return false;
}

double PlaylistBench::timeRemoveRow(int row)
{
    UlvoPlaylist* playlist = current();
    // Without a current playlist this is 0, and the check for -1 rows below then fails as it
    // should.
    const int before = playlist ? playlist->size() : 0;
    m_gui.window()->updateCurrentPlaylistIndex(row);
    EventLoopIdle::run(TimeoutMs);
    // The row was made current and settled above, outside the clock that timeAction starts. Its -1
    // and error text are passed on unchanged.
    const double ms = timeAction("m_actionRemoveCurrent");
    if (ms >= 0 && !shows(before - 1)) {
        m_error = QStringLiteral("\"Remove current\" did not remove row %1").arg(row);
        return -1;
    }
    return ms;
}

double PlaylistBench::timeAction(const char* name)
{
    QAction* action = m_gui.action(name);
    QElapsedTimer clock;
    clock.start();
    action->trigger();
    const bool idle = EventLoopIdle::run(TimeoutMs);
    const double ms = clock.nsecsElapsed() / 1e6;
    if (!idle) {
        m_error = QStringLiteral("%1 never left the event loop idle").arg(QLatin1String(name));
        return -1;
    }
    return ms;
}

QListView* PlaylistBench::view() const
{
    return m_gui.widget<QListView>("m_music_playlistView");
}

UlvoPlaylist* PlaylistBench::current() const
{
    return m_gui.hub()->playlists()->currentPlaylist();
}

bool PlaylistBench::shows(int rows) const
{
    UlvoPlaylist* playlist = current();
    // Equal counts are not enough: the view could still show another playlist's model of the same
    // length, so the model itself is compared too.
    const QAbstractItemModel* shown = view()->model();
    return playlist && playlist->size() == rows && shown == playlist->model()
        && shown->rowCount() == rows;
}

QString PlaylistBench::error() const
{
    return m_error;
}
