/*
 * Resolves an item's location to a URL and keeps its identity either as a parsed UUID or as plain
 * text, so that uuidText() gives back any non-empty text that setUuid() was given.
 */
#include "UlvoPlaylistItem.h"

#include <QRandomGenerator>

#include <random>

QUrl UlvoPlaylistItem::url() const
{
    if (uri.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(uri);
    return QUrl(uri, QUrl::TolerantMode);
}

QString UlvoPlaylistItem::uuidText() const
{
    return uuidName.isEmpty() ? uuid.toString(QUuid::WithoutBraces) : uuidName;
}

void UlvoPlaylistItem::setUuid(const QString& text)
{
    uuid = ownUuid(text);
    uuidName = uuid.isNull() ? text : QString();
}

QUuid UlvoPlaylistItem::ownUuid(const QString& text)
{
    // Upper-case or braced text parses but prints differently, so it yields a null UUID here and
    // setUuid() keeps the text itself.
    const QUuid parsed = QUuid::fromString(text);
    return !parsed.isNull() && parsed.toString(QUuid::WithoutBraces) == text ? parsed : QUuid();
}

QUuid UlvoPlaylistItem::newUuid()
{
    // Appending a long result makes one per row: a generator seeded once per
    // thread from the system's, instead of a system call each.
    thread_local std::mt19937_64 random(QRandomGenerator::system()->generate64());
    const quint64 high = random();
    const quint64 low = random();
    // The masks set the variant and version 4 bits, which leaves 122 random bits.
    const uchar variant = uchar(((low >> 56) & 0x3f) | 0x80);
    return QUuid(uint(high >> 32), ushort(high >> 16), ushort((high & 0x0fff) | 0x4000), variant,
                 uchar(low >> 48), uchar(low >> 40), uchar(low >> 32), uchar(low >> 24),
                 uchar(low >> 16), uchar(low >> 8), uchar(low));
}
