#pragma once

#include "UlvoFileStamp.h"

#include <QString>

// One video as the indexer found it. A negative duration is unknown.
struct UlvoVideoRecord
{
    QString uri;
    QString fileName;
    QString title; // from the file's tags; empty when it has none
    int duration = -1;
    qint64 size = 0;
    UlvoFileStamp stamp;
};
