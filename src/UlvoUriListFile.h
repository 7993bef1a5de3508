#pragma once

#include <QString>
#include <QStringList>

class QIODevice;

// Reads the URI list file: plain text, one URI per line, UTF-8 whatever the
// locale. No widget involved, so the loader can be exercised on its own.
// Only a regular file within MaximumSize and MaximumLines is read (a FIFO or
// a link to a device in its place is refused without blocking), so that the
// window always comes up; a million-line list fits well within both.
class UlvoUriListFile
{
public:
    static constexpr qint64 MaximumSize = 64 * 1024 * 1024;
    static constexpr int MaximumLines = 2000000;

    // False when the file can't be opened or is refused (with a log line
    // naming it and why); `lines` is then left alone.
    static bool read(const QString& fileName, QStringList* lines);
    // The lines of an open device, up to its end or to `maximumLines` + 1.
    // Bytes that are not UTF-8 become replacement characters instead of
    // failing the line.
    static QStringList readLines(QIODevice* device, int maximumLines = MaximumLines);
};
