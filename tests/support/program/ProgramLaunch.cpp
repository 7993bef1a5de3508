/*
 * Launches and ends the program around its main window. During the hub's construction a temporary
 * event filter on the application catches the window's first show event, stores the window in the
 * caller's pointer and runs the callback.
 */
#include "ProgramLaunch.h"

#include "UlvoGUIMain.h"
#include "UlvoMainWindow.h"

#include <QCoreApplication>
#include <QEvent>

ProgramLaunch::ProgramLaunch(QPointer<UlvoMainWindow>* window, WhenShown whenShown)
    : m_window(window)
    , m_whenShown(std::move(whenShown))
{
}

UlvoGUIMain* ProgramLaunch::start(QObject* parent, QPointer<UlvoMainWindow>* window,
                                  WhenShown whenShown)
{
    // Lives on the stack, so the filter must be removed before this returns.
    ProgramLaunch watcher(window, std::move(whenShown));
    qApp->installEventFilter(&watcher);
    auto* hub = new UlvoGUIMain(parent);
    qApp->removeEventFilter(&watcher);
    return hub;
}

void ProgramLaunch::stop(UlvoGUIMain* hub, UlvoMainWindow* window,
                         const std::function<void()>& drain)
{
    // Guarded, because the first drain may already delete the window.
    QPointer<UlvoMainWindow> shown(window);
    drain();
    if (shown)
        shown->close();
    drain();
    delete hub;
}

bool ProgramLaunch::eventFilter(QObject* watched, QEvent* event)
{
    // Once the pointer is set, later show events are ignored.
    if (!*m_window && event->type() == QEvent::Show) {
        if (auto* window = qobject_cast<UlvoMainWindow*>(watched)) {
            *m_window = window;
            if (m_whenShown)
                m_whenShown(window);
        }
    }
    return QObject::eventFilter(watched, event);
}
