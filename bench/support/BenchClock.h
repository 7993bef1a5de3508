#pragma once

#include <QVector>

#include <functional>

// Timing helpers shared by the bench programs. Times are milliseconds.
namespace BenchClock {

// Runs `work` `rounds` times and gives each round's time.
QVector<double> repeat(int rounds, const std::function<void()>& work);
double median(QVector<double> values);
double maximum(const QVector<double>& values);

// Runs the calling thread's event loop until `done` holds; false when
// `timeoutMs` passes first.
bool runUntil(const std::function<bool()>& done, int timeoutMs);

// Bytes the process holds in memory now (resident set).
qint64 residentBytes();

} // namespace BenchClock
