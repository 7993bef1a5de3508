/*
 * Measures elapsed time around callbacks, condenses the samples, waits on the event loop and reads
 * the process's memory use from /proc, which ties it to Linux.
 */
#include "BenchClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <unistd.h>

#include <algorithm>

namespace BenchClock {

QVector<double> repeat(int rounds, const std::function<void()>& work)
{
    QVector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        work();
        times.append(clock.nsecsElapsed() / 1e6);
    }
    return times;
}

// Taken by value because sorting reorders it. For 4, 1, 3, 2 the middle pair is 2 and 3, giving
// 2.5; no values give 0.
double median(QVector<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}

double maximum(const QVector<double>& values)
{
    return values.isEmpty() ? 0 : *std::max_element(values.cbegin(), values.cend());
}

bool runUntil(const std::function<bool()>& done, int timeoutMs)
{
    // The heartbeat keeps a wait for events from outlasting the timeout.
    QTimer heartbeat;
    heartbeat.start(20);
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the time, so one that already holds succeeds even with a
    // timeout of 0. A slow event handler can still overrun the limit, since time is checked only
    // between rounds.
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    // The second field counts resident pages, so 2500 pages of 4096 bytes give 10240000. -1 means
    // that the file could not be read or split.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

} // namespace BenchClock
