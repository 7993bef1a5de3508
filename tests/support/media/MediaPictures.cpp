/*
 * Makes small PNG covers with Qt and stores them through TagLib, choosing the kind of tag by the
 * path's extension. The bytes from png() go either to embed(), which adds them to a media file
 * that already exists, or to writeFile(), which makes a file of them alone. FLAC and Ogg Vorbis
 * share one block builder, while MP3 gets an ID3v2 frame. Failures return false and write a
 * message through `error`, which must not be null.
 */
#include "MediaPictures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/vorbisfile.h>
#include <taglib/xiphcomment.h>

namespace {

// The caller gets a block that nothing owns yet; addPicture() of the FLAC file or of the Ogg
// comment takes it over. The type is fixed as PNG, so `picture` has to hold PNG data.
TagLib::FLAC::Picture* flacPicture(const QByteArray& picture)
{
    auto* block = new TagLib::FLAC::Picture;
    block->setType(TagLib::FLAC::Picture::FrontCover);
    block->setMimeType("image/png");
    block->setData(TagLib::ByteVector(picture.constData(), unsigned(picture.size())));
    return block;
}

} // namespace

QByteArray MediaPictures::png(const QColor& colour, int size)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter painter(&image);
    // The line grows with the picture but stays at least one pixel wide: size 64 gives 4, size 8
    // would give 0 and is raised to 1.
    painter.setPen(QPen(Qt::white, qMax(1, size / 16)));
    painter.drawLine(0, 0, size, size);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The extension match is case-sensitive, and .opus counts as unknown. Pictures are added, not
// replaced, so a second call leaves two front covers.
bool MediaPictures::embed(const QString& path, const QByteArray& picture, QString* error)
{
    // Kept in a variable because TagLib gets a bare pointer into these bytes.
    const QByteArray name = QFile::encodeName(path);
    bool saved = false;
    if (path.endsWith(QLatin1String(".flac"))) {
        TagLib::FLAC::File file(name.constData());
        file.addPicture(flacPicture(picture));
        saved = file.isValid() && file.save();
    } else if (path.endsWith(QLatin1String(".ogg"))) {
        TagLib::Ogg::Vorbis::File file(name.constData());
        if (file.isValid() && file.tag()) {
            file.tag()->addPicture(flacPicture(picture));
            saved = file.save();
        }
    } else if (path.endsWith(QLatin1String(".mp3"))) {
        TagLib::MPEG::File file(name.constData());
        if (file.isValid()) {
            auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
            frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
            frame->setMimeType("image/png");
            frame->setPicture(TagLib::ByteVector(picture.constData(), unsigned(picture.size())));
            // Passing true creates the ID3v2 tag when the file has none, so there is always one to
            // add to; the tag then owns the frame.
            file.ID3v2Tag(true)->addFrame(frame);
            saved = file.save(TagLib::MPEG::File::ID3v2);
        }
    } else {
        *error = QStringLiteral("no picture tags for %1").arg(path);
        return false;
    }
    if (!saved)
        *error = QStringLiteral("cannot put a picture into %1").arg(path);
    return saved;
}

bool MediaPictures::writeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    QFile file(path);
    // A short write fails as an error does, since the count must match. An existing file is
    // replaced.
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
        return true;
    *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return false;
}
