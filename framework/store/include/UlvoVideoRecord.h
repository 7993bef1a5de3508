#pragma once

#include "UlvoFileStamp.h"
#include "ulvo_store_export.h"

#include <QString>

// One video as the indexer found it. A negative duration is unknown.
struct ULVO_STORE_EXPORT UlvoVideoRecord
{
    QString uri;
    QString fileName;
    QString title; // from the file's tags; empty when it has none
    int duration = -1;
    qint64 size = 0;
    UlvoFileStamp stamp;
};
