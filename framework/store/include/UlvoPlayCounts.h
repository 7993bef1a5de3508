#pragma once

#include <QString>

// Records plays in the media index without waiting, from any thread (the
// renderer calls it when an item starts): the writes run in order on one
// writer thread of the process, with its own connection. A URI the index
// does not hold changes nothing.
class UlvoPlayCounts
{
public:
    static void markPlayed(const QString& uri);
    // Waits until the plays recorded so far are written (for tests and tools).
    static void flush();
};
