/*
 * Generates song rows whose texts depend only on the song number, then appends them in an order
 * shuffled with a fixed seed. Album and artist follow from the number by division, so songs share
 * them as in a real collection. The number also ends each title, which keeps titles distinct even
 * where the words repeat.
 */
#include "SongRows.h"

#include <QStandardItemModel>
#include <QStringList>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

constexpr unsigned Seed = 20240611;
constexpr int SongsPerAlbum = 10;
constexpr int AlbumsPerArtist = 5;
// Capitals and small letters are mixed, so orders that heed case and orders that ignore it come
// out different.
const char* const Words[] = { "Blue",   "night",   "River",   "golden", "Echo",    "summer",
                              "Stone",  "falling", "Paper",   "silver", "Morning", "wild",
                              "Garden", "broken",  "Harbour", "quiet" };
constexpr int WordCount = int(sizeof(Words) / sizeof(Words[0]));

// Picks `count` words, each from the remainder of `number`, which must not be negative. For 17 and
// 2: 17 % 16 = 1 gives "night", then 17 / 16 + 0 + 3 = 4 gives "Echo".
QString words(int number, int count)
{
    QStringList picked;
    for (int i = 0; i < count; ++i) {
        picked << QLatin1String(Words[number % WordCount]);
        number = number / WordCount + 7 * i + 3;
    }
    return picked.join(QLatin1Char(' '));
}

QList<QStandardItem*> songRow(int song)
{
    // Song 57 falls in album 5 of artist 1, as track 8, with id 58.
    const int album = song / SongsPerAlbum;
    const int artist = album / AlbumsPerArtist;
    const QString artistName = QStringLiteral("%1 %2").arg(words(artist, 2)).arg(artist);
    const QString albumTitle = QStringLiteral("%1 %2").arg(words(album * 31, 2)).arg(album);
    const QString title = QStringLiteral("%1 %2").arg(words(song * 131, 3)).arg(song);
    const QString uri = QStringLiteral("file:///home/tester/Music/%1/%2/%3.ogg")
                            .arg(artistName, albumTitle, title);
    const QStringList cells = { QString::number(song + 1),
                                title,
                                uri,
                                QString::number(120 + song % 300),
                                artistName,
                                albumTitle,
                                QString::number(song % SongsPerAlbum + 1),
                                QStringLiteral("Rock"),
                                QString::number(song % 7),
                                QString(),
                                QString::number(1700000000 + song) };
    QList<QStandardItem*> row;
    for (const QString& cell : cells)
        row << new QStandardItem(cell);
    return row;
}

} // namespace

QStandardItemModel* SongRows::make(int rows)
{
    QVector<int> order(rows);
    // Starting from 0 to rows - 1 puts each song in the model exactly once, however the order is
    // shuffled.
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(Seed));
    // Made without a parent, so the caller owns it.
    auto* model = new QStandardItemModel;
    for (int song : qAsConst(order))
        model->appendRow(songRow(song));
    return model;
}
