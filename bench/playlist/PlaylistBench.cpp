#include "PlaylistBench.h"

#include "EventLoopIdle.h"
#include "GuiSession.h"

#include "UlvoGUIMain.h"
#include "UlvoPlaylist.h"
#include "UlvoPlaylistController.h"
#include "UlvoRegistry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QListView>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int TimeoutMs = 120000;
constexpr int DialogPollMs = 10;

// Presses OK on the create-playlist dialog once it runs modally.
void acceptNextDialog()
{
    auto* poll = new QTimer;
    poll->setInterval(DialogPollMs);
    QObject::connect(poll, &QTimer::timeout, poll, [poll] {
        QWidget* dialog = QApplication::activeModalWidget();
        auto* ok = dialog ? dialog->findChild<QPushButton*>(QStringLiteral("m_okButton")) : nullptr;
        if (!ok)
            return;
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

double PlaylistBench::timeAppend(const QAbstractItemModel& model, int rows)
{
    UlvoPlaylistController* controller = m_gui.hub()->playlists();
    QElapsedTimer clock;
    clock.start();
    controller->addToPlaylist(model, 0, rows - 1);
    const bool idle = EventLoopIdle::run(TimeoutMs);
    const double ms = clock.nsecsElapsed() / 1e6;
    if (!idle || !shows(rows)) {
        m_error = QStringLiteral("%1 appended rows did not reach the playlist view").arg(rows);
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

bool PlaylistBench::shows(int rows) const
{
    UlvoPlaylist* playlist = m_gui.hub()->playlists()->currentPlaylist();
    const QAbstractItemModel* shown = m_gui.widget<QListView>("m_music_playlistView")->model();
    return playlist && playlist->size() == rows && shown == playlist->model()
        && shown->rowCount() == rows;
}

QString PlaylistBench::error() const
{
    return m_error;
}
