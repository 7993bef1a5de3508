#pragma once

#include <QString>
#include <QStringList>

// Where the registry finds plug-ins and which ones it loads at start.
// Framework-internal; the registry is its one user.
class UlvoPluginPath
{
public:
    // ULVO_PLUGIN_PATH (colon-separated, empty entries skipped), then the
    // built-in folder.
    static QStringList folders();

    // The folder of the plug-ins that come with the framework: ULVO_PLUGIN_SUBDIR
    // ("ulvo/plugins") beside this library. The build tree has the same layout
    // as an installed prefix, so this holds in both, and for a prefix moved
    // elsewhere. Empty when the library's own path can't be told.
    static QString builtInFolder();

    // Canonical paths of the plug-ins in `folders`: files named lib*.so whose
    // metadata carries the framework's plug-in interface id, of any version.
    // The metadata is read from the file without loading its code. Sorted per
    // folder; for a file name found in several folders the first folder wins.
    static QStringList plugins(const QStringList& folders);

    // The plug-in interface version the plug-in at `path` was built against,
    // read from its metadata ("1.0"); empty when it carries none.
    static QString interfaceVersion(const QString& path);

    // The default plug-ins among `available`: all of them unless ULVO_AUTOLOAD
    // is set; then those whose file name or base name ("ulvo-gst-renderer" for
    // libulvo-gst-renderer.so) it lists, comma-separated. "none" or an empty
    // value selects none. Names that match nothing are logged. Without
    // ULVO_AUTOLOAD, a plug-in that works only when configured leaves itself
    // out until it is (wantedByDefault).
    static QStringList defaultPlugins(const QStringList& available);

    // "libulvo-gst-renderer.so" gives "ulvo-gst-renderer".
    static QString baseName(const QString& fileName);

private:
    static QString interfaceId(const QString& path);
    // False for a plug-in whose metadata holds {"autoload": {"environment":
    // NAME, "configFile": PATH}} while NAME is unset or empty and PATH does
    // not exist under the user's configuration folder; true for the others.
    static bool wantedByDefault(const QString& path);
};
