/*
 * Reads the last argument as the URL; an argc of 1 is the program name alone.
 */
#include "UlvoCommandLineUrl.h"

#include <QString>

bool UlvoCommandLineUrl::isGiven(int argc)
{
    return argc > 1;
}

QUrl UlvoCommandLineUrl::fromArguments(int argc, const char* const* argv)
{
    return fromArgument(argv[argc - 1]);
}

QUrl UlvoCommandLineUrl::fromArgument(const char* argument)
{
    return QUrl(QString::fromLocal8Bit(argument), QUrl::TolerantMode);
}
