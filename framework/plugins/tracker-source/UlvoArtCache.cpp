/*
 * Finds or makes the cached picture of a media file. The cached file's name is a hash of the URI,
 * modification time and size, so a lookup is a test for that name with each known extension, and a
 * changed file misses. On a miss the embedded picture is read, checked for size and written out
 * through a QSaveFile.
 */
#include "UlvoArtCache.h"

#include "UlvoEmbeddedPicture.h"
#include "UlvoMediaStore.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace {

// What this returns must also be in the lookup list of pictureOf(), or the entry would never be
// found again. An empty or unknown type counts as jpg.
QString extensionFor(const QString& mimeType)
{
    if (mimeType.contains(QLatin1String("png"), Qt::CaseInsensitive))
        return QStringLiteral("png");
    if (mimeType.contains(QLatin1String("gif"), Qt::CaseInsensitive))
        return QStringLiteral("gif");
    return QStringLiteral("jpg");
}

} // namespace

UlvoArtCache::UlvoArtCache()
    : m_folder(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
               + QStringLiteral("/ulvo/art"))
{
}

QString UlvoArtCache::folder() const
{
    return m_folder;
}

QString UlvoArtCache::pictureOf(const QString& mediaUri, qint64 mtime, qint64 size,
                                QString* error) const
{
    const QUrl url(mediaUri);
    if (!url.isLocalFile()) {
        *error = QStringLiteral("not a local file: %1").arg(mediaUri);
        return QString();
    }
    // The newlines keep the numbers apart: without them, time 12 with size 3 and time 1 with size
    // 23 would both end in "123".
    const QByteArray key = mediaUri.toUtf8() + '\n' + QByteArray::number(mtime) + '\n'
        + QByteArray::number(size);
    const QString stem = m_folder + QLatin1Char('/')
        + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());
    for (const char* extension : { "jpg", "png", "gif" }) {
        const QString cached = stem + QLatin1Char('.') + QLatin1String(extension);
        if (QFileInfo(cached).isFile())
            return QUrl::fromLocalFile(cached).toString(QUrl::FullyEncoded);
    }
    const UlvoEmbeddedPicture picture = UlvoEmbeddedPicture::read(url.toLocalFile());
    if (picture.isNull()) {
        *error = QStringLiteral("no picture in %1").arg(url.toLocalFile());
        return QString();
    }
    if (picture.data.size() > MaximumPictureBytes) {
        *error = QStringLiteral("the picture in %1 is larger than %2 bytes")
                     .arg(url.toLocalFile())
                     .arg(MaximumPictureBytes);
        return QString();
    }
    const QString path = stem + QLatin1Char('.') + extensionFor(picture.mimeType);
    QSaveFile file(path);
    // The order matters: the folder must exist before the open, and access is narrowed before the
    // data is written. If a step fails, commit() does not succeed and no partial picture appears
    // under the final name.
    if (!UlvoMediaStore::makeFolder(m_folder) || !file.open(QIODevice::WriteOnly)
        || !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || file.write(picture.data) != picture.data.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return QString();
    }
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}
