/*
 * Turns what UlvoPlaylistFile found into play-queue items or a single error. Both entry points end
 * in converted(); parseDownload() first drops the entries whose scheme is not a network one, while
 * parseFile() keeps the entries as they were read. No state is kept between calls except the
 * constant scheme table, so several workers may parse at the same time.
 */
#include "UlvoGstPlaylistParser.h"

#include "UlvoPlaylistFile_p.h"

#include <QDebug>
#include <QSet>
#include <QUuid>

namespace {

// Leaves the entries empty: a result carries either items or an error.
UlvoGstPlaylistParser::Result failure(int code, const QString& message)
{
    UlvoGstPlaylistParser::Result result;
    result.error = UlvoError(code, message);
    return result;
}

// Three of the outcomes become PlaylistFileUnreadable with different texts. A file that was read
// goes on, even with a problem noted or nothing in it.
UlvoGstPlaylistParser::Result converted(const UlvoPlaylistFile::Result& file, const QUrl& shownAs)
{
    const QString name = shownAs.toDisplayString();
    switch (file.outcome) {
    case UlvoPlaylistFile::Unreadable:
        return failure(
            UlvoError::PlaylistFileUnreadable,
            QStringLiteral("Cannot read the playlist file %1: %2").arg(name, file.problem));
    case UlvoPlaylistFile::NotAPlaylist:
        return failure(UlvoError::PlaylistFileUnreadable,
                       QStringLiteral("Not a playlist file: %1").arg(name));
    case UlvoPlaylistFile::Malformed:
        return failure(UlvoError::PlaylistFileUnreadable,
                       QStringLiteral("Malformed playlist file: %1 (%2)").arg(name, file.problem));
    case UlvoPlaylistFile::Read:
        break;
    }
    // A problem in a file that was still read is only logged; its entries are used.
    if (!file.problem.isEmpty())
        qWarning().noquote() << "UlvoGstPlaylistParser:" << name + QLatin1Char(':') << file.problem;
    UlvoGstPlaylistParser::Result result;
    for (const UlvoPlaylistFile::Entry& entry : file.entries) {
        // Each entry gets a fresh id, so an address listed twice gives two distinct items.
        result.entries.append(UlvoContent(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                          entry.uri, entry.title));
    }
    if (result.entries.isEmpty()) {
        result.error = UlvoError(UlvoError::PlaylistFileEmpty,
                                 QStringLiteral("The playlist file %1 lists nothing").arg(name));
    }
    return result;
}

} // namespace

UlvoGstPlaylistParser::Result UlvoGstPlaylistParser::parseFile(const QString& path,
                                                               const QUrl& shownAs)
{
    return converted(UlvoPlaylistFile::read(path), shownAs);
}

UlvoGstPlaylistParser::Result UlvoGstPlaylistParser::parseDownload(const QByteArray& bytes,
                                                                   const QUrl& source,
                                                                   const QString& contentType,
                                                                   const QUrl& shownAs)
{
    // Cuts the address down to its directory: a path /radio/list.m3u with a query becomes /radio/,
    // the base for relative entries.
    const QUrl folder = source.adjusted(QUrl::RemoveFilename | QUrl::RemoveQuery
                                        | QUrl::RemoveFragment);
    UlvoPlaylistFile::Result file = UlvoPlaylistFile::parse(bytes, folder, source.path(),
                                                            contentType);
    const QString name = shownAs.toDisplayString();
    // Counted before filtering, to tell a file that listed only unusable addresses from one that
    // listed nothing.
    const int listed = file.entries.size();
    QVector<UlvoPlaylistFile::Entry> kept;
    for (const UlvoPlaylistFile::Entry& entry : qAsConst(file.entries)) {
        if (isNetworkScheme(entry.uri.scheme())) {
            kept.append(entry);
            continue;
        }
        qWarning().noquote() << "UlvoGstPlaylistParser: skipping" << entry.uri.toDisplayString()
                             << "in the network playlist" << name
                             << "(only network addresses play from it)";
    }
    file.entries = kept;
    // Three entries listed and none kept ends here; with none listed, converted() reports the
    // file's own outcome.
    if (listed > 0 && file.entries.isEmpty()) {
        return failure(UlvoError::PlaylistFileEmpty,
                       QStringLiteral("The playlist file %1 lists no network address").arg(name));
    }
    return converted(file, shownAs);
}

// Case does not matter. An empty scheme is not in the table, so an entry left without one is
// dropped from a download.
bool UlvoGstPlaylistParser::isNetworkScheme(const QString& scheme)
{
    // Built on the first call; C++ guards that initialisation against two workers arriving
    // together.
    static const QSet<QString> schemes = {
        "http",   "https",  "icy",    "icyx",   "rtsp",   "rtspu", "rtspt", "rtsph", "rtsps",
        "rtspsu", "rtspst", "rtspsh", "mms",    "mmsh",   "mmst",  "mmsu",  "rtmp",  "rtmpt",
        "rtmps",  "rtmpe",  "rtmfp",  "rtmpte", "rtmpts", "rtp",   "srtp",  "srt",   "udp",
    };
    return schemes.contains(scheme.toLower());
}
