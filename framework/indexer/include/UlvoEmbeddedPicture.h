#pragma once

#include "ulvo_indexer_export.h"

#include <QByteArray>
#include <QString>

namespace TagLib {
class File;
}

// The picture a media file carries in its tags: FLAC picture blocks, Ogg
// comments' METADATA_BLOCK_PICTURE, ID3v2 APIC frames, MP4 "covr" atoms. The
// front cover when the tags say which one it is, else the first picture.
class ULVO_INDEXER_EXPORT UlvoEmbeddedPicture
{
public:
    QByteArray data;
    QString mimeType; // as the tags give it; may be empty

    bool isNull() const
    {
        return data.isEmpty();
    }

    // Whether the parsed file holds a picture; nothing is copied.
    static bool exists(TagLib::File* file);
    static UlvoEmbeddedPicture read(TagLib::File* file);
    // Opens and parses the file at `path`; a null picture when it holds none
    // or cannot be read.
    static UlvoEmbeddedPicture read(const QString& path);
};
