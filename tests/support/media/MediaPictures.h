#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

// Album pictures for generated media: small PNGs made at test time, put into
// a file's tags (Ogg Vorbis and FLAC picture blocks, an MP3's ID3v2 APIC
// frame) or written beside it as a cover file.
class MediaPictures
{
public:
    // A PNG of `size` x `size` pixels: `colour`, with a white diagonal so
    // that a screenshot tells it from a plain fill.
    static QByteArray png(const QColor& colour, int size = 64);
    // Puts `picture` into the tags of the media file at `path` as its front
    // cover. False with `error` set for a format it does not know.
    static bool embed(const QString& path, const QByteArray& picture, QString* error);
    static bool writeFile(const QString& path, const QByteArray& bytes, QString* error);
};
