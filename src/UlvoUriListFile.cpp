#include "UlvoUriListFile.h"

#include <QFile>
#include <QTextStream>

bool UlvoUriListFile::read(const QString& fileName, QStringList* lines)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    *lines = readLines(&file);
    return true;
}

QStringList UlvoUriListFile::readLines(QIODevice* device)
{
    QTextStream stream(device);
    // File names with "Ä" must survive a C locale.
    stream.setCodec("UTF-8");
    QStringList lines;
    for (QString line = stream.readLine(); !line.isNull(); line = stream.readLine())
        lines.append(line);
    return lines;
}
