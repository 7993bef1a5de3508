/*
 * Builds the whole program for a GUI test, hands out its hub, window and named widgets, and takes
 * it down in order. The log capture starts from inside the launch, as the window is first shown,
 * so the constructor depends on the member order in the header. Both withdrawAll() and the
 * teardown rely on drainEvents() to finish work that was only posted.
 */
#include "GuiProgram.h"

#include "ProgramLaunch.h"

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
#include <QTimer>
#include <QtTest>

GuiProgram::GuiProgram()
    : m_hub(ProgramLaunch::start(qApp, &m_window,
                                 [this](UlvoMainWindow*) { m_log.reset(new LogCapture); }))
{
    // The callback runs only if a show event of the window was seen, while log() dereferences the
    // capture, so one must exist either way.
    if (!m_log)
        m_log.reset(new LogCapture);
}

GuiProgram::~GuiProgram()
{
    ProgramLaunch::stop(m_hub, m_window, &GuiProgram::drainEvents);
    // Goes last, so messages from the teardown are still captured.
    m_log.reset();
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
    // Processing events by hand can leave deferred deletions pending, so they are sent explicitly.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
