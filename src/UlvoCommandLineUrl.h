#pragma once

#include <QUrl>

// The URL the program is given on its command line: the last argument, once
// Qt has removed its own options, when there is more than one. Read in the
// locale's encoding and parsed tolerantly; an invalid result is not played.
class UlvoCommandLineUrl
{
public:
    // Whether `argc` arguments carry a URL at all.
    static bool isGiven(int argc);
    // The URL in `argv[argc - 1]`; needs isGiven(argc).
    static QUrl fromArguments(int argc, const char* const* argv);
    static QUrl fromArgument(const char* argument);
};
