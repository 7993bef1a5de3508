/*
 * Fills a new store with songs computed from a running index and a seeded generator. The index
 * alone settles album, artist and track, while the generator picks words, genre, duration, age and
 * size of the numbers in the stamp. make() opens the store, puts every song inside one transaction
 * and commits; the first failure copies the error text and returns false, so `error` must point to
 * a string.
 */
#include "SongLibrary.h"

#include "UlvoMediaStore.h"
#include "UlvoSongRecord.h"
#include "UlvoTransaction_p.h"

#include <QDateTime>
#include <QStringList>

#include <random>

namespace {

// The list lengths are the divisors of the random picks, so adding, removing or reordering words
// changes the titles that the seed produces.
const QStringList Adjectives = { "Blue",    "Silent",  "Golden",   "Broken", "Electric", "Lonely",
                                 "Crimson", "Hidden",  "Northern", "Velvet", "Endless",  "Wild",
                                 "Quiet",   "Burning", "Paper",    "Glass",  "Midnight", "Summer",
                                 "Frozen",  "Distant", "Hollow",   "Bright", "Little",   "Last" };
const QStringList Nouns = { "River",   "Heart",   "Train",   "Morning", "Garden", "Signal",
                            "Highway", "Mirror",  "Harbour", "Window",  "Letter", "Thunder",
                            "Island",  "Shadow",  "Engine",  "Lantern", "Valley", "Orchard",
                            "Station", "Compass", "Feather", "Ocean",   "Anthem", "Stranger",
                            "Season",  "Echo",    "Machine", "Kingdom", "Avenue", "Wire" };
const QStringList Genres = { "Rock",      "Pop",   "Jazz", "Folk",  "Electronic",
                             "Classical", "Blues", "Soul", "Metal", "Ambient" };

} // namespace

// `albums` and `artists` are used as divisors, so they must not be zero when there are songs to
// make.
SongLibrary::SongLibrary(int songs, int albums, int artists)
    : m_songs(songs)
    , m_albums(albums)
    , m_artists(artists)
{
}

bool SongLibrary::make(const QString& path, QString* error) const
{
    UlvoMediaStore store;
    if (!store.open(path)) {
        *error = store.lastError();
        return false;
    }
    // The C++ standard fixes this generator's sequence, so the same seed repeats the same draws.
    // Each song takes its draws in a set order; one more draw or a swapped pair shifts the values
    // that follow.
    std::mt19937 random(20240601);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Declared after the store, so it is destroyed before the store on every return.
    UlvoTransaction transaction(store.database());
    for (int i = 0; i < m_songs; ++i) {
        // With 12 songs, 6 albums and 3 artists, song 10 lands on album 4, artist 1 and track 10 /
        // 6 + 1 = 2. The shares are equal only when songs divide evenly by albums and albums by
        // artists.
        const int album = i % m_albums;
        const int artist = album % m_artists;
        UlvoSongRecord song;
        const QString& adjective = Adjectives.at(int(random() % Adjectives.size()));
        const QString& noun = Nouns.at(int(random() % Nouns.size()));
        song.title = QStringLiteral("%1 %2 %3").arg(adjective, noun).arg(int(random() % 100));
        song.artist = QStringLiteral("Artist %1").arg(artist, 4, 10, QLatin1Char('0'));
        song.album = QStringLiteral("Album %1").arg(album, 5, 10, QLatin1Char('0'));
        song.genre = Genres.at(int(random() % Genres.size()));
        song.track = i / m_albums + 1;
        song.duration = 90 + int(random() % 400);
        // Titles can repeat, but an album holds each track number once, so the path stays unique.
        song.uri = QStringLiteral("/music/%1/%2/%3 %4.ogg")
                       .arg(song.artist, song.album)
                       .arg(song.track, 2, 10, QLatin1Char('0'))
                       .arg(song.title);
        // Somewhere in the 400 days before now, so these times move with the day of the run while
        // the draws stay the same.
        song.added = now - qint64(random() % (400 * 24 * 3600));
        song.stamp = { now * 1000, 4000000 + qint64(random() % 4000000) };
        if (!store.putSong(song)) {
            *error = store.lastError();
            return false;
        }
    }
    if (!transaction.commit()) {
        *error = store.database().lastError();
        return false;
    }
    return true;
}
