/*
 * Lets a 1 ms timer call tick() from the event loop and keeps the longest time between two calls.
 * A busy thread delays the timer, so the gap shows the stall. Call start(), let the loop run, then
 * stop() before reading the result.
 */
#include "StallMeter.h"

#include "BenchClock.h"

StallMeter::StallMeter(QObject* parent)
    : QObject(parent)
    , m_last(0)
    , m_longest(0)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    connect(&m_timer, &QTimer::timeout, this, &StallMeter::tick);
}

void StallMeter::start()
{
    m_longest = 0;
    m_clock.start();
    m_last = 0;
    m_timer.start();
}

void StallMeter::stop()
{
    // Counts the stretch since the last tick, which the timer may not have had a chance to report.
    tick();
    m_timer.stop();
}

double StallMeter::longestGapMs() const
{
    return m_longest / 1e6;
}

double StallMeter::idleLongestGapMs(qint64 ms)
{
    start();
    QElapsedTimer idle;
    idle.start();
    // The loop only idles; the limit is the stretch itself with room to spare.
    BenchClock::runUntil([&] { return idle.elapsed() >= ms; }, int(ms) + 10000);
    stop();
    return longestGapMs();
}

void StallMeter::tick()
{
    const qint64 now = m_clock.nsecsElapsed();
    m_longest = qMax(m_longest, now - m_last);
    m_last = now;
}
