#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Starts a program that writes a line "MARK NANOSECONDS" (CLOCK_MONOTONIC)
// on standard output when something it is timed for happens (its window's
// first paint, its first sound), and takes the time from just before the
// spawn to that mark. The program is killed once the mark arrived.
class MarkProbe
{
public:
    MarkProbe(const QString& program, const QStringList& arguments,
              const QProcessEnvironment& environment, const QByteArray& mark);

    // Milliseconds to the mark; negative, with `error` set, on failure.
    double run(QString* error) const;

private:
    QString m_program;
    QStringList m_arguments;
    QProcessEnvironment m_environment;
    QByteArray m_mark;
};
