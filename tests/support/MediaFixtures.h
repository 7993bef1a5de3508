#pragma once

#include <QByteArray>
#include <QString>

// Small real media files made with GStreamer at test time, in a folder the
// test owns (a QTemporaryDir). Audio formats follow the extension: .ogg
// (Vorbis), .opus, .flac, .mp3 (constant bit rate, ID3v2 tags); video is
// .webm (VP8). Any file name works: files are encoded under a plain name and
// then renamed.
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

    explicit MediaFixtures(const QString& folder);

    // gst-launch-1.0 and the encoders are there.
    static bool available(QString* why = nullptr);

    QString path(const QString& relativePath) const;
    QString lastError() const;

    // Tag values may hold spaces and any letters but no double quotes or
    // backslashes (the pipeline's own quoting).
    bool audio(const QString& relativePath, const Tags& tags, int seconds = 1);
    // A variable bit rate MP3 (ID3v2 tags) with no Xing header: nothing in it
    // gives its frame count, and its first frame runs at several times the
    // bit rate of the rest.
    bool vbrMp3WithoutFrameCount(const QString& relativePath, const Tags& tags, int seconds);
    // The same with a Xing header, which counts the frames.
    bool vbrMp3WithFrameCount(const QString& relativePath, const Tags& tags, int seconds);
    bool video(const QString& relativePath, int frames = 15);
    // A WebM of the colour-bar test pattern (320x240, 15 frames a second)
    // with a Vorbis tone, `seconds` long.
    bool videoWithSound(const QString& relativePath, int seconds);
    bool bytes(const QString& relativePath, const QByteArray& content);
    // An MP3 whose ID3v2.4 title frame claims UTF-8 but holds `rawTitle`
    // as given (for invalid byte sequences).
    bool mp3WithRawTitle(const QString& relativePath, const QByteArray& rawTitle,
                         int seconds = 1);
    // The first `bytes` bytes of an existing fixture, as a new file.
    bool truncated(const QString& fromRelative, const QString& toRelative, int bytes);

private:
    bool run(const QStringList& pipeline, const QString& target);

    QString m_folder;
    QString m_error;
    int m_counter;
};
