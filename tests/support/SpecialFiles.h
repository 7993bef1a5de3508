#pragma once

#include <QList>
#include <QString>

// Files that are no plain files, made where a test needs one: a FIFO that
// no one writes to, a symbolic link to /dev/zero, and a sparse 10 GB file
// (no disk space taken). Reading any of them whole hangs the reader or
// takes gigabytes of memory.
class SpecialFiles
{
public:
    enum Kind { Fifo, LinkToDevZero, Sparse10GB };

    static QList<Kind> all()
    {
        return { Fifo, LinkToDevZero, Sparse10GB };
    }
    // A test's data: an int column "kind" and a row for each kind.
    static void addRows();
    // For row names: "FIFO", "link to /dev/zero", "sparse 10 GB file".
    static const char* name(Kind kind);
    // What a refusal says of it: "FIFO", "character device", "10 GB".
    static QString refusalText(Kind kind);
    // Makes `path` (replacing what is there); false with `error` set.
    static bool make(Kind kind, const QString& path, QString* error);
};

// The process's peak memory (VmHWM), measured from a reset on: a reader
// that takes gigabytes shows, even if it frees them before returning.
class PeakMemory
{
public:
    // Starts a measurement; false where the kernel can't reset the peak.
    static bool reset();
    static qint64 peakMegabytes();
    static qint64 currentMegabytes();
};
