#include "UlvoFolderArt.h"

#include "UlvoFileUri.h"

#include <QDir>
#include <QStringList>

namespace {

// Enough for the folders one run's readers share between them; a walk
// reaches the files of a folder together.
constexpr int RememberedFolders = 4096;

const char* const PreferredNames[] = { "cover", "folder", "front", "album" };

bool isPicture(const QString& name)
{
    const QString lower = name.toLower();
    return lower.endsWith(QLatin1String(".jpg")) || lower.endsWith(QLatin1String(".jpeg"))
        || lower.endsWith(QLatin1String(".png"));
}

QString baseNameOf(const QString& name)
{
    return name.left(name.lastIndexOf(QLatin1Char('.'))).toLower();
}

} // namespace

QString UlvoFolderArt::pictureFor(const QString& mediaPath)
{
    const QString folder = mediaPath.left(mediaPath.lastIndexOf(QLatin1Char('/')));
    const auto known = m_byFolder.constFind(folder);
    if (known != m_byFolder.constEnd())
        return *known;
    if (m_byFolder.size() >= RememberedFolders)
        m_byFolder.clear();
    const QString found = findIn(folder);
    m_byFolder.insert(folder, found);
    return found;
}

QString UlvoFolderArt::findIn(const QString& folder)
{
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Readable, QDir::Name);
    QStringList pictures;
    for (const QString& name : files) {
        if (isPicture(name))
            pictures << name;
    }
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
