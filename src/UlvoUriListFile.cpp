/*
 * Loads the list in two steps: the bytes are read whole under the size limit, then split into
 * lines from memory. The caller's list is assigned only once both limits have been met.
 */
#include "UlvoUriListFile.h"

#include "UlvoRegularFile_p.h"

#include <QBuffer>
#include <QDebug>
#include <QTextStream>

bool UlvoUriListFile::read(const QString& fileName, QStringList* lines)
{
    QByteArray bytes;
    if (!UlvoRegularFile::read(fileName, MaximumSize, &bytes, nullptr))
        return false;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    QStringList read = readLines(&buffer);
    // readLines stops one line past the limit, which tells a list of exactly MaximumLines from a
    // longer one.
    if (read.size() > MaximumLines) {
        qWarning().noquote() << "UlvoUriListFile: not reading" << fileName + QLatin1Char(':')
                             << "more than" << MaximumLines << "lines";
        return false;
    }
    *lines = read;
    return true;
}

QStringList UlvoUriListFile::readLines(QIODevice* device, int maximumLines)
{
    QTextStream stream(device);
    // File names with "Ä" must survive a C locale.
    stream.setCodec("UTF-8");
    QStringList lines;
    // An empty line is not null, so it is kept and does not end the loop. With a maximum of 2, at
    // most 3 lines come back.
    for (QString line = stream.readLine(); !line.isNull() && lines.size() <= maximumLines;
         line = stream.readLine())
        lines.append(line);
    return lines;
}
