/*
 * Derives the position from a base value plus the real time elapsed since that base was taken,
 * times the speed, so nothing has to tick while the clock runs. Every setter that changes the
 * motion first calls settle() to bank the time run under the old values, then changes them, then
 * calls scheduleArrival() to aim one timer at the next end. arrived() checks that the end was
 * really reached before it signals.
 */
#include "UlvoScriptedClock.h"

#include <cmath>

UlvoScriptedClock::UlvoScriptedClock(QObject* parent)
    : QObject(parent)
    , m_base(0)
    , m_length(0)
    , m_speed(1.0)
    , m_running(false)
{
    m_arrival.setSingleShot(true);
    m_arrival.setTimerType(Qt::PreciseTimer);
    connect(&m_arrival, &QTimer::timeout, this, &UlvoScriptedClock::arrived);
}

void UlvoScriptedClock::reset(qint64 lengthMs)
{
    settle();
    m_base = 0;
    m_length = qMax<qint64>(0, lengthMs);
    scheduleArrival();
}

void UlvoScriptedClock::setRunning(bool running)
{
    if (running == m_running)
        return;
    // Must come before m_running changes: position() ignores elapsed time when stopped, so
    // settling after a stop would lose the stretch just played.
    settle();
    m_running = running;
    scheduleArrival();
}

bool UlvoScriptedClock::isRunning() const
{
    return m_running;
}

void UlvoScriptedClock::setPosition(qint64 ms)
{
    settle();
    m_base = qMax<qint64>(0, m_length > 0 ? qMin(ms, m_length) : ms);
    scheduleArrival();
}

qint64 UlvoScriptedClock::position() const
{
    if (!m_running)
        return m_base;
    // A negative speed makes this negative: 2000 ms at -1.5 moves the position back by 3000.
    const qint64 moved = qint64(std::llround(double(m_since.elapsed()) * m_speed));
    const qint64 at = qMax<qint64>(0, m_base + moved);
    return m_length > 0 ? qMin(at, m_length) : at;
}

void UlvoScriptedClock::setLength(qint64 ms)
{
    settle();
    m_length = qMax<qint64>(0, ms);
    if (m_length > 0)
        m_base = qMin(m_base, m_length);
    scheduleArrival();
}

qint64 UlvoScriptedClock::length() const
{
    return m_length;
}

void UlvoScriptedClock::setSpeed(double speed)
{
    // The elapsed time has to be counted at the old speed; only what follows uses the new one.
    settle();
    m_speed = speed;
    scheduleArrival();
}

double UlvoScriptedClock::speed() const
{
    return m_speed;
}

void UlvoScriptedClock::arrived()
{
    // After either signal the timer is not started again, though the clock still counts as
    // running; position() holds it at the end.
    settle();
    if (m_speed < 0 && m_base == 0) {
        emit reachedStart();
        return;
    }
    if (m_speed > 0 && m_length > 0 && m_base >= m_length) {
        emit reachedEnd();
        return;
    }
    // The timer can fire short of the end, for instance when the wait was capped, so the rest is
    // scheduled anew.
    scheduleArrival();
}

// Folds the time run so far into the base, so that a change of speed,
// length or position counts from now.
void UlvoScriptedClock::settle()
{
    m_base = position();
    m_since.start();
}

void UlvoScriptedClock::scheduleArrival()
{
    m_arrival.stop();
    if (!m_running || m_speed == 0)
        return;
    // Stays negative when there is no end to reach, as when playing forwards with an unknown
    // length.
    double remaining = -1;
    if (m_speed > 0 && m_length > 0)
        remaining = double(m_length - m_base) / m_speed;
    else if (m_speed < 0)
        remaining = double(m_base) / -m_speed;
    // With 6000 ms left at speed 2 the wait is 3000 ms. At the end already it is 0, so the signal
    // comes from the event loop and not from inside the setter. The cap keeps the value within
    // int.
    if (remaining >= 0)
        m_arrival.start(int(qMin<double>(std::ceil(remaining), 24.0 * 3600 * 1000)));
}
