#pragma once

#include <QString>

// Where the scripted plug-in's script comes from: the file ULVO_SCRIPT names,
// else scripted.ulvo in the program's configuration folder (beside
// ulvo-test-gui.ini, ~/.config/ulvo/ by default) when it exists.
class UlvoScriptLocation
{
public:
    static constexpr const char* EnvironmentVariable = "ULVO_SCRIPT";
    // Relative to the user's configuration folder; the plug-in's metadata
    // names the same file for the registry's start-up choice.
    static constexpr const char* ConfigFile = "ulvo/scripted.ulvo";
    // A script a tester writes is a few kilobytes.
    static constexpr qint64 MaximumSize = 1024 * 1024;

    // Empty when there is no script.
    static QString path();
    static QString configPath();
    // Reads the script only when it is a regular file within the cap, without
    // blocking on a FIFO. False with `why` set otherwise.
    static bool read(const QString& path, QString* text, QString* why);
};
