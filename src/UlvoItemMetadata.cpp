/*
 * Keeps metadata lines by searching the list for the key: a known key has its value replaced in
 * place, so only a new key lengthens the list.
 */
#include "UlvoItemMetadata.h"

UlvoItemMetadata::Change UlvoItemMetadata::record(const QString& key, const QString& value)
{
    for (QPair<QString, QString>& line : m_lines) {
        if (line.first != key)
            continue;
        if (line.second == value)
            return Unchanged;
        line.second = value;
        return Changed;
    }
    m_lines.append(qMakePair(key, value));
    return Added;
}

void UlvoItemMetadata::clear()
{
    m_lines.clear();
}

QList<QPair<QString, QString>> UlvoItemMetadata::lines() const
{
    return m_lines;
}
