#pragma once

#include <QByteArray>
#include <QList>
#include <QProcessEnvironment>
#include <QString>

// Starts a program that marks its main window's first paint with a line
// "first-paint NANOSECONDS" (CLOCK_MONOTONIC) on standard output, and takes
// the time from just before the spawn to that mark. The program is killed
// once the mark (and any log lines waited for) arrived.
class StartupProbe
{
public:
    StartupProbe(const QString& program, const QProcessEnvironment& environment);

    // Milliseconds to the first paint; negative, with `error` set, on failure.
    double run(QString* error) const;
    // Milliseconds to the moment a debug log line (standard error) that
    // holds every one of `parts` reaches this process; negative, with `error`
    // set, on failure.
    double timeToLogLine(const QList<QByteArray>& parts, QString* error) const;
    // One start whose debug log (standard error) is read on after the first
    // paint until `logLine` appeared `count` times; false on time-out.
    bool runUntilLogged(const QByteArray& logLine, int count, QString* error) const;

private:
    QString m_program;
    QProcessEnvironment m_environment;
};
