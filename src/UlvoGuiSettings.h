#pragma once

#include <QString>

// The few addresses a tester may change without a rebuild. They are read from
// the user's settings of the program ("ulvo/ulvo-test-gui"); nothing writes
// them, so a missing file gives the defaults.
class UlvoGuiSettings
{
public:
    // "help/usersGuideUrl": the users' guide named on the help page.
    static QString usersGuideUrl();
    // "browser/fallbackUrl": what "Launch browser" opens.
    static QString browserFallbackUrl();

    static const char* const kOrganization;
    static const char* const kApplication;
    static const char* const kUsersGuideKey;
    static const char* const kBrowserFallbackKey;
    static const char* const kDefaultUsersGuideUrl;
    static const char* const kDefaultBrowserFallbackUrl;
};
