/*
 * Turns playlist text into entries in one pass over its lines. An info line fills a pending entry,
 * and the next path or URL line completes it, appends it and clears it for the following one.
 */
#include "UlvoM3uParser.h"

#include "UlvoPlaylistEntryUri.h"
#include "UlvoPlaylistText.h"

namespace {

const QLatin1String Info("#EXTINF:");
const QLatin1String Name("#PLAYLIST:");

// "#EXTINF:123 tvg-name=\"a, b\",Artist - Title": the title follows the
// first comma outside quotes.
UlvoPlaylistFile::Entry described(const QStringRef& info)
{
    UlvoPlaylistFile::Entry entry;
    bool quoted = false;
    int comma = -1;
    for (int i = 0; i < info.size() && comma < 0; ++i) {
        if (info.at(i) == QLatin1Char('"'))
            quoted = !quoted;
        else if (info.at(i) == QLatin1Char(',') && !quoted)
            comma = i;
    }
    // Without a comma outside quotes, as when a quote is never closed, the whole text counts as
    // attributes and the title stays empty.
    const QStringRef attributes = comma < 0 ? info : info.left(comma);
    int digits = 0;
    if (digits < attributes.size() && attributes.at(digits) == QLatin1Char('-'))
        ++digits;
    while (digits < attributes.size() && attributes.at(digits).isDigit())
        ++digits;
    bool ok = false;
    const int seconds = attributes.left(digits).toInt(&ok);
    // "-1" parses but is negative, and a number too large for int fails to parse; both give -1,
    // while "123.5" stops at the point and gives 123.
    entry.seconds = ok && seconds >= 0 ? seconds : -1;
    if (comma >= 0)
        entry.title = info.mid(comma + 1).trimmed().toString();
    return entry;
}

} // namespace

UlvoPlaylistFile::Result UlvoM3uParser::parse(const QString& text, const QUrl& base)
{
    UlvoPlaylistFile::Result result;
    result.outcome = UlvoPlaylistFile::Read;
    UlvoPlaylistFile::Entry next;
    UlvoPlaylistText::Lines lines(text);
    QStringRef line;
    while (lines.next(&line)) {
        const QStringRef trimmed = line.trimmed();
        if (trimmed.startsWith(Info, Qt::CaseInsensitive)) {
            next = described(trimmed.mid(Info.size()));
            continue;
        }
        if (trimmed.startsWith(Name, Qt::CaseInsensitive)) {
            result.title = trimmed.mid(Name.size()).trimmed().toString();
            continue;
        }
        // Must come after the two directive checks, since those lines start with '#' too. Skipping
        // leaves the pending description in place for the entry below.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        next.uri = UlvoPlaylistEntryUri::resolve(trimmed.toString(), base,
                                                 UlvoPlaylistEntryUri::PathOrUrl);
        if (!next.uri.isEmpty() && !result.append(next))
            break;
        // Reset even when the URI came out empty, or the dropped entry's title and duration would
        // pass to the next one.
        next = UlvoPlaylistFile::Entry();
    }
    return result;
}
