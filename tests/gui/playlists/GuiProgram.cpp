/*
 * Builds and tears down the whole GUI for the tests and gives them lookups into its window. The
 * constructor filters the application's events only while the hub is being built; the filter
 * catches the main window's Show event, remembers the window and starts the log capture. On
 * destruction the window goes first, then the hub, and the capture last, so messages from the
 * teardown are still recorded. withdrawAll() empties the registry, which outlives a GuiProgram,
 * and drainEvents() gives queued work a fixed point by which it is done.
 */
#include "GuiProgram.h"

#include "UlvoGUIMain.h"
#include "UlvoMainWindow.h"
#include "UlvoPlaylist.h"
#include "UlvoRegistry.h"
#include "UlvoRenderer.h"
#include "UlvoShared.h"
#include "UlvoSource.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QTimer>
#include <QtTest>

GuiProgram::GuiProgram()
    : m_hub(nullptr)
{
    qApp->installEventFilter(this);
    m_hub = new UlvoGUIMain(qApp);
    qApp->removeEventFilter(this);
    // If no main window was shown during construction, the filter made no capture. Making one here
    // keeps log() from dereferencing null.
    if (!m_log)
        m_log.reset(new LogCapture);
}

GuiProgram::~GuiProgram()
{
    // Announcements still queued reach the controllers while the window they
    // draw on exists.
    drainEvents();
    if (m_window)
        m_window->close();
    drainEvents();
    delete m_hub;
    m_log.reset();
}

bool GuiProgram::eventFilter(QObject* watched, QEvent* event)
{
    // The window is shown after the hub set up the framework's logging and
    // before any controller exists.
    if (!m_log && event->type() == QEvent::Show) {
        if (auto* window = qobject_cast<UlvoMainWindow*>(watched)) {
            m_window = window;
            m_log.reset(new LogCapture);
        }
    }
    return QObject::eventFilter(watched, event);
}

UlvoGUIMain* GuiProgram::hub() const
{
    return m_hub;
}

UlvoMainWindow* GuiProgram::window() const
{
    return m_window.data();
}

QWidget* GuiProgram::windowWidget() const
{
    return m_window.data();
}

LogCapture& GuiProgram::log()
{
    return *m_log;
}

QAction* GuiProgram::action(const QString& name) const
{
    return widget<QAction>(name);
}

QComboBox* GuiProgram::combo(const QString& name) const
{
    return widget<QComboBox>(name);
}

QStringList GuiProgram::texts(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

QStringList GuiProgram::uuids(const QComboBox* combo)
{
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemData(i, Qt::UserRole).toString();
    return out;
}

void GuiProgram::withdrawAll()
{
    UlvoRegistry* registry = UlvoRegistry::instance();
    UlvoShared* shared = UlvoShared::instance();
    for (UlvoPlaylist* playlist : registry->playlists()) {
        if (shared->isPublished(playlist->id()))
            shared->unPublishPlaylist(playlist->id());
        else
            registry->removePlaylist(playlist->id());
    }
    for (UlvoRenderer* renderer : registry->renderers())
        registry->removeRenderer(renderer->uuid());
    for (UlvoSource* source : registry->sources())
        registry->removeSource(source->uuid());
    drainEvents();
}

void GuiProgram::drainEvents()
{
    bool done = false;
    QTimer::singleShot(0, qApp, [&done]() { done = true; });
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    // Deferred deletions are held back until control returns to a suitable event loop level, which
    // may not happen inside a test function. Naming the event type sends them now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
