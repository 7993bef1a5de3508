/*
 * Picks one cover picture out of a media file's tags and copies it out as bytes plus a MIME type.
 * find() uses dynamic_cast to learn the container and sends it to the helper for its tag format,
 * and the helpers build their result through make(). exists() looks in the same places but copies
 * no picture. Reading by path opens the file and then takes the same route as reading from an open
 * one.
 */
#include "UlvoEmbeddedPicture.h"

#include <QFile>

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/xiphcomment.h>

namespace {

using Picture = UlvoEmbeddedPicture;

Picture make(const TagLib::ByteVector& bytes, const TagLib::String& mimeType)
{
    Picture picture;
    // Deep copy: TagLib's bytes go away with its file, which read(path) closes on return.
    picture.data = QByteArray(bytes.data(), int(bytes.size()));
    // The true asks TagLib for UTF-8, matching fromUtf8.
    picture.mimeType = QString::fromUtf8(mimeType.toCString(true));
    return picture;
}

// The front cover among FLAC pictures (blocks or Ogg comments), else the first.
Picture fromFlacPictures(const TagLib::List<TagLib::FLAC::Picture*>& pictures)
{
    const TagLib::FLAC::Picture* chosen = nullptr;
    for (const TagLib::FLAC::Picture* picture : pictures) {
        // The first picture is taken, then replaced only by a front cover while the choice isn't
        // one: back, front A, front B gives front A.
        if (!chosen
            || (picture->type() == TagLib::FLAC::Picture::FrontCover
                && chosen->type() != TagLib::FLAC::Picture::FrontCover))
            chosen = picture;
    }
    return chosen ? make(chosen->data(), chosen->mimeType()) : Picture();
}

Picture fromId3v2(const TagLib::ID3v2::Tag* tag)
{
    if (!tag)
        return Picture();
    const TagLib::ID3v2::AttachedPictureFrame* chosen = nullptr;
    for (const TagLib::ID3v2::Frame* frame : tag->frameList("APIC")) {
        // The list holds base-class frames, so one that isn't a parsed attached picture casts to
        // null and is skipped.
        const auto* picture = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame);
        if (picture
            && (!chosen
                || (picture->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover
                    && chosen->type() != TagLib::ID3v2::AttachedPictureFrame::FrontCover)))
            chosen = picture;
    }
    return chosen ? make(chosen->picture(), chosen->mimeType()) : Picture();
}

Picture fromMp4(TagLib::MP4::Tag* tag)
{
    if (!tag || !tag->contains("covr"))
        return Picture();
    // Kept in a local because the reference taken from it below must stay valid until make() has
    // copied.
    const TagLib::MP4::CoverArtList covers = tag->item("covr").toCoverArtList();
    if (covers.isEmpty())
        return Picture();
    const TagLib::MP4::CoverArt& cover = covers.front();
    // The type comes from the format flag; for formats other than PNG and JPEG it stays empty
    // while the bytes are still returned.
    const char* mimeType = cover.format() == TagLib::MP4::CoverArt::PNG ? "image/png"
        : cover.format() == TagLib::MP4::CoverArt::JPEG                 ? "image/jpeg"
                                                                        : "";
    return make(cover.data(), mimeType);
}

Picture find(TagLib::File* file)
{
    if (!file || !file->isValid())
        return Picture();
    Picture found;
    // FLAC needs its own branch: its tag() is a union of several tags, so the Xiph cast at the end
    // would not match it.
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
        found = fromFlacPictures(flac->pictureList());
        // Later places are tried only while nothing is found: picture blocks, then the Xiph
        // comment, then ID3v2.
        if (found.isNull() && flac->hasXiphComment())
            found = fromFlacPictures(flac->xiphComment()->pictureList());
        if (found.isNull() && flac->hasID3v2Tag())
            found = fromId3v2(flac->ID3v2Tag());
    } else if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) {
        if (mpeg->hasID3v2Tag())
            found = fromId3v2(mpeg->ID3v2Tag());
    } else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
        found = fromMp4(mp4->tag());
    } else if (auto* xiph = dynamic_cast<TagLib::Ogg::XiphComment*>(file->tag())) {
        found = fromFlacPictures(xiph->pictureList());
    }
    return found;
}

} // namespace

bool UlvoEmbeddedPicture::exists(TagLib::File* file)
{
    if (!file || !file->isValid())
        return false;
    if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
        // Any one of the three places is enough, whichever of them find() would choose from.
        return !flac->pictureList().isEmpty()
            || (flac->hasXiphComment() && !flac->xiphComment()->pictureList().isEmpty())
            || (flac->hasID3v2Tag() && !flac->ID3v2Tag()->frameList("APIC").isEmpty());
    }
    if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file))
        return mpeg->hasID3v2Tag() && !mpeg->ID3v2Tag()->frameList("APIC").isEmpty();
    if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file))
        return mp4->tag() && mp4->tag()->contains("covr");
    if (auto* xiph = dynamic_cast<TagLib::Ogg::XiphComment*>(file->tag()))
        return !xiph->pictureList().isEmpty();
    return false;
}

UlvoEmbeddedPicture UlvoEmbeddedPicture::read(TagLib::File* file)
{
    return find(file);
}

UlvoEmbeddedPicture UlvoEmbeddedPicture::read(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // False skips the audio properties, which a picture doesn't need. The FileRef owns the file,
    // so the picture must be copied before it goes out of scope.
    TagLib::FileRef file(name.constData(), false);
    return file.isNull() ? UlvoEmbeddedPicture() : read(file.file());
}
