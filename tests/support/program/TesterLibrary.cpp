/*
 * Prepares a self-contained folder for a session of the program and points the process environment
 * at it. prepare() runs the steps in a fixed order and stops at the first failure: environment,
 * media files, index, stored playlist, URI list. The later steps build on the earlier ones, since
 * the indexer reads the generated files and the URI list goes to the home folder set at the start.
 * storePath() and songPath() keep the layout in one place, so the steps and the environment agree
 * on it.
 */
#include "TesterLibrary.h"

#include "MediaFixtures.h"
#include "UlvoIndexer.h"
#include "UlvoMediaStore.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace {

// For a folder /tmp/t, HOME becomes /tmp/t/home and XDG_CONFIG_HOME becomes /tmp/t/home/.config.
// Each folder is created before its variable is set. The variables belong to the whole process and
// are not restored afterwards.
void pointEnvironmentAt(const QString& folder, bool ownCacheAndState)
{
    const QString home = folder + QStringLiteral("/home");
    // The user folders (music, videos, ...) follow the configuration folder.
    QList<QPair<const char*, QString>> xdg = { { "XDG_CONFIG_HOME", "/.config" },
                                               { "XDG_DATA_HOME", "/.local/share" } };
    // Without the flag, these two variables keep whatever values the process already has.
    if (ownCacheAndState)
        xdg += { { "XDG_CACHE_HOME", "/.cache" }, { "XDG_STATE_HOME", "/.local/state" } };
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
    for (const auto& entry : xdg) {
        QDir().mkpath(home + entry.second);
        qputenv(entry.first, QFile::encodeName(home + entry.second));
    }
    qputenv("ULVO_STORE", QFile::encodeName(TesterLibrary::storePath(folder)));
    TesterLibrary::applySinksAndPlugins();
}

bool generate(const QString& folder, const TesterLibrary::Contents& contents, QString* error)
{
    MediaFixtures media(folder);
    for (const TesterLibrary::Song& song : contents.songs) {
        const MediaFixtures::Tags tags{ song.title, song.artist, song.album, QString(),
                                        song.track };
        // The file must land where songPath() expects it, because the .pls file and the stored
        // playlist refer to songs by that path.
        if (!media.audio(QStringLiteral("music/") + song.file, tags, song.seconds)) {
            *error = QStringLiteral("cannot make %1: %2").arg(song.file, media.lastError());
            return false;
        }
    }
    if (!media.video(QStringLiteral("videos/") + contents.videoFile,
                     MediaFixtures::Clip(contents.videoSeconds))) {
        *error = QStringLiteral("cannot make the video: ") + media.lastError();
        return false;
    }
    // Both indexes must be valid positions in the song list, as at() does no recovery; the same
    // index twice simply lists one song twice.
    const TesterLibrary::Song& first = contents.songs.at(contents.plsSongs[0]);
    const TesterLibrary::Song& second = contents.songs.at(contents.plsSongs[1]);
    // The arg() overload with four strings replaces all markers in one pass, so a title that
    // itself contains %3 stays as it is.
    const QString pls = QStringLiteral("[playlist]\nNumberOfEntries=2\n"
                                       "File1=%1\nTitle1=%2\nFile2=%3\nTitle2=%4\n"
                                       "Version=2\n")
                            .arg(TesterLibrary::songPath(folder, first), first.title,
                                 TesterLibrary::songPath(folder, second), second.title);
    if (!media.bytes(QLatin1String(TesterLibrary::PlsFile), pls.toUtf8())) {
        *error = media.lastError();
        return false;
    }
    return true;
}

bool index(const QString& folder, const TesterLibrary::Contents& contents, QString* error)
{
    UlvoIndexer indexer;
    indexer.setStorePath(TesterLibrary::storePath(folder));
    indexer.setFolders({ folder + QStringLiteral("/music"), folder + QStringLiteral("/videos") });
    const UlvoIndexReport report = indexer.run();
    // The counts must match exactly: with three songs in the contents, the report has to show 3
    // songs and 1 video. A single file that was not indexed therefore fails the preparation here,
    // not later in some test.
    if (!report.anythingDone() || report.songs != contents.songs.size() || report.videos != 1) {
        *error = QStringLiteral("indexing gave %1 songs, %2 videos; unreadable: %3; %4")
                     .arg(report.songs)
                     .arg(report.videos)
                     .arg(report.unreadable.join(QStringLiteral(", ")), report.storeError);
        return false;
    }
    return true;
}

bool seedStoredPlaylist(const QString& folder, const TesterLibrary::Contents& contents,
                        QString* error)
{
    // As an earlier run of the program would have left it.
    UlvoStoredPlaylist stored;
    stored.publishedId = contents.storedId;
    stored.name = QLatin1String(TesterLibrary::StoredPlaylistName);
    stored.sourceUuid = QLatin1String(TesterLibrary::SourceUuid);
    int n = 0;
    // Item ids number the positions, not the songs. With storedId "mix" and storedSongs {2, 0},
    // song 2 becomes "mix-item-1" and song 0 "mix-item-2", so a song listed twice still gets two
    // different ids.
    for (int i : contents.storedSongs) {
        const TesterLibrary::Song& song = contents.songs.at(i);
        stored.items.append({ UlvoMediaStore::canonicalUri(TesterLibrary::songPath(folder, song)),
                              song.title, song.seconds,
                              contents.storedId + QStringLiteral("-item-%1").arg(++n) });
    }
    UlvoMediaStore store;
    // The playlist is saved only if the store opened; lastError() supplies the reason for either
    // failure.
    if (!store.open(TesterLibrary::storePath(folder)) || !store.savePublishedPlaylist(stored)) {
        *error = QStringLiteral("cannot seed the stored playlist: ") + store.lastError();
        return false;
    }
    return true;
}

bool writeUriList(const QString& folder, const TesterLibrary::Contents& contents, QString* error)
{
    // homePath() follows HOME, so this file lands in the prepared home only because
    // pointEnvironmentAt() ran first.
    QFile file(QDir::homePath() + QStringLiteral("/qulvo-gui-uris.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        *error = file.errorString();
        return false;
    }
    QStringList uris;
    for (const QString& relative : contents.uriList)
        uris << QUrl::fromLocalFile(folder + QLatin1Char('/') + relative).toString();
    // The last line is ended as well; an empty list gives a file with one newline.
    file.write(uris.join(QLatin1Char('\n')).toUtf8() + '\n');
    return true;
}

} // namespace

bool TesterLibrary::prepare(const QString& folder, const Contents& contents, QString* error)
{
    // Checked before anything else, so when the fixtures are not available the environment is left
    // unchanged.
    if (!MediaFixtures::available(error))
        return false;
    pointEnvironmentAt(folder, contents.ownCacheAndState);
    return generate(folder, contents, error) && index(folder, contents, error)
        && seedStoredPlaylist(folder, contents, error) && writeUriList(folder, contents, error);
}

void TesterLibrary::applySinksAndPlugins()
{
    qputenv("ULVO_PLUGIN_PATH", ULVO_TESTER_PLUGIN_DIR);
    // CTest asks for no plug-ins; a tester's program loads all it finds (the
    // scripted one only with a script, which a tester's own setting must not
    // bring in).
    qunsetenv("ULVO_AUTOLOAD");
    qunsetenv("ULVO_SCRIPT");
    // No sound device under test, but playback still runs in real time.
    qputenv("ULVO_GST_AUDIO_SINK", "fakesink sync=true");
    // The renderer picks its own video sink, as on a tester's desktop (under
    // Xvfb, which has no Xv port, that is the GL sink).
    qunsetenv("ULVO_GST_VIDEO_SINK");
}

QString TesterLibrary::storePath(const QString& folder)
{
    return folder + QStringLiteral("/store/media.db");
}

QString TesterLibrary::songPath(const QString& folder, const Song& song)
{
    return folder + QStringLiteral("/music/") + song.file;
}
