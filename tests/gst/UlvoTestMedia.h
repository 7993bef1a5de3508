#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// Media made at test time with gst-launch-1.0 in a private folder: tagged
// songs (title as given, artist "Ulvo Band", album "Test Album") and a WebM
// clip with sound. Each returns the file's path, or an empty string with
// error() telling why.
class UlvoTestMedia
{
public:
    enum Format { Ogg, Flac, Mp3 };

    UlvoTestMedia();

    QString song(const QString& fileName, Format format, const QString& title,
                 int tenthsOfSecond = 50);
    // A WebM clip (VP8 and Vorbis), 320x240, a solid red or the colour bars.
    QString video(const QString& fileName, int seconds, bool solidRed = false);
    // The first bytes of a generated Ogg file: headers without audio.
    QString truncated(const QString& fileName);
    QString writeText(const QString& fileName, const QByteArray& contents);
    QString path(const QString& fileName) const;
    QUrl url(const QString& fileName) const;

    QString error() const;

    static const QString Artist;
    static const QString Album;

private:
    bool launch(const QStringList& pipeline);

    QTemporaryDir m_dir;
    QString m_error;
};
