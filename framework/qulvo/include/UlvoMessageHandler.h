#pragma once

#include "qulvo_export.h"

class QTextStream;

// Installs the process's Qt message handler. Every line gets a time stamp and
// its level; it goes to the given stream, or to standard error without one.
// With enabled false, debug lines are dropped and the rest still written.
class QULVO_EXPORT UlvoMessageHandler
{
public:
    static void initUlvoLogging(bool enabled, QTextStream* stream);
};
