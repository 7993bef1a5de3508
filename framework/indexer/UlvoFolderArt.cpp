#include "UlvoFolderArt.h"

#include "UlvoFileUri_p.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QStringList>

#include <dirent.h>

#include <algorithm>

namespace {

// Enough for the folders a run's readers are at; a walk reaches the files
// of a folder together.
constexpr int RememberedFolders = 4096;

const char* const PreferredNames[] = { "cover", "folder", "front", "album" };

bool isPicture(const QString& name)
{
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg"))
        || lower.endsWith(QLatin1String(".png"));
}

// The pictures a folder lists, by name, as QDir::entryList(Files | Readable,
// Name) has them; only the pictures are looked at, not every song beside them.
QStringList picturesIn(const QString& folder)
{
    QStringList pictures;
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return pictures;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const QString name = QFile::decodeName(entry->d_name);
        if (!isPicture(name))
            continue;
        const QFileInfo file(folder + QLatin1Char('/') + name);
        if (file.isFile() && file.isReadable())
            pictures << name;
    }
    closedir(dir);
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

QString baseNameOf(const QString& name)
{
    return name.left(name.lastIndexOf(QLatin1Char('.'))).toLower();
}

} // namespace

QString UlvoFolderArt::pictureFor(const QString& mediaPath)
{
    const QString folder = mediaPath.left(mediaPath.lastIndexOf(QLatin1Char('/')));
    {
        const QMutexLocker lock(&m_mutex);
        const auto known = m_byFolder.constFind(folder);
        if (known != m_byFolder.constEnd())
            return *known;
    }
    // Listed without the lock: two readers may now and then both list a
    // folder, and neither waits for the other's listing.
    const QString found = findIn(folder);
    const QMutexLocker lock(&m_mutex);
    if (m_byFolder.size() >= RememberedFolders)
        m_byFolder.clear();
    m_byFolder.insert(folder, found);
    return found;
}

QString UlvoFolderArt::findIn(const QString& folder)
{
    const QStringList pictures = picturesIn(folder);
    for (const char* preferred : PreferredNames) {
        for (const QString& name : qAsConst(pictures)) {
            if (baseNameOf(name) == QLatin1String(preferred))
                return UlvoFileUri::canonical(folder + QLatin1Char('/') + name);
        }
    }
    if (pictures.size() != 1)
        return QString();
    return UlvoFileUri::canonical(folder + QLatin1Char('/') + pictures.first());
}
