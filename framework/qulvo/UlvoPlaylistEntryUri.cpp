/*
 * Turns one written playlist entry into an absolute URL by testing its shape in a fixed order:
 * scheme, drive letter, network path, absolute path, then relative. The first test that fits
 * decides. The form matters only for text with neither scheme nor drive letter.
 */
#include "UlvoPlaylistEntryUri.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// "http://…", "file:/…": a scheme of two letters or more. "C:\…" is a drive
// and "Artist: Title.mp3" a file name, not schemes.
bool hasScheme(const QString& text)
{
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+://"));
    return scheme.match(text).hasMatch()
        || text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

bool hasDriveLetter(const QString& text)
{
    return text.size() >= 3 && text.at(0).isLetter() && text.at(0).unicode() < 128
        && text.at(1) == QLatin1Char(':')
        && (text.at(2) == QLatin1Char('\\') || text.at(2) == QLatin1Char('/'));
}

QUrl windowsFileUrl(QString path)
{
    QUrl url;
    url.setScheme(QStringLiteral("file"));
    // DecodedMode takes the name literally: the "#" in "C:\a#1.mp3" stays in the path
    // "/C:/a#1.mp3" and starts no fragment.
    url.setPath(QLatin1Char('/') + path.replace(QLatin1Char('\\'), QLatin1Char('/')),
                QUrl::DecodedMode);
    return url;
}

QUrl relativeTo(const QUrl& base, const QString& path, UlvoPlaylistEntryUri::Form form)
{
    // Joined as plain text, so "%", "?" and "#" stay part of the file name. Base "/m/" with
    // "../a.mp3" gives "/a.mp3".
    if (form == UlvoPlaylistEntryUri::PathOrUrl && base.isLocalFile())
        return QUrl::fromLocalFile(QDir::cleanPath(base.toLocalFile() + QLatin1Char('/') + path));
    QUrl reference;
    if (form == UlvoPlaylistEntryUri::UriReference)
        reference = QUrl(path, QUrl::TolerantMode);
    else
        reference.setPath(path, QUrl::TolerantMode);
    return base.resolved(reference);
}

} // namespace

QUrl UlvoPlaylistEntryUri::resolve(const QString& written, const QUrl& base, Form form)
{
    QString text = written.trimmed();
    if (text.isEmpty())
        return QUrl();
    QUrl url;
    if (hasScheme(text)) {
        url = QUrl(text, QUrl::TolerantMode);
    } else if (hasDriveLetter(text)) {
        url = windowsFileUrl(text);
    } else {
        // Must come before the "//" test, or "\\server\share" would not be seen as a network path.
        if (form == PathOrUrl)
            text.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (text.startsWith(QLatin1String("//")))
            url = base.resolved(QUrl(text, QUrl::TolerantMode)); // "\\server\share"
        else if (form == PathOrUrl && text.startsWith(QLatin1Char('/')))
            url = QUrl::fromLocalFile(QDir::cleanPath(text));
        else
            url = relativeTo(base, text, form);
    }
    // An invalid URL is returned as an empty one, so callers need only test isEmpty().
    return url.isValid() ? url : QUrl();
}
