/*
 * Builds gst-launch-1.0 command lines for short test songs and clips, runs them one at a time and
 * hands back the path of the file written. song() and video() assemble the arguments and launch()
 * runs them, blocking until the process ends; truncated() cuts down a song made the same way. A
 * failed launch or write puts its reason in m_error, which a later success doesn't clear, so read
 * it after an empty return. The files live in a temporary folder that goes away with the object,
 * which must therefore outlive their use.
 */
#include "UlvoTestMedia.h"

#include <QFile>
#include <QProcess>

const QString UlvoTestMedia::Artist = QStringLiteral("Ulvo Band");
const QString UlvoTestMedia::Album = QStringLiteral("Test Album");

namespace {
// Generous: the suites run in parallel on a loaded machine.
const int LaunchTimeoutMs = 120000;

// For fixed pipeline text. A value that may hold a space, such as a path or a title, would be cut
// in two here, so those are added as arguments of their own.
QStringList split(const char* text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}
}

UlvoTestMedia::UlvoTestMedia()
{
    if (!m_dir.isValid())
        m_error = QStringLiteral("no temporary folder");
}

QString UlvoTestMedia::song(const QString& fileName, Format format, const QString& title,
                            int tenthsOfSecond)
{
    // taginject before the encoder; values with spaces quoted inside the
    // property, or the tags are dropped without a word.
    const QString tags = QStringLiteral("tags=\"title=\\\"%1\\\",artist=\\\"%2\\\","
                                        "album=\\\"%3\\\"\"").arg(title, Artist, Album);
    // A buffer of 4410 samples is a tenth of a second at 44100 Hz, so the buffer count is the
    // length in tenths: 50 buffers make 5 seconds.
    QStringList pipeline = { "audiotestsrc", QStringLiteral("num-buffers=%1").arg(tenthsOfSecond),
                             "samplesperbuffer=4410", "!", "audioconvert", "!", "taginject",
                             tags, "!" };
    switch (format) {
    case Ogg:
        pipeline << split("vorbisenc ! oggmux");
        break;
    case Flac:
        pipeline << split("flacenc");
        break;
    case Mp3:
        // id3v2mux comes last so that its tag is put in front of the Xing header and the audio.
        pipeline << split("lamemp3enc cbr=true bitrate=128 ! xingmux ! id3v2mux");
        break;
    }
    pipeline << "!" << "filesink" << QStringLiteral("location=%1").arg(path(fileName));
    return launch(pipeline) ? path(fileName) : QString();
}

QString UlvoTestMedia::video(const QString& fileName, int seconds, bool solidRed)
{
    QStringList pipeline = { "webmmux", "name=mux", "!", "filesink",
                             QStringLiteral("location=%1").arg(path(fileName)),
                             "videotestsrc", QStringLiteral("num-buffers=%1").arg(seconds * 25),
                             solidRed ? "pattern=red" : "pattern=smpte", "!",
                             "video/x-raw,width=320,height=240,framerate=25/1", "!" };
    // "mux." links back to the muxer named at the start: the first ends the picture branch, the
    // second the sound. Both branches must be equally long: for 3 seconds, 75 frames at 25 a
    // second and 30 buffers of a tenth.
    pipeline << split("vp8enc deadline=1 ! mux. audiotestsrc")
             << QStringLiteral("num-buffers=%1").arg(seconds * 10)
             << split("samplesperbuffer=4410 ! audioconvert ! vorbisenc ! mux.");
    return launch(pipeline) ? path(fileName) : QString();
}

QString UlvoTestMedia::truncated(const QString& fileName)
{
    const QString whole = song(fileName + QStringLiteral(".whole.ogg"), Ogg, "Cut");
    QFile source(whole);
    if (whole.isEmpty() || !source.open(QIODevice::ReadOnly))
        return QString();
    return writeText(fileName, source.read(3000));
}

QString UlvoTestMedia::writeText(const QString& fileName, const QByteArray& contents)
{
    QFile file(path(fileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) {
        m_error = file.errorString();
        return QString();
    }
    return file.fileName();
}

QString UlvoTestMedia::path(const QString& fileName) const
{
    return m_dir.filePath(fileName);
}

QUrl UlvoTestMedia::url(const QString& fileName) const
{
    return QUrl::fromLocalFile(path(fileName));
}

QString UlvoTestMedia::error() const
{
    return m_error;
}

bool UlvoTestMedia::launch(const QStringList& pipeline)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("gst-launch-1.0"), QStringList{ "-q" } + pipeline);
    // A program that can't be started, a timeout, a crash and a non-zero exit code all end here.
    // The merged channels put its error output into the message, and the kill matters after a
    // timeout, when it is still running.
    if (!process.waitForFinished(LaunchTimeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        m_error = QStringLiteral("gst-launch-1.0 %1: %2")
                      .arg(pipeline.join(' '), QString::fromLocal8Bit(process.readAll()));
        process.kill();
        process.waitForFinished();
        return false;
    }
    return true;
}
