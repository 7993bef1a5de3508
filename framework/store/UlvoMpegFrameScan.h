#pragma once

#include <QString>

// The length of an MPEG audio stream (MP3 and its layer I/II kin) found by
// walking its frame headers. A stream without a Xing or VBRI header says
// nothing about its frame count, so anything short of the walk guesses: an
// estimate from the first frame's bit rate is seconds off for a variable bit
// rate file (an encoder's first frame often runs at several times the
// rate of the rest), and a decoder's estimate depends on how far it had
// parsed when asked, which differs from one run to the next on a busy
// machine. Reads only the file, on the caller's thread.
class UlvoMpegFrameScan
{
public:
    // Milliseconds of audio in the frames from `firstFrame` up to the first
    // byte that is not a frame header (a trailing tag, a cut-off frame);
    // -1 when no frame is there or the stream is free-format.
    static qint64 milliseconds(const QString& path, qint64 firstFrame);
};
