/*
 * Fills a media database with a fixed set of songs, videos and one playlist, and can drop the song
 * table again. The records are built in memory by rule, so titles, URIs and durations come out the
 * same on each run. The playlist finds its songs through the same title-to-URI rule that names the
 * song records. All writes share one transaction that is committed last, and a failure reaches the
 * caller as false plus an error text.
 */
#include "ContentStore.h"

#include "UlvoMediaStore.h"
#include "UlvoTransaction_p.h"

namespace {

QString songUri(const QString& title)
{
    QString file = title.toLower();
    file.replace(QLatin1Char(' '), QLatin1Char('-'));
    return QStringLiteral("file:///fixture/music/%1.ogg").arg(file);
}

UlvoSongRecord song(const QString& title, const QString& artist, const QString& album, int track)
{
    UlvoSongRecord record;
    record.uri = songUri(title);
    record.title = title;
    record.artist = artist;
    record.album = album;
    record.track = track;
    record.duration = 60 + track;
    record.stamp.mtime = 1000;
    record.stamp.size = 4096;
    return record;
}

QList<UlvoSongRecord> songs()
{
    // 3 + 2 + 4 + 20 + 1 = 30 records, which must stay equal to ContentStore::SongCount.
    QList<UlvoSongRecord> all;
    const QString aino = QStringLiteral("Aino");
    for (int track = 1; track <= 3; ++track)
        all << song(QStringLiteral("Aamu %1").arg(track), aino, QStringLiteral("Aamu"), track);
    for (int track = 1; track <= 2; ++track)
        all << song(QStringLiteral("Ilta %1").arg(track), aino, QStringLiteral("Ilta"), track);
    for (int track = 1; track <= 4; ++track) {
        all << song(QStringLiteral("Blues %1").arg(track), QStringLiteral("Bertta"),
                    QStringLiteral("Blues"), track);
    }
    for (int track = 1; track <= 20; ++track) {
        // The leading zero keeps text order equal to track order: "Count 02" sorts before "Count
        // 10".
        all << song(QStringLiteral("Count %1").arg(track, 2, 10, QLatin1Char('0')),
                    QStringLiteral("Cecilia"), QStringLiteral("Count"), track);
    }
    all << song(QStringLiteral("Untagged"), QString(), QString(), 0);
    return all;
}

} // namespace

QStringList ContentStore::mixTitles()
{
    return { QStringLiteral("Ilta 2"), QStringLiteral("Blues 1"), QStringLiteral("Aamu 1") };
}

QStringList ContentStore::videoFileNames()
{
    return { QStringLiteral("clip-a.webm"), QStringLiteral("clip-b.webm") };
}

bool ContentStore::build(const QString& path, QString* error)
{
    UlvoMediaStore store;
    if (!store.open(path)) {
        *error = store.lastError();
        return false;
    }
    UlvoTransaction transaction(store.database());
    for (const UlvoSongRecord& record : songs()) {
        if (!store.putSong(record)) {
            *error = store.lastError();
            return false;
        }
    }
    const QStringList videos = videoFileNames();
    // Written last to first, so a reader that gets clip-a before clip-b got that order from
    // sorting, not from insertion.
    for (int i = videos.size() - 1; i >= 0; --i) {
        UlvoVideoRecord video;
        video.uri = QStringLiteral("file:///fixture/videos/") + videos.at(i);
        video.fileName = videos.at(i);
        video.duration = 10 + i;
        video.size = 1000 + i;
        if (!store.putVideo(video)) {
            *error = store.lastError();
            return false;
        }
    }
    UlvoStoredPlaylist mix;
    mix.fileUri = QStringLiteral("file:///fixture/music/mix.m3u");
    mix.name = QStringLiteral("Mix");
    for (const QString& title : mixTitles())
        mix.items.append({ songUri(title), title, 0, QString() });
    UlvoFileStamp stamp;
    stamp.mtime = 1000;
    stamp.size = 100;
    // The commit is tried only once the playlist is written.
    if (!store.putPlaylistFile(mix, stamp) || !transaction.commit()) {
        *error = store.lastError();
        return false;
    }
    return true;
}

bool ContentStore::dropSongs(const QString& path, QString* error)
{
    UlvoMediaStore store;
    if (!store.open(path)) {
        *error = store.lastError();
        return false;
    }
    // This goes past the store's API, so the error text is taken from the database.
    if (!store.database().exec("DROP TABLE songs")) {
        *error = store.database().lastError();
        return false;
    }
    return true;
}
