#pragma once

#include "ulvo_store_export.h"

#include <QtGlobal>

// What the indexer compares to tell a changed file from an unchanged one.
struct ULVO_STORE_EXPORT UlvoFileStamp
{
    qint64 mtime = 0; // milliseconds since the epoch
    qint64 size = 0;

    bool operator==(const UlvoFileStamp& other) const
    {
        return mtime == other.mtime && size == other.size;
    }
    bool operator!=(const UlvoFileStamp& other) const
    {
        return !(*this == other);
    }
};
