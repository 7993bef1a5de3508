#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>
#include <QUrl>

#include <memory>

class QTemporaryDir;

// Small real media files made with GStreamer at run time (gst-launch-1.0), in
// a folder the caller names or in a private temporary one. Audio formats
// follow the extension: .ogg (Vorbis), .opus, .flac, .mp3 (constant bit
// rate, ID3v2 tags); video is WebM (VP8, with a Vorbis tone unless silent).
// Any file name works: files are encoded under a plain name and then renamed.
// Pictures come from Qt (png()). The suites, the bench and the tool behind scripts/first-run.sh all
// make their media here.
class MediaFixtures
{
public:
    struct Tags
    {
        QString title;
        QString artist;
        QString album;
        QString genre;
        int track = 0;
    };

    enum class Picture { Bars, Red };

    struct Clip
    {
        explicit Clip(int seconds = 1, int framesPerSecond = 15, Picture picture = Picture::Bars)
            : seconds(seconds)
            , framesPerSecond(framesPerSecond)
            , picture(picture)
        {
        }

        int seconds;
        int framesPerSecond;
        Picture picture;
        QSize size = QSize(320, 240);
        bool sound = true;
    };

    // Files go into a private temporary folder, removed with this object.
    MediaFixtures();
    explicit MediaFixtures(const QString& folder);
    ~MediaFixtures();
    MediaFixtures(const MediaFixtures&) = delete;
    MediaFixtures& operator=(const MediaFixtures&) = delete;

    // gst-launch-1.0 and the encoders are there.
    static bool available(QString* why = nullptr);

    QString folder() const;
    QString path(const QString& relativePath) const;
    QUrl url(const QString& relativePath) const;
    QString lastError() const;

    // A tone of `frequency` Hz. Tag values may hold spaces and any letters but
    // no double quotes or backslashes (the pipeline's own quoting); a file
    // with no tag set carries none.
    bool audio(const QString& relativePath, const Tags& tags, double seconds = 1,
               int frequency = 440);
    // A variable bit rate MP3 (ID3v2 tags) with no Xing header: nothing in it
    // gives its frame count, and its first frame runs at several times the
    // bit rate of the rest.
    bool vbrMp3WithoutFrameCount(const QString& relativePath, const Tags& tags, double seconds);
    // The same with a Xing header, which counts the frames.
    bool vbrMp3WithFrameCount(const QString& relativePath, const Tags& tags, double seconds);
    // One second of the colour bars, 160x120, with no sound.
    bool video(const QString& relativePath);
    bool video(const QString& relativePath, const Clip& clip);
    bool bytes(const QString& relativePath, const QByteArray& content);
    // An MP3 whose ID3v2.4 title frame claims UTF-8 but holds `rawTitle`
    // as given (for invalid byte sequences).
    bool mp3WithRawTitle(const QString& relativePath, const QByteArray& rawTitle, int seconds = 1);
    // The first `bytes` bytes of an existing fixture, as a new file.
    bool truncated(const QString& fromRelative, const QString& toRelative, int bytes);

    // A PNG picture of one colour.
    static QByteArray png(const QSize& size, const QColor& colour);
    // A 440 Hz stereo tone as an uncompressed WAV file (16-bit, 44.1 kHz).
    static QByteArray wavTone(int seconds);

private:
    bool run(const QStringList& pipeline, const QString& target);

    std::unique_ptr<QTemporaryDir> m_ownFolder;
    QString m_folder;
    QString m_error;
    int m_counter;
};
