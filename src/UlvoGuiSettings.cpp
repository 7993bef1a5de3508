/*
 * Looks up each address in the user's INI settings at every call, so an edit can take effect
 * without a restart, and uses the built-in default when there is none.
 */
#include "UlvoGuiSettings.h"

#include <QSettings>

const char* const UlvoGuiSettings::kOrganization = "ulvo";
const char* const UlvoGuiSettings::kApplication = "ulvo-test-gui";
// The part before the slash is the INI section: usersGuideUrl under [help].
const char* const UlvoGuiSettings::kUsersGuideKey = "help/usersGuideUrl";
const char* const UlvoGuiSettings::kBrowserFallbackKey = "browser/fallbackUrl";
const char* const UlvoGuiSettings::kDefaultUsersGuideUrl =
    "https://wiki.example.org/ULVO/TestGUI/UsersGuide";
const char* const UlvoGuiSettings::kDefaultBrowserFallbackUrl = "https://www.example.org/";

namespace {

QString readAddress(const char* key, const char* fallback)
{
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope,
                             QLatin1String(UlvoGuiSettings::kOrganization),
                             QLatin1String(UlvoGuiSettings::kApplication));
    // Trimmed first, so a value of blanks counts as unset and gives the fallback.
    const QString value = settings.value(QLatin1String(key)).toString().trimmed();
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

} // namespace

QString UlvoGuiSettings::usersGuideUrl()
{
    return readAddress(kUsersGuideKey, kDefaultUsersGuideUrl);
}

QString UlvoGuiSettings::browserFallbackUrl()
{
    return readAddress(kBrowserFallbackKey, kDefaultBrowserFallbackUrl);
}
