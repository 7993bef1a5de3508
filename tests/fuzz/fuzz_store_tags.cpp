// Tag values on their way into the media index: fuzzed uri, title, artist,
// album artist, album and genre (one input line each, decoded as the tag
// readers decode them) written with the indexer's calls into an in-memory
// store, read back through the song query, and rolled back so the store
// stays small.
#include "UlvoFuzzSupport.h"
#include "UlvoMediaStore.h"
#include "UlvoRowBlock.h"
#include "UlvoStoreCursor.h"
#include "UlvoTransaction_p.h"

#include <sqlite3.h>

#include <memory>

namespace {

// The tracker query (UlvoTrackerModel::QueryType) that reads one song back;
// the list queries cost a temporary sort table each and would slow the run
// more than tenfold.
constexpr int SongById = 14;
const QString UnknownAlbum = QStringLiteral("Unknown album");
const QString UnknownArtist = QStringLiteral("Unknown artist");

UlvoMediaStore* store()
{
    static UlvoMediaStore* media = [] {
        auto* opened = new UlvoMediaStore;
        if (!opened->open(QStringLiteral(":memory:")))
            UlvoFuzzSupport::fail("cannot open the store", opened->lastError());
        return opened;
    }();
    return media;
}

// As the tag readers hand values on: C strings (a NUL ends them) of UTF-8.
QString tag(QByteArray* rest)
{
    return QString::fromUtf8(UlvoFuzzSupport::takeField(rest).constData()).trimmed();
}

// The song as a song view shows it (every cell read as the model reads it).
UlvoRowBlock readSong(qint64 id)
{
    UlvoQueryRequest request;
    request.type = SongById;
    request.id = id;
    request.unknownAlbum = UnknownAlbum;
    request.unknownArtist = UnknownArtist;
    QString error;
    std::unique_ptr<UlvoStoreCursor> cursor = store()->openCursor(request, &error);
    if (!cursor)
        UlvoFuzzSupport::fail("query did not open", error);
    UlvoRowBlock block;
    if (!cursor->fetch(0, &block))
        UlvoFuzzSupport::fail("query failed", cursor->error());
    for (int row = 0; row < block.rowCount(); ++row) {
        for (int column = 0; column < block.columnCount(); ++column)
            block.value(row, column);
    }
    return block;
}

void expect(const UlvoRowBlock& song, int column, const QString& stored, const QString& unknown)
{
    const QString shown = song.text(0, column);
    if (shown != (stored.isEmpty() ? unknown : stored))
        UlvoFuzzSupport::fail("tag changed in the store", stored + QStringLiteral(" -> ") + shown);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UlvoFuzzSupport::silenceLogging();
    // One thread and no memory statistics: SQLite's mutexes and its count
    // of every allocation were a tenth of each run. The SQL is the same.
    sqlite3_config(SQLITE_CONFIG_SINGLETHREAD);
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    store();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray rest = UlvoFuzzSupport::bytes(data, size);
    UlvoSongRecord song;
    song.uri = QString::fromUtf8(UlvoFuzzSupport::takeField(&rest).constData());
    song.title = tag(&rest);
    song.artist = tag(&rest);
    song.albumArtist = tag(&rest);
    song.album = tag(&rest);
    song.genre = tag(&rest);
    song.track = int(qHash(rest) % 100);
    song.duration = rest.size();
    if (song.uri.isEmpty())
        song.uri = QStringLiteral("/music/song.mp3");

    UlvoTransaction transaction(store()->database());
    if (!store()->putSong(song))
        UlvoFuzzSupport::fail("putSong failed", store()->lastError());
    // Written twice: the second one takes the update path.
    if (!store()->putSong(song))
        UlvoFuzzSupport::fail("putSong update failed", store()->lastError());
    // Prepared once: the store's own statements are cached the same way.
    static UlvoStatement find = store()->database().prepare("SELECT id FROM songs", true);
    if (find.step() != UlvoStatement::Row)
        UlvoFuzzSupport::fail("song not stored");
    const UlvoRowBlock shown = readSong(find.int64(0));
    if (shown.rowCount() != 1)
        UlvoFuzzSupport::fail("song not found by its id");
    if (shown.text(0, 1) != song.title)
        UlvoFuzzSupport::fail("title changed in the store", song.title);
    expect(shown, 4, song.artist, UnknownArtist);
    expect(shown, 5, song.album, UnknownAlbum);
    find.reset();
    transaction.rollback();
    return 0;
}
