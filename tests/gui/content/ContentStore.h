#pragma once

#include <QString>
#include <QStringList>

// A small media index for the query tab's tests, written through the store's
// own API: three artists with albums, one untagged song, an imported playlist
// and two videos. Song titles sort as listed below.
class ContentStore
{
public:
    // "Aino": "Aamu" (Aamu 1..3), "Ilta" (Ilta 1..2); "Bertta": "Blues"
    // (Blues 1..4); "Cecilia": "Count" (Count 01..20); "Untagged" with no
    // artist or album. 30 songs.
    static constexpr int SongCount = 30;
    // The playlist "Mix" holds Ilta 2, Blues 1 and Aamu 1, in that order.
    static QStringList mixTitles();
    static QStringList videoFileNames();

    static bool build(const QString& path, QString* error);
    // Removes the songs table, so every song query on the store fails.
    static bool dropSongs(const QString& path, QString* error);
};
