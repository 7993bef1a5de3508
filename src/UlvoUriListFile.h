#pragma once

#include <QString>
#include <QStringList>

class QIODevice;

// Reads the URI list file: plain text, one URI per line, UTF-8 whatever the
// locale. No widget involved, so the loader can be exercised on its own.
class UlvoUriListFile
{
public:
    // False when the file can't be opened; `lines` is then left alone.
    static bool read(const QString& fileName, QStringList* lines);
    // The lines of an open device, up to its end. Bytes that are not UTF-8
    // become replacement characters instead of failing the line.
    static QStringList readLines(QIODevice* device);
};
