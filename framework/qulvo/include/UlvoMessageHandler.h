#pragma once

class QTextStream;

// Installs the process's Qt message handler. Every line gets a time stamp and
// its level; it goes to the given stream, or to standard error without one.
// With enabled false, debug lines are dropped and the rest still written.
class UlvoMessageHandler
{
public:
    static void initUlvoLogging(bool enabled, QTextStream* stream);
};
