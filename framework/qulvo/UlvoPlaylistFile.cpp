/*
 * Finds out what kind of playlist some bytes hold and passes them to the parser for it. A local
 * file is first read up to a size limit and its folder taken as the base; fetched bytes enter at
 * parse() directly. The first line that is not blank decides, and the file name or content type
 * counts only when that line tells nothing.
 */
#include "UlvoPlaylistFile_p.h"

#include "UlvoM3uParser.h"
#include "UlvoPlaylistText.h"
#include "UlvoPlsParser.h"
#include "UlvoRegularFile_p.h"
#include "UlvoXmlPlaylistParser.h"

#include <QFileInfo>

namespace {

bool namesM3u(const QString& name, const QString& contentType)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("m3u") || suffix == QLatin1String("m3u8"))
        return true;
    // Parameters are cut off first: "audio/x-mpegurl; charset=utf-8" is compared as
    // "audio/x-mpegurl".
    const QString type = contentType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    return type.endsWith(QLatin1String("mpegurl"));
}

} // namespace

bool UlvoPlaylistFile::Result::append(const Entry& entry)
{
    // Entry 100001 is refused; those already there and the outcome stay as they are, and the
    // caller is to stop on false.
    if (entries.size() >= MaximumEntries) {
        problem = QStringLiteral("more than %1 entries; the rest is left out").arg(MaximumEntries);
        return false;
    }
    entries.append(entry);
    return true;
}

UlvoPlaylistFile::Result UlvoPlaylistFile::read(const QString& path)
{
    QByteArray bytes;
    Result result;
    if (!UlvoRegularFile::read(path, MaximumSize, &bytes, &result.problem)) {
        result.outcome = Unreadable;
        return result;
    }
    const QFileInfo file(path);
    // The final slash matters when a URL is resolved: against "/home/music" the entry "a.mp3"
    // would become "/home/a.mp3".
    const QUrl folder = QUrl::fromLocalFile(file.absolutePath() + QLatin1Char('/'));
    return parse(bytes, folder, file.fileName());
}

UlvoPlaylistFile::Result UlvoPlaylistFile::parse(const QByteArray& bytes, const QUrl& base,
                                                 const QString& name, const QString& contentType)
{
    const QString text = UlvoPlaylistText::decode(bytes);
    const QString start = UlvoPlaylistText::firstLine(text);
    if (start.isEmpty()) {
        // Nothing but blanks: a playlist of nothing, whatever its kind.
        Result empty;
        empty.outcome = Read;
        return empty;
    }
    // XML gets the raw bytes, not the text decoded above.
    if (start.startsWith(QLatin1Char('<')))
        return UlvoXmlPlaylistParser::parse(bytes, base);
    if (start.startsWith(QLatin1String("[playlist]"), Qt::CaseInsensitive))
        return UlvoPlsParser::parse(text, base);
    const bool header = start.startsWith(QLatin1String("#EXTM3U"), Qt::CaseInsensitive);
    // Without its header only the name says it is one, and text it must be.
    if (header || (namesM3u(name, contentType) && !text.contains(QChar(0))))
        return UlvoM3uParser::parse(text, base);
    // A fresh Result says NotAPlaylist and has no entries.
    return Result();
}
