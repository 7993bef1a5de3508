#pragma once

#include <QtGlobal>

namespace TagLib {
class IOStream;
}

// The length of an MPEG audio stream (MP3 and its layer I/II kin): from the
// frame count in a Xing or VBRI header where the encoder wrote one, else by
// walking the frame headers. A stream without such a header says nothing
// about its frame count, so anything short of the walk guesses: an
// estimate from the first frame's bit rate is seconds off for a variable bit
// rate file (an encoder's first frame often runs at several times the
// rate of the rest), and a decoder's estimate depends on how far it had
// parsed when asked, which differs from one run to the next on a busy
// machine. Reads the stream TagLib parsed the file from, on the caller's
// thread, so the file is opened once.
class UlvoMpegFrameScan
{
public:
    // Milliseconds of audio: as the header at `firstFrame` counts them, or in
    // the frames from there up to the first byte that is not a frame header
    // (a trailing tag, a cut-off frame); -1 when no frame is there or the
    // stream is free-format.
    static qint64 milliseconds(TagLib::IOStream& stream, qint64 firstFrame);
};
