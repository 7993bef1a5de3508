/*
 * Finds the script's path and reads the file as UTF-8 text.
 */
#include "UlvoScriptLocation.h"

#include "UlvoRegularFile_p.h"

#include <QFileInfo>
#include <QStandardPaths>

QString UlvoScriptLocation::path()
{
    const QString named = qEnvironmentVariable(EnvironmentVariable);
    // Returned without looking for the file: a name that leads nowhere still wins over the
    // configuration file, which counts only when it exists.
    if (!named.isEmpty())
        return named;
    const QString configured = configPath();
    return QFileInfo::exists(configured) ? configured : QString();
}

QString UlvoScriptLocation::configPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QLatin1Char('/') + QLatin1String(ConfigFile);
}

bool UlvoScriptLocation::read(const QString& path, QString* text, QString* why)
{
    QByteArray bytes;
    if (!UlvoRegularFile::read(path, MaximumSize, &bytes, why))
        return false;
    *text = QString::fromUtf8(bytes);
    return true;
}
