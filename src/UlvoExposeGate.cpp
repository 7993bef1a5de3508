/*
 * Filters the application's events from construction on and keeps the set of windows shown but not
 * yet exposed or hidden. runWhenExposed() runs the task at once if that set is empty, else stores
 * it until forget() empties the set or the timer fires. Both ways lead to release(), which stops
 * watching and runs the task.
 */
#include "UlvoExposeGate.h"

#include <QCoreApplication>
#include <QEvent>

UlvoExposeGate::UlvoExposeGate(QObject* parent)
    : QObject(parent)
    , m_watching(false)
{
    m_fallback.setSingleShot(true);
    m_fallback.setInterval(FallbackMs);
    connect(&m_fallback, &QTimer::timeout, this, &UlvoExposeGate::release);
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installEventFilter(this);
        m_watching = true;
    }
}

UlvoExposeGate::~UlvoExposeGate()
{
    stopWatching();
}

void UlvoExposeGate::runWhenExposed(const std::function<void()>& task)
{
    if (m_waiting.isEmpty()) {
        stopWatching();
        task();
        return;
    }
    m_task = task;
    m_fallback.start();
}

bool UlvoExposeGate::eventFilter(QObject* watched, QEvent* event)
{
    // Widgets get Show events too, but expose events go to their QWindow, so only windows are
    // counted.
    if (!watched->isWindowType())
        return false;
    switch (event->type()) {
    case QEvent::Show:
        if (!m_waiting.contains(watched)) {
            m_waiting.insert(watched);
            connect(watched, &QObject::destroyed, this, &UlvoExposeGate::forget);
        }
        break;
    case QEvent::Expose:
    case QEvent::Hide:
        // A hidden or destroyed window is dropped as well, since it may never be exposed.
        forget(watched);
        break;
    default:
        break;
    }
    return false;
}

void UlvoExposeGate::forget(QObject* window)
{
    if (!m_waiting.remove(window))
        return;
    disconnect(window, &QObject::destroyed, this, &UlvoExposeGate::forget);
    // Queued: the expose being delivered paints the window after this filter.
    if (m_waiting.isEmpty() && m_task)
        QMetaObject::invokeMethod(this, &UlvoExposeGate::release, Qt::QueuedConnection);
}

void UlvoExposeGate::release()
{
    m_fallback.stop();
    stopWatching();
    for (QObject* window : qAsConst(m_waiting))
        disconnect(window, &QObject::destroyed, this, &UlvoExposeGate::forget);
    m_waiting.clear();
    const std::function<void()> task = m_task;
    // Cleared before the task runs, so a second release(), from the timer or the queue, finds
    // nothing to run.
    m_task = nullptr;
    if (task)
        task();
}

void UlvoExposeGate::stopWatching()
{
    if (m_watching && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_watching = false;
}
