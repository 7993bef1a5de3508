/*
 * Makes small audio, video and image samples for tests, mostly by running gst-launch-1.0. The
 * audio and video methods join lists of pipeline words (source, tags, encoder) and pass them to
 * run(), which writes the file and puts it in place. Raw bytes, a hand-built ID3 tag, PNG and WAV
 * data are assembled in memory instead. Methods that write files return false on failure, and
 * run() and bytes() leave the reason for lastError().
 */
#include "MediaFixtures.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

constexpr int SampleRate = 44100;
// Tones are made in buffers of 44100 / 10 = 4410 samples, so lengths come in steps of a tenth of a
// second. The value should divide SampleRate evenly, or the tones drift from the length asked for.
constexpr int BuffersPerSecond = 10;
// Two minutes for one gst-launch-1.0 run, after which it is killed.
constexpr int TimeoutMs = 120000;

// taginject goes before the encoder, and values with spaces are quoted
// inside the property, or every tag is dropped without a word.
QStringList tagging(const MediaFixtures::Tags& tags)
{
    QStringList fields;
    // Empty values are left out, so a file can lack a given tag altogether.
    auto add = [&fields](const char* name, const QString& value) {
        if (!value.isEmpty())
            fields << QStringLiteral("%1=(string)\\\"%2\\\"").arg(QLatin1String(name), value);
    };
    add("title", tags.title);
    add("artist", tags.artist);
    add("album", tags.album);
    add("genre", tags.genre);
    if (tags.track > 0)
        fields << QStringLiteral("track-number=(uint)%1").arg(tags.track);
    // Without tags the element is left out of the pipeline altogether.
    if (fields.isEmpty())
        return {};
    // Title "A B" with track 3 becomes tags="title=(string)\"A B\",track-number=(uint)3"; the
    // inner quotes are escaped because the whole list is quoted too.
    return { "!", "taginject", QStringLiteral("tags=\"%1\"").arg(fields.join(QLatin1Char(','))) };
}

// The encoder keeps to a bit rate only with target=bitrate; otherwise it
// encodes for quality and ignores both bitrate and cbr.
QStringList toneOf(double seconds, int frequency = 440)
{
    // For 1.5 seconds this asks for qRound(1.5 * 10) = 15 buffers of 4410 samples. The list starts
    // without "!" because it opens a chain; the tag and encoder lists start with one to link on to
    // it.
    return { "audiotestsrc",
             QStringLiteral("freq=%1").arg(frequency),
             QStringLiteral("samplesperbuffer=%1").arg(SampleRate / BuffersPerSecond),
             QStringLiteral("num-buffers=%1").arg(qRound(seconds * BuffersPerSecond)),
             "!",
             "audioconvert" };
}

QStringList constantMp3()
{
    return { "!", "lamemp3enc", "target=bitrate", "cbr=true", "bitrate=64" };
}

QStringList encoderFor(const QString& suffix)
{
    if (suffix == QLatin1String("mp3"))
        return constantMp3() + QStringList{ "!", "id3v2mux" };
    if (suffix == QLatin1String("flac"))
        return { "!", "flacenc" };
    // Opus does not take 44100 Hz, so the tone is resampled before the encoder.
    if (suffix == QLatin1String("opus"))
        return { "!", "audioresample", "!", "opusenc", "!", "oggmux" };
    // Every other suffix, including none, gets Ogg Vorbis.
    return { "!", "vorbisenc", "!", "oggmux" };
}

// Syncsafe integer of ID3v2.4: seven bits per byte.
QByteArray syncsafe(int value)
{
    QByteArray out(4, '\0');
    // Filled from the last byte back: 200 gives 200 & 0x7F = 72 and then 200 >> 7 = 1, so the
    // bytes are 0, 0, 1, 72. Four bytes hold 28 bits; anything above that is dropped.
    for (int i = 3; i >= 0; --i) {
        out[i] = char(value & 0x7F);
        value >>= 7;
    }
    return out;
}

} // namespace

MediaFixtures::MediaFixtures()
    : m_ownFolder(new QTemporaryDir)
    , m_folder(m_ownFolder->path())
    , m_counter(0)
{
    // The constructor only records the failure, so a test has to look at lastError() to notice it.
    if (!m_ownFolder->isValid())
        m_error = QStringLiteral("no temporary folder: ") + m_ownFolder->errorString();
}

// Uses the caller's folder, which is not created here but by the first method that writes into it.
MediaFixtures::MediaFixtures(const QString& folder)
    : m_folder(folder)
    , m_counter(0)
{
}

MediaFixtures::~MediaFixtures() = default;

bool MediaFixtures::available(QString* why)
{
    // Looks only for the program itself. A missing plugin, such as the MP3 encoder, shows up later
    // as a failed run().
    if (QStandardPaths::findExecutable(QStringLiteral("gst-launch-1.0")).isEmpty()) {
        if (why)
            *why = QStringLiteral("gst-launch-1.0 is not installed");
        return false;
    }
    return true;
}

QString MediaFixtures::folder() const
{
    return m_folder;
}

QString MediaFixtures::path(const QString& relativePath) const
{
    return m_folder + QLatin1Char('/') + relativePath;
}

QUrl MediaFixtures::url(const QString& relativePath) const
{
    return QUrl::fromLocalFile(path(relativePath));
}

QString MediaFixtures::lastError() const
{
    return m_error;
}

// Writes to a temporary name and renames on success, so a failed pipeline leaves no half-written
// target. A filesink is linked to the end of the list, so the pipeline must end in something that
// can still be linked.
bool MediaFixtures::run(const QStringList& pipeline, const QString& target)
{
    QDir().mkpath(m_folder);
    // The process id and the counter keep names apart when several processes or calls share the
    // folder.
    const QString plain = QStringLiteral("%1/.fixture-%2-%3.tmp")
                              .arg(m_folder)
                              .arg(QCoreApplication::applicationPid())
                              .arg(++m_counter);
    QProcess process;
    // Merged so that the error text the program writes to stderr is part of readAll() below.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("gst-launch-1.0"),
                  QStringList{ "-q" } + pipeline
                      + QStringList{ "!", "filesink", "location=" + plain });
    // The wait also returns false when the program could not be started. The exit code means
    // something only after a normal exit, so that is checked first.
    if (!process.waitForFinished(TimeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        m_error = QStringLiteral("gst-launch-1.0 %1: %2")
                      .arg(pipeline.join(QLatin1Char(' ')),
                           QString::fromLocal8Bit(process.readAll()));
        // Ends a run that hit the time limit; a process that has already finished is not affected.
        process.kill();
        process.waitForFinished();
        return false;
    }
    QDir().mkpath(QFileInfo(target).absolutePath());
    // QFile::rename() does not overwrite, so an earlier fixture of the same name has to go first.
    QFile::remove(target);
    if (!QFile::rename(plain, target)) {
        m_error = QStringLiteral("cannot rename %1 to %2").arg(plain, target);
        return false;
    }
    return true;
}

bool MediaFixtures::audio(const QString& relativePath, const Tags& tags, double seconds,
                          int frequency)
{
    const QString suffix = QFileInfo(relativePath).suffix().toLower();
    return run(toneOf(seconds, frequency) + tagging(tags) + encoderFor(suffix), path(relativePath));
}

bool MediaFixtures::vbrMp3WithoutFrameCount(const QString& relativePath, const Tags& tags,
                                            double seconds)
{
    // Encoding for quality gives a variable bit rate, and no xingmux follows to write the frame
    // count.
    const QStringList encoder{ "!", "lamemp3enc", "target=quality", "!", "id3v2mux" };
    return run(toneOf(seconds) + tagging(tags) + encoder, path(relativePath));
}

bool MediaFixtures::vbrMp3WithFrameCount(const QString& relativePath, const Tags& tags,
                                         double seconds)
{
    // xingmux comes before id3v2mux because its header belongs to the MP3 stream, while the tag
    // goes in front of that stream.
    const QStringList encoder{
        "!", "lamemp3enc", "target=quality", "!", "xingmux", "!", "id3v2mux"
    };
    return run(toneOf(seconds) + tagging(tags) + encoder, path(relativePath));
}

bool MediaFixtures::video(const QString& relativePath)
{
    // Only the size and the sound are set here; the other fields keep the defaults of Clip.
    Clip clip;
    clip.size = QSize(160, 120);
    clip.sound = false;
    return video(relativePath, clip);
}

bool MediaFixtures::video(const QString& relativePath, const Clip& clip)
{
    // The frame count is seconds times rate: 2 seconds at 25 frames need 50 buffers. The muxer
    // gets the name "mux" so that the sound chain and the final link can refer to it.
    QStringList pipeline{ "videotestsrc",
                          clip.picture == Picture::Red ? "pattern=red" : "pattern=smpte",
                          QStringLiteral("num-buffers=%1").arg(clip.seconds * clip.framesPerSecond),
                          "!",
                          QStringLiteral("video/x-raw,width=%1,height=%2,framerate=%3/1")
                              .arg(clip.size.width())
                              .arg(clip.size.height())
                              .arg(clip.framesPerSecond),
                          "!",
                          "vp8enc",
                          "deadline=1",
                          "!",
                          "webmmux",
                          "name=mux" };
    // No "!" stands before the tone, so it starts a second chain, which ends by linking into the
    // muxer.
    if (clip.sound)
        pipeline << toneOf(clip.seconds) << "!"
                 << "vorbisenc"
                 << "!"
                 << "mux.";
    // The muxer's pad reference comes last so the appended filesink links to it.
    pipeline << "mux.";
    return run(pipeline, path(relativePath));
}

bool MediaFixtures::bytes(const QString& relativePath, const QByteArray& content)
{
    const QString target = path(relativePath);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    // Opening for writing empties an existing file, and comparing the count catches a short write.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
        m_error = file.errorString();
        return false;
    }
    return true;
}

// Builds the ID3v2.4 tag by hand so that the title bytes reach the file unchanged, even when they
// are not valid UTF-8. The audio is first encoded without a tag into a ".bare" file, which is read
// back and removed.
bool MediaFixtures::mp3WithRawTitle(const QString& relativePath, const QByteArray& rawTitle,
                                    int seconds)
{
    const QString bare = relativePath + QStringLiteral(".bare");
    if (!run(toneOf(seconds) + constantMp3(), path(bare)))
        return false;
    QFile in(path(bare));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray audio = in.readAll();
    in.close();
    in.remove();
    const QByteArray body = QByteArray(1, '\x03') + rawTitle; // 3: UTF-8
    // A frame is a 4-byte name, a 4-byte size, 2 flag bytes and the body, and its size counts the
    // body alone. A 5-byte title gives a body of 6 with the encoding byte and a frame of 16, which
    // is the size written in the tag header.
    const QByteArray frame = "TIT2" + syncsafe(body.size()) + QByteArray(2, '\0') + body;
    // The length 6 is given because the text holds zero bytes, at which a plain conversion would
    // stop after 4.
    const QByteArray tag = QByteArray("ID3\x04\x00\x00", 6) + syncsafe(frame.size()) + frame;
    return bytes(relativePath, tag + audio);
}

bool MediaFixtures::truncated(const QString& fromRelative, const QString& toRelative, int bytes)
{
    QFile in(path(fromRelative));
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // The parameter hides the method of the same name, hence this. A source shorter than the limit
    // is copied whole.
    return this->bytes(toRelative, in.read(bytes));
}

QByteArray MediaFixtures::png(const QSize& size, const QColor& colour)
{
    // A format without alpha, so the picture is opaque; PNG is lossless, so the colour can be
    // compared exactly after decoding.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray MediaFixtures::wavTone(int seconds)
{
    const int channels = 2;
    const int frames = SampleRate * seconds;
    // Two bytes per sample: one second is 44100 * 2 * 2 = 176400 bytes, and 176444 with the
    // header. The sizes are ints, so the length must stay below about 12000 seconds.
    const int dataBytes = frames * channels * 2;
    // The memory is not cleared, so the writes below must fill it exactly: 44 bytes of header,
    // then 4 per frame.
    QByteArray wav(44 + dataBytes, Qt::Uninitialized);
    char* p = wav.data();
    // The three helpers share p and move it on, so the order of the calls below is the layout of
    // the file.
    auto put32 = [&p](quint32 v) {
        qToLittleEndian(v, p);
        p += 4;
    };
    auto put16 = [&p](quint16 v) {
        qToLittleEndian(v, p);
        p += 2;
    };
    auto tag = [&p](const char* text) {
        memcpy(p, text, 4);
        p += 4;
    };
    tag("RIFF");
    // The RIFF size leaves out its own tag and size field: 44 - 8 = 36 header bytes plus the data.
    put32(quint32(36 + dataBytes));
    tag("WAVE");
    tag("fmt ");
    // The format block: 16 bytes long, type 1 for PCM, channels, sample rate, bytes per second
    // (176400), bytes per frame (4) and bits per sample.
    put32(16);
    put16(1);
    put16(channels);
    put32(SampleRate);
    put32(SampleRate * channels * 2);
    put16(channels * 2);
    put16(16);
    tag("data");
    put32(quint32(dataBytes));
    for (int i = 0; i < frames; ++i) {
        // A peak of 8000 is about a quarter of the 16-bit range, well clear of clipping.
        const qint16 sample = qint16(8000 * std::sin(2 * M_PI * 440.0 * i / SampleRate));
        // Both channels get the same sample; the cast to unsigned keeps the bits of negative
        // values.
        put16(quint16(sample));
        put16(quint16(sample));
    }
    return wav;
}
