/*
 * Works out an MPEG audio stream's length from its first frame, or from all its frames in turn.
 * The first header must parse, since its size bounds the search for an encoder's frame count and
 * its sample figures turn that count into time. Without a count, the walk hops from header to
 * header by computed frame size, adds up samples by sample rate and converts the sums at the end.
 * The stream's read position is moved and not restored.
 */
#include "UlvoMpegFrameScan.h"

#include <taglib/tiostream.h>

namespace {

constexpr unsigned long ChunkBytes = 64 * 1024;
constexpr int HeaderBytes = 4;

struct FrameHeader
{
    // The whole frame, header and padding included, so adding it to a header's position gives the
    // next header's.
    int bytes = 0;
    int samples = 0;
    int version = 0; // 0 MPEG-1, 1 MPEG-2, 2 MPEG-2.5: the sample rate's shift
    int rateIndex = 0;
};

// Kilobits per second by [version is MPEG-1][layer - 1][index]; 0 is free format.
constexpr int Bitrates[2][3][15] = {
    { { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 },
      { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },
      { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 } },
    { { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 },
      { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 },
      { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 } }
};

constexpr int SampleRates[3] = { 44100, 48000, 32000 };

// False for anything but a valid, fixed-rate frame header.
bool parse(const uchar* h, FrameHeader* frame);

// Goes through uchar because a plain char may be signed, and a byte such as 0xF0 would then smear
// ones over the higher bits.
quint32 bigEndian(const char* bytes)
{
    const auto* b = reinterpret_cast<const uchar*>(bytes);
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | b[3];
}

// The frame count an encoder wrote into the first frame, as TagLib reads it:
// a Xing (or "Info") header with both the frame count and the stream size,
// or a VBRI header; 0 when there is neither.
quint32 headerFrameCount(const TagLib::ByteVector& frame)
{
    // find() gives -1 for a missing tag, so the larger result is the one that is there.
    const int xing = qMax(frame.find("Xing"), frame.find("Info"));
    if (xing >= 0) {
        // Tag, flags, frame count and stream size take four bytes each, hence 16. The flags are
        // big-endian, so their low bits sit in byte 7: bit 0 announces the frame count, bit 1 the
        // size. With either one absent, the fields after it would shift.
        if (int(frame.size()) < xing + 16 || (frame[xing + 7] & 0x03) != 0x03)
            return 0;
        const quint32 frames = bigEndian(frame.data() + xing + 8);
        return bigEndian(frame.data() + xing + 12) > 0 ? frames : 0;
    }
    const int vbri = frame.find("VBRI");
    if (vbri < 0 || int(frame.size()) < vbri + 32)
        return 0;
    return bigEndian(frame.data() + vbri + 10) > 0 ? bigEndian(frame.data() + vbri + 14) : 0;
}

bool parse(const uchar* h, FrameHeader* frame)
{
    // The sync word is eleven set bits: all of the first byte and the top three of the second.
    if (h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return false;
    const int version = (h[1] >> 3) & 3; // 0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1
    const int layer = 4 - ((h[1] >> 1) & 3);
    const int bitrateIndex = h[2] >> 4;
    const int rateIndex = (h[2] >> 2) & 3;
    // Besides reserved values and free format, this turns away each index that would run past the
    // tables: layer 4, bit rate 15 and sample rate 3.
    if (version == 1 || layer == 4 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return false;
    const bool mpeg1 = version == 3;
    const int padding = (h[2] >> 1) & 1;
    const int bitrate = Bitrates[mpeg1][layer - 1][bitrateIndex] * 1000;
    frame->version = mpeg1 ? 0 : version == 2 ? 1 : 2;
    frame->rateIndex = rateIndex;
    // Each lower version halves the rate: 44100 becomes 22050 for MPEG-2 and 11025 for MPEG-2.5.
    const int sampleRate = SampleRates[rateIndex] >> frame->version;
    if (layer == 1) {
        frame->samples = 384;
        frame->bytes = (12 * bitrate / sampleRate + padding) * 4;
    } else {
        const bool halfFrames = layer == 3 && !mpeg1;
        frame->samples = halfFrames ? 576 : 1152;
        // An MPEG-1 layer III frame at 128 kbit/s and 44100 Hz gives 144 * 128000 / 44100 = 417
        // bytes, or 418 with padding. The division must round down before padding is added.
        frame->bytes = (halfFrames ? 72 : 144) * bitrate / sampleRate + padding;
    }
    return frame->bytes > HeaderBytes;
}

} // namespace

qint64 UlvoMpegFrameScan::milliseconds(TagLib::IOStream& stream, qint64 firstFrame)
{
    const qint64 size = stream.length();
    if (firstFrame < 0 || firstFrame + HeaderBytes > size)
        return -1;
    stream.seek(firstFrame);
    TagLib::ByteVector chunk = stream.readBlock(ChunkBytes);
    FrameHeader first;
    if (chunk.size() < HeaderBytes || !parse(reinterpret_cast<const uchar*>(chunk.data()), &first))
        return -1;
    // Only the first frame is searched, so the same letters further into the stream are not taken
    // for a header.
    const quint32 counted = headerFrameCount(chunk.mid(0, uint(first.bytes)));
    if (counted > 0) {
        const int rate = SampleRates[first.rateIndex] >> first.version;
        // 1000 frames of 1152 samples at 44100 Hz come to 26122.4 ms, returned as 26122. The
        // product is made in double because a large count would overflow 32 bits.
        return qint64(double(counted) * first.samples * 1000 / rate + 0.5);
    }
    // Sample counts per rate, so a stream that changes rate midway still adds up.
    qint64 samples[3][3] = {};
    qint64 frames = 0;
    qint64 chunkStart = firstFrame;
    qint64 position = firstFrame;
    while (position + HeaderBytes <= size) {
        // Refills when the next header isn't wholly in the chunk, either cut by its end or beyond
        // it. The new chunk starts at that header, so all four bytes can be read from memory;
        // frame bodies needn't be loaded.
        if (position + HeaderBytes > chunkStart + qint64(chunk.size())) {
            stream.seek(position);
            chunk = stream.readBlock(ChunkBytes);
            chunkStart = position;
            if (chunk.size() < HeaderBytes)
                break;
        }
        FrameHeader frame;
        const auto* header = reinterpret_cast<const uchar*>(chunk.data()) + (position - chunkStart);
        // A frame whose body would pass the end of the stream is left out of the sum.
        if (!parse(header, &frame) || position + frame.bytes > size)
            break;
        samples[frame.version][frame.rateIndex] += frame.samples;
        ++frames;
        position += frame.bytes;
    }
    if (frames == 0)
        return -1;
    double seconds = 0;
    for (int version = 0; version < 3; ++version) {
        for (int rate = 0; rate < 3; ++rate)
            seconds += double(samples[version][rate]) / (SampleRates[rate] >> version);
    }
    return qint64(seconds * 1000 + 0.5);
}
