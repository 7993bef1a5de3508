#pragma once

#include <QString>

// A media index of generated songs: every artist has the same number of
// albums and every album the same number of songs, with titles drawn from
// word lists by a fixed seed, so every run indexes the same library.
class SongLibrary
{
public:
    SongLibrary(int songs, int albums, int artists);

    // Writes the library into a new store at `path` through the store's own
    // writer, in one transaction.
    bool make(const QString& path, QString* error) const;

private:
    int m_songs;
    int m_albums;
    int m_artists;
};
