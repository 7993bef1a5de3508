/*
 * Packs a song's texts end to end into one UTF-8 buffer with a table of byte offsets, from which
 * the accessors find each text without copying it.
 */
#include "UlvoEncodedSong_p.h"

#include "UlvoFileUri_p.h"
#include "UlvoSongRecord.h"

#include <cstring>

UlvoEncodedSong::UlvoEncodedSong(const UlvoSongRecord& song)
    : track(song.track)
    , duration(song.duration)
    , downloaded(song.downloaded)
    , stamp(song.stamp)
    , added(song.added)
{
    const QString owner = song.albumArtist.isEmpty() ? song.artist : song.albumArtist;
    // Holds pointers only, so the locals they point to must live until the encoding loop ends.
    const QString* texts[TextCount] = {};
    const QString uri = UlvoFileUri::canonical(song.uri);
    const QString fileName = UlvoFileUri::fileName(uri);
    const QString artUri = song.artUri.isEmpty() ? QString() : UlvoFileUri::canonical(song.artUri);
    texts[Uri] = &uri;
    texts[Title] = &song.title;
    texts[Artist] = &song.artist;
    texts[AlbumArtist] = &owner;
    texts[Album] = &song.album;
    texts[Genre] = &song.genre;
    texts[FileName] = &fileName;
    texts[ArtUri] = &artUri;
    // Counts UTF-16 units, a first guess at the bytes: "é" is one unit but two bytes, and the
    // buffer then grows.
    int length = 0;
    for (const QString* text : texts)
        length += text->size();
    m_bytes.reserve(length);
    for (int text = 0; text < TextCount; ++text) {
        m_start[text] = m_bytes.size();
        m_bytes += texts[text]->toUtf8();
    }
    // The closing offset lets size() subtract neighbours for the last text too.
    m_start[TextCount] = m_bytes.size();
}

const char* UlvoEncodedSong::data(Text text) const
{
    return m_bytes.constData() + m_start[text];
}

int UlvoEncodedSong::size(Text text) const
{
    return m_start[text + 1] - m_start[text];
}

bool UlvoEncodedSong::same(Text a, Text b) const
{
    return size(a) == size(b) && std::memcmp(data(a), data(b), size_t(size(a))) == 0;
}
