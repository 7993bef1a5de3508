/*
 * Redirects the per-user INI settings to a temporary folder and writes single values there under
 * the program's own organization and application names.
 */
#include "GuiTestSupport.h"

#include "UlvoGuiSettings.h"

#include <QSettings>
#include <QTemporaryDir>

void isolateGuiSettings(const QTemporaryDir& dir)
{
    // Affects only QSettings objects created after this call.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
}

void writeGuiSetting(const QString& key, const QString& value)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope,
                       QLatin1String(UlvoGuiSettings::kOrganization),
                       QLatin1String(UlvoGuiSettings::kApplication));
    settings.setValue(key, value);
    settings.sync();
}
