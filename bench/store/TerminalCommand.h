#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A program run as a user runs it from a terminal: a child process whose
// standard input, output and error are a pseudo-terminal (so it draws what
// it draws for a user, progress lines included), its output read as it
// comes. Times it from the fork to its exit and takes its peak resident
// memory from the kernel's accounting of the child.
class TerminalCommand
{
public:
    struct Result
    {
        bool ran = false; // started and ended on its own
        int exitCode = -1;
        double wallMs = 0;
        double peakMB = 0;
        QByteArray output; // everything it wrote, both streams
        QString error; // why it did not run or end
    };

    static Result run(const QString& program, const QStringList& arguments);
};
