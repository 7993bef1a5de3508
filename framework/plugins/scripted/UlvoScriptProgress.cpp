/*
 * Hands the performer the values of one action, one for each timer tick. start() reports the first
 * value itself, and report() moves m_next on until count() is reached, then stops the timer,
 * schedules the deletion and emits finished(). With a single value that all happens inside
 * start(), so connect to finished() before calling it.
 */
#include "UlvoScriptProgress.h"

#include "UlvoScriptPerformer.h"

#include <QPointer>

UlvoScriptProgress::UlvoScriptProgress(const UlvoScriptAction& action,
                                       UlvoScriptPerformer* performer, QObject* parent)
    : QObject(parent)
    , m_action(action)
    , m_performer(performer)
    , m_next(0)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &UlvoScriptProgress::report);
}

void UlvoScriptProgress::start()
{
    const int steps = count() - 1;
    m_timer.setInterval(steps > 0 ? m_action.overMs / steps : 0);
    report();
    if (m_next < count())
        m_timer.start();
}

void UlvoScriptProgress::stop()
{
    m_timer.stop();
    // If the performer calls this during the first report, start() must find no values left, or it
    // would start the timer again.
    m_next = count();
}

void UlvoScriptProgress::report()
{
    QPointer<UlvoScriptProgress> self(this);
    m_performer->performProgress(m_action.kind, valueAt(m_next));
    if (!self)
        return;
    if (++m_next < count())
        return;
    m_timer.stop();
    deleteLater();
    emit finished();
}

int UlvoScriptProgress::count() const
{
    if (!m_action.range)
        return m_action.progress.size();
    // At least two values, so valueAt() never divides by zero: 1000 ms gives 11 values 100 ms
    // apart, 250 ms gives 3 values 125 ms apart, and 50 ms gives just the two ends.
    return qMax(1, m_action.overMs / RangeStepMs) + 1;
}

float UlvoScriptProgress::valueAt(int index) const
{
    if (!m_action.range)
        return m_action.progress.value(index);
    const float first = m_action.progress.value(0);
    const float last = m_action.progress.value(1);
    const int steps = count() - 1;
    return first + (last - first) * float(index) / float(steps);
}
