#pragma once

#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>

// Holds back one task until every window the application has shown so far
// has been exposed, that is painted for the first time: start-up work queued
// on the event loop (loading plug-ins) then never delays the first paint.
// With no window waiting the task runs at once; a window that is never
// exposed holds it back no longer than FallbackMs. GUI thread only.
class UlvoExposeGate : public QObject
{
public:
    static const int FallbackMs = 1000;

    // Starts watching the application's windows.
    explicit UlvoExposeGate(QObject* parent = nullptr);
    ~UlvoExposeGate() override;

    // Runs `task` now, or from the event loop once the shown windows are
    // exposed. One task per gate.
    void runWhenExposed(const std::function<void()>& task);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void forget(QObject* window);
    void release();
    void stopWatching();

    QSet<QObject*> m_waiting;
    std::function<void()> m_task;
    QTimer m_fallback;
    bool m_watching;
};
