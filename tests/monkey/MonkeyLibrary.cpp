#include "MonkeyLibrary.h"

#include "E2eSession.h"
#include "MediaFixtures.h"
#include "UlvoIndexer.h"
#include "UlvoMediaStore.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QUrl>

namespace {

struct Song
{
    const char* file;
    const char* title;
    const char* artist;
    const char* album;
    int track;
    int seconds;
};

// Short enough that playlists end often: the end-of-playback box is one of
// the dialogs the monkey has to live with.
const Song Songs[] = {
    { "music/One/01 Alpha.ogg", "Alpha Song", "Ada Tone", "One", 1, 1 },
    { "music/One/02 Beta.ogg", "Beta Song", "Ada Tone", "One", 2, 2 },
    { "music/Two/01 Gamma.ogg", "Gamma Song", "Bo Hum", "Two", 1, 1 },
    { "music/Two/02 Delta.mp3", "Delta Song", "Bo Hum", "Two", 2, 2 },
};
constexpr int VideoSeconds = 2;
const char* const VideoFile = "videos/Pattern.webm";
const char* const PlsFile = "music/Two songs.pls";

} // namespace

MonkeyLibrary::MonkeyLibrary() = default;

QString MonkeyLibrary::folder() const
{
    return m_dir.path();
}

QString MonkeyLibrary::path(const QString& relative) const
{
    return m_dir.filePath(relative);
}

bool MonkeyLibrary::prepare(QString* error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    if (!MediaFixtures::available(error))
        return false;
    pointEnvironmentHere();
    return generate(error) && index(error) && seedStoredPlaylist(error) && writeUriList(error);
}

void MonkeyLibrary::pointEnvironmentHere()
{
    const QString home = path(QStringLiteral("home"));
    // The user folders (music, videos, ...) follow the configuration folder.
    const QStringList xdg = { "XDG_CONFIG_HOME=/.config", "XDG_DATA_HOME=/.local/share",
                              "XDG_CACHE_HOME=/.cache", "XDG_STATE_HOME=/.local/state" };
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
    for (const QString& entry : xdg) {
        const QString folder = home + entry.section(QLatin1Char('='), 1);
        QDir().mkpath(folder);
        qputenv(entry.section(QLatin1Char('='), 0, 0).toLatin1().constData(),
                QFile::encodeName(folder));
    }
    qputenv("ULVO_STORE", QFile::encodeName(path(QStringLiteral("store/media.db"))));
    E2eSession::applySinksAndPlugins();
#ifdef ULVO_MONKEY_SANITIZED
    // Inside an instrumented process the GL sink takes over a second to
    // bring up its context, at every start from stopped, on the GUI thread.
    qputenv("ULVO_GST_VIDEO_SINK", "fakesink sync=true");
#endif
}

bool MonkeyLibrary::generate(QString* error)
{
    MediaFixtures media(m_dir.path());
    for (const Song& song : Songs) {
        const MediaFixtures::Tags tags{ song.title, song.artist, song.album, QString(),
                                        song.track };
        if (!media.audio(QLatin1String(song.file), tags, song.seconds)) {
            *error = QStringLiteral("cannot make %1: %2").arg(song.file, media.lastError());
            return false;
        }
    }
    if (!media.video(QLatin1String(VideoFile), MediaFixtures::Clip(VideoSeconds))) {
        *error = QStringLiteral("cannot make the video: ") + media.lastError();
        return false;
    }
    const QString pls = QStringLiteral("[playlist]\nNumberOfEntries=2\n"
                                       "File1=%1\nTitle1=%2\nFile2=%3\nTitle2=%4\n"
                                       "Version=2\n")
                            .arg(path(QLatin1String(Songs[0].file)), Songs[0].title,
                                 path(QLatin1String(Songs[3].file)), Songs[3].title);
    if (!media.bytes(QLatin1String(PlsFile), pls.toUtf8())) {
        *error = media.lastError();
        return false;
    }
    return true;
}

bool MonkeyLibrary::index(QString* error)
{
    UlvoIndexer indexer;
    indexer.setStorePath(path(QStringLiteral("store/media.db")));
    indexer.setFolders({ path(QStringLiteral("music")), path(QStringLiteral("videos")) });
    const UlvoIndexReport report = indexer.run();
    const int songs = int(sizeof(Songs) / sizeof(Songs[0]));
    if (report.songs != songs || report.videos != 1) {
        *error = QStringLiteral("indexing gave %1 songs, %2 videos; unreadable: %3; %4")
                     .arg(report.songs)
                     .arg(report.videos)
                     .arg(report.unreadable.join(QStringLiteral(", ")), report.storeError);
        return false;
    }
    return true;
}

bool MonkeyLibrary::seedStoredPlaylist(QString* error)
{
    // As an earlier run of the program would have left it.
    UlvoStoredPlaylist stored;
    stored.publishedId = QStringLiteral("monkey-stored-mix");
    stored.name = QStringLiteral("Stored mix");
    stored.sourceUuid = QLatin1String(E2eSession::SourceUuid);
    for (int i : { 1, 2 }) {
        stored.items.append({ UlvoMediaStore::canonicalUri(path(QLatin1String(Songs[i].file))),
                              QLatin1String(Songs[i].title), Songs[i].seconds,
                              QStringLiteral("monkey-stored-item-%1").arg(i) });
    }
    UlvoMediaStore store;
    if (!store.open(path(QStringLiteral("store/media.db")))
        || !store.savePublishedPlaylist(stored)) {
        *error = QStringLiteral("cannot seed the stored playlist: ") + store.lastError();
        return false;
    }
    return true;
}

bool MonkeyLibrary::writeUriList(QString* error)
{
    QFile file(QDir::homePath() + QStringLiteral("/qulvo-gui-uris.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        *error = file.errorString();
        return false;
    }
    const QStringList uris{ QUrl::fromLocalFile(path(QLatin1String(Songs[0].file))).toString(),
                            QUrl::fromLocalFile(path(QLatin1String(VideoFile))).toString(),
                            QUrl::fromLocalFile(path(QStringLiteral("music/missing.ogg")))
                                .toString(),
                            QUrl::fromLocalFile(path(QLatin1String(PlsFile))).toString() };
    file.write(uris.join(QLatin1Char('\n')).toUtf8() + '\n');
    return true;
}
