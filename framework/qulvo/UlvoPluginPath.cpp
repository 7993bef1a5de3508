/*
 * Finds plug-in files and selects those to load at start, going by the metadata in each file
 * without running its code. folders() gives the search path, plugins() filters what lies there by
 * interface id, and defaultPlugins() narrows that list by ULVO_AUTOLOAD or by each plug-in's own
 * conditions. Nothing is cached: every call looks at the environment and the disk again.
 */
#include "UlvoPluginPath.h"

#include "UlvoPluginInterface.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>
#include <QSet>
#include <QStandardPaths>

#include <dlfcn.h>

// The order is a precedence: plugins() keeps the first file of a name, so a folder from the
// environment can replace a built-in plug-in.
QStringList UlvoPluginPath::folders()
{
    QStringList out;
    const QString fromEnv = qEnvironmentVariable("ULVO_PLUGIN_PATH");
    for (const QString& entry : fromEnv.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        out << entry;
    const QString builtIn = builtInFolder();
    if (!builtIn.isEmpty())
        out << builtIn;
    return out;
}

QString UlvoPluginPath::builtInFolder()
{
    // Any address inside this library names the file it was mapped from.
    static const char anchor = 0;
    Dl_info info{};
    // dladdr() returns 0 on failure, unlike most C calls.
    if (dladdr(&anchor, &info) == 0 || !info.dli_fname || !*info.dli_fname)
        return QString();
    // The loader's name can hold "bin/../lib" from a relative run path.
    const QFileInfo library(QString::fromLocal8Bit(info.dli_fname));
    // "/opt/app/bin/../lib" becomes "/opt/app/lib". canonicalPath() is empty when the path doesn't
    // exist on disk, hence the fallback to the absolute one.
    const QString libraryDir = library.canonicalPath().isEmpty() ? library.absolutePath()
                                                                 : library.canonicalPath();
    return libraryDir + QLatin1Char('/') + QStringLiteral(ULVO_PLUGIN_SUBDIR);
}

QStringList UlvoPluginPath::plugins(const QStringList& folders)
{
    QStringList out;
    QSet<QString> seenNames;
    for (const QString& folder : folders) {
        // Sorting by name gives the same order on every run, and the default plug-ins are
        // preloaded in that order.
        const QFileInfoList files = QDir(folder).entryInfoList(
            { QStringLiteral("lib*.so") }, QDir::Files | QDir::Readable, QDir::Name);
        for (const QFileInfo& file : files) {
            if (seenNames.contains(file.fileName()))
                continue;
            // The canonical path serves as the plug-in's identity: the registry compares paths as
            // text, so one file must not appear under two spellings.
            const QString path = file.canonicalFilePath();
            // Only the prefix is compared, so a plug-in built for another interface version is
            // still listed; the registry checks the version when it loads it.
            if (path.isEmpty()
                || !interfaceId(path).startsWith(QLatin1String(UlvoPluginInterface_iid_prefix)))
                continue;
            // Noted only after the id check, so an unrelated library in an earlier folder doesn't
            // hide a real plug-in of the same file name in a later one.
            seenNames.insert(file.fileName());
            out << path;
        }
    }
    return out;
}

QStringList UlvoPluginPath::defaultPlugins(const QStringList& available)
{
    // Unset and empty differ: unset lets each plug-in decide by its metadata, empty selects none.
    if (!qEnvironmentVariableIsSet("ULVO_AUTOLOAD")) {
        QStringList configured;
        for (const QString& path : available) {
            if (wantedByDefault(path))
                configured << path;
        }
        return configured;
    }
    const QString setting = qEnvironmentVariable("ULVO_AUTOLOAD").trimmed();
    if (setting.isEmpty() || setting == QLatin1String("none"))
        return QStringList();

    QStringList wanted;
    for (const QString& name : setting.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!name.trimmed().isEmpty())
            wanted << name.trimmed();
    }
    // The result keeps the order of `available`, not that of the setting, and a plug-in listed
    // under both its names comes out once.
    QStringList out;
    QSet<QString> matched;
    for (const QString& path : available) {
        const QString fileName = QFileInfo(path).fileName();
        const QString base = baseName(fileName);
        if (wanted.contains(fileName) || wanted.contains(base)) {
            out << path;
            // Both names are marked, so whichever of them the setting used is not reported as
            // missing below.
            matched << fileName << base;
        }
    }
    for (const QString& name : wanted) {
        if (!matched.contains(name))
            qWarning() << "UlvoRegistry: ULVO_AUTOLOAD names" << name
                       << "but no such plug-in is on the plug-in path";
    }
    return out;
}

// Each end is cut only where present: "libfoo.so" gives "foo", and "foo" stays "foo".
QString UlvoPluginPath::baseName(const QString& fileName)
{
    QString base = fileName;
    if (base.startsWith(QLatin1String("lib")))
        base.remove(0, 3);
    if (base.endsWith(QLatin1String(".so")))
        base.chop(3);
    return base;
}

bool UlvoPluginPath::wantedByDefault(const QString& path)
{
    // A missing key yields an empty object at each step, so a plug-in without an "autoload"
    // section ends up with an empty one and is wanted.
    const QJsonObject autoload = QPluginLoader(path)
                                     .metaData()
                                     .value(QLatin1String("MetaData"))
                                     .toObject()
                                     .value(QLatin1String("autoload"))
                                     .toObject();
    if (autoload.isEmpty())
        return true;
    const QString variable = autoload.value(QLatin1String("environment")).toString();
    // Either condition is enough. The variable must hold something, while the file below only has
    // to exist, whatever is in it.
    if (!variable.isEmpty() && !qEnvironmentVariableIsEmpty(variable.toLocal8Bit().constData()))
        return true;
    const QString file = autoload.value(QLatin1String("configFile")).toString();
    const QString configFolder = QStandardPaths::writableLocation(
        QStandardPaths::GenericConfigLocation);
    if (!file.isEmpty() && QFileInfo::exists(configFolder + QLatin1Char('/') + file))
        return true;
    qDebug() << "UlvoRegistry:" << QFileInfo(path).fileName()
             << "is not configured; it is not loaded at start";
    return false;
}

QString UlvoPluginPath::interfaceVersion(const QString& path)
{
    const QString iid = interfaceId(path);
    const QLatin1String prefix(UlvoPluginInterface_iid_prefix);
    // Cuts the prefix off and leaves the version: an id ending in "/1.0" gives "1.0".
    return iid.startsWith(prefix) ? iid.mid(prefix.size()) : QString();
}

QString UlvoPluginPath::interfaceId(const QString& path)
{
    // metaData() reads the file without loading the library. A file without metadata gives an
    // empty id.
    const QPluginLoader loader(path);
    return loader.metaData().value(QLatin1String("IID")).toString();
}
