#include "UlvoPlaylistFileCheck.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QList>
#include <QSet>

namespace {

const QByteArray PlsHeader = "[playlist]";
const QByteArray EntryKey = "file";
// Longer numbers are beyond any file's line count.
constexpr int MaximumIndexDigits = 9;

// The lines as the library sees them: the text ends at the first NUL, and
// "\r" and "\n" each end a line.
QList<QByteArray> libraryLines(QByteArray content)
{
    const int nul = content.indexOf('\0');
    if (nul >= 0)
        content.truncate(nul);
    return content.replace('\r', '\n').split('\n');
}

bool isBlank(const QByteArray& line)
{
    return line.trimmed().isEmpty();
}

bool isPls(const QList<QByteArray>& lines)
{
    for (const QByteArray& line : lines) {
        if (!isBlank(line))
            return line.left(PlsHeader.size()).toLower() == PlsHeader;
    }
    return false;
}

// The entry index a "file<n>" key names, 0 for a key the library counts but
// never finds, -1 for a key it does not count.
qint64 entryIndex(const QByteArray& line)
{
    if (isBlank(line) || line.startsWith('#') || line.startsWith('['))
        return -1;
    const int equals = line.indexOf('=');
    if (equals < 0)
        return -1;
    int start = 0;
    while (start < equals && (line.at(start) == ' ' || (line.at(start) >= '\t'
                                                        && line.at(start) <= '\r')))
        ++start;
    const QByteArray key = line.mid(start, equals - start).toLower();
    if (!key.startsWith(EntryKey))
        return -1;
    const QByteArray digits = key.mid(EntryKey.size());
    if (digits.isEmpty() || digits.size() > MaximumIndexDigits || digits.startsWith('0'))
        return 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return 0;
    }
    return digits.toLongLong();
}

} // namespace

bool UlvoPlaylistFileCheck::safeToParse(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true;
    return safeToParse(&file);
}

bool UlvoPlaylistFileCheck::safeToParse(QIODevice* device)
{
    // The library reads the whole file as well.
    const QList<QByteArray> lines = libraryLines(device->readAll());
    if (!isPls(lines))
        return true;
    QSet<qint64> indexes;
    for (const QByteArray& line : lines) {
        const qint64 index = entryIndex(line);
        if (index < 0)
            continue;
        if (index == 0 || index > lines.size() || indexes.contains(index))
            return false;
        indexes.insert(index);
    }
    return true;
}
