#include "TaggedFileSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <taglib/fileref.h>
#include <taglib/tag.h>

namespace {

constexpr int TracksPerAlbum = 10;
constexpr int AlbumsPerArtist = 2;
constexpr int TimeoutMs = 120000;

struct Format
{
    const char* suffix;
    QStringList encoder;
};

QList<Format> formats()
{
    return { { "ogg", { "vorbisenc", "!", "oggmux" } },
             { "flac", { "flacenc" } },
             { "mp3", { "lamemp3enc", "target=bitrate", "cbr=true", "bitrate=128" } },
             { "opus", { "audioresample", "!", "opusenc", "!", "oggmux" } } };
}

TagLib::String utf8(const QString& text)
{
    return TagLib::String(text.toUtf8().constData(), TagLib::String::UTF8);
}

} // namespace

TaggedFileSet::TaggedFileSet(const QString& folder, int files)
    : m_folder(folder)
    , m_files(files)
{
}

QString TaggedFileSet::folder() const
{
    return m_folder;
}

QStringList TaggedFileSet::paths() const
{
    return m_paths;
}

bool TaggedFileSet::encodeTemplates(QString* error)
{
    const QString dir = m_folder + QStringLiteral("/../templates");
    QDir().mkpath(dir);
    for (const Format& format : formats()) {
        const QString path = QStringLiteral("%1/template.%2").arg(dir, format.suffix);
        QProcess gst;
        gst.setProcessChannelMode(QProcess::MergedChannels);
        gst.start(QStringLiteral("gst-launch-1.0"),
                  QStringList{ "-q", "audiotestsrc", "num-buffers=40", "!", "audioconvert", "!" }
                      + format.encoder + QStringList{ "!", "filesink", "location=" + path });
        if (!gst.waitForFinished(TimeoutMs) || gst.exitCode() != 0) {
            *error = QStringLiteral("gst-launch-1.0 failed for %1: %2")
                         .arg(format.suffix, QString::fromLocal8Bit(gst.readAll()));
            return false;
        }
        m_templates << QDir::cleanPath(path);
    }
    return true;
}

bool TaggedFileSet::make(QString* error)
{
    if (!encodeTemplates(error))
        return false;
    for (int i = 0; i < m_files; ++i) {
        const int album = i / TracksPerAlbum;
        const int artist = album / AlbumsPerArtist;
        const int track = i % TracksPerAlbum + 1;
        const QString& source = m_templates.at(i % m_templates.size());
        const QString artistName = QStringLiteral("Artist %1").arg(artist, 3, 10, QLatin1Char('0'));
        const QString albumName = QStringLiteral("Album %1").arg(album, 4, 10, QLatin1Char('0'));
        const QString title = QStringLiteral("Song %1 of %2").arg(track).arg(albumName);
        const QString path = QStringLiteral("%1/%2/%3/%4 %5.%6")
                                 .arg(m_folder, artistName, albumName)
                                 .arg(track, 2, 10, QLatin1Char('0'))
                                 .arg(title, QFileInfo(source).suffix());
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!QFile::copy(source, path)) {
            *error = QStringLiteral("cannot copy %1 to %2").arg(source, path);
            return false;
        }
        const QByteArray name = QFile::encodeName(path);
        TagLib::FileRef file(name.constData(), false);
        if (file.isNull() || !file.tag()) {
            *error = QStringLiteral("TagLib cannot open %1").arg(path);
            return false;
        }
        TagLib::Tag* tag = file.tag();
        tag->setTitle(utf8(title));
        tag->setArtist(utf8(artistName));
        tag->setAlbum(utf8(albumName));
        tag->setGenre("Test");
        tag->setTrack(unsigned(track));
        if (!file.save()) {
            *error = QStringLiteral("TagLib cannot save %1").arg(path);
            return false;
        }
        m_paths << path;
    }
    return true;
}
