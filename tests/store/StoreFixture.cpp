/*
 * Fills a media store with fixed content, so that query tests can compare exact rows, and makes a
 * damaged database file for tests of failure. Songs, videos and the imported playlist go in under
 * one transaction; plays, favourites and the published playlist follow once it is committed. Songs
 * are referred to by the address that songUri() derives from the title, so the titles in the table
 * must stay distinct.
 */
#include "StoreFixture.h"

#include "UlvoMediaStore.h"
#include "UlvoTransaction_p.h"

#include <QFile>
#include <QUrl>

namespace {

constexpr qint64 Day = 24 * 3600;
constexpr qint64 Hour = 3600;

struct Song
{
    const char* title;
    const char* artist;
    const char* album;
    int track;
    int duration;
    // Seconds before `now`, as is playedAgo.
    qint64 addedAgo;
    // How many times markPlayed() is called, each time with the same moment; at 0, playedAgo has
    // no effect.
    int plays;
    qint64 playedAgo;
    bool favourite;
    bool downloaded;
};

// The rows are chosen to tell sort orders apart. By bytes "Untitled Demo" comes before
// "something", while ignoring case it comes after. "Arrival" lists track 2 before track 1, and two
// songs tie at five plays.
const Song Songs[] = {
    { "Dancing Queen", "ABBA", "Arrival", 2, 230, 1 * Day, 5, 1 * Hour, true, false },
    { "Money, Money, Money", "ABBA", "Arrival", 1, 185, 40 * Day, 0, 0, false, false },
    { "Come Together", "Beatles", "Abbey Road", 1, 259, 2 * Day, 2, 2 * Hour, false, true },
    { "something", "Beatles", "Abbey Road", 2, 182, 3 * Day, 5, 3 * Hour, false, false },
    { "Untitled Demo", "Beatles", "", 0, 100, 50 * Day, 0, 0, true, false },
    { "zebra", "", "", 0, 60, 4 * Day, 1, Hour / 2, false, true },
};

} // namespace

QByteArray StoreFixture::damagedDatabase(const QString& path)
{
    {
        // The inner scope ends the store's life before the file is rewritten as plain bytes.
        UlvoMediaStore store;
        if (!store.open(path))
            return QByteArray();
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return QByteArray();
    QByteArray bytes = file.readAll();
    // SQLite's file header takes the first 100 bytes. Keeping it leaves the file recognisable as a
    // database, while bytes 100 to 4095 are overwritten.
    constexpr int FileHeader = 100;
    for (int i = FileHeader; i < 4096 && i < bytes.size(); ++i)
        bytes[i] = char(0x5A);
    if (!file.seek(0) || file.write(bytes) != bytes.size())
        return QByteArray();
    return bytes;
}

QString StoreFixture::songUri(const QString& title)
{
    return QUrl::fromLocalFile(QStringLiteral("/fixture/music/%1.ogg").arg(title))
        .toString(QUrl::FullyEncoded);
}

bool StoreFixture::build(const QString& path, qint64 now, QString* error)
{
    UlvoMediaStore store;
    if (!store.open(path)) {
        *error = store.lastError();
        return false;
    }
    UlvoTransaction transaction(store.database());
    bool ok = true;
    for (const Song& s : Songs) {
        UlvoSongRecord song;
        song.uri = songUri(QString::fromUtf8(s.title));
        song.title = QString::fromUtf8(s.title);
        song.artist = QString::fromUtf8(s.artist);
        song.album = QString::fromUtf8(s.album);
        song.track = s.track;
        song.duration = s.duration;
        song.added = now - s.addedAgo;
        song.downloaded = s.downloaded;
        // After a first failure nothing more is stored, so lastError() is read with no later store
        // call in between.
        ok = ok && store.putSong(song);
    }
    const char* videos[] = { "b.webm", "A.webm", "c.webm" };
    int duration = 10;
    for (const char* name : videos) {
        UlvoVideoRecord video;
        video.fileName = QString::fromLatin1(name);
        video.uri = QUrl::fromLocalFile("/fixture/videos/" + video.fileName).toString();
        // The counter moves on before the size is set: b.webm gets duration 10 and size 1011,
        // A.webm 11 and 1012, c.webm -1 and 1012.
        video.duration = video.fileName == QLatin1String("c.webm") ? -1 : duration++;
        video.size = 1000 + duration;
        if (video.fileName == QLatin1String("c.webm"))
            video.title = QStringLiteral("Test Card");
        ok = ok && store.putVideo(video);
    }
    UlvoStoredPlaylist trip;
    trip.fileUri = QUrl::fromLocalFile(QStringLiteral("/fixture/music/trip.m3u")).toString();
    trip.name = QStringLiteral("Road Trip");
    trip.items = { { songUri("Come Together"), QString(), 0, QString() },
                   { QUrl::fromLocalFile("/fixture/music/gone.ogg").toString(), "Gone", 5, {} },
                   { QString::fromLatin1(StreamUri), QStringLiteral("Radio"), 0, QString() },
                   { songUri("Dancing Queen"), QString(), 0, QString() } };
    ok = ok && store.putPlaylistFile(trip, {});
    if (!ok || !transaction.commit()) {
        *error = store.lastError();
        return false;
    }
    // Plays and favourites name their songs by address, so the songs have to be stored first.
    for (const Song& s : Songs) {
        for (int play = 0; play < s.plays; ++play)
            ok = ok && store.markPlayed(songUri(QString::fromUtf8(s.title)), now - s.playedAgo);
        if (s.favourite)
            ok = ok && store.setFavourite(songUri(QString::fromUtf8(s.title)), true);
    }
    UlvoStoredPlaylist mine;
    mine.publishedId = QStringLiteral("published-1");
    mine.name = QStringLiteral("Mine");
    mine.items = { { songUri("zebra"), QStringLiteral("zebra"), 60, QStringLiteral("u1") } };
    ok = ok && store.savePublishedPlaylist(mine);
    if (!ok)
        *error = store.lastError();
    return ok;
}
