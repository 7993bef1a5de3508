// Playlist files met by the indexer: the first input byte picks .pls, .m3u or
// .m3u8, the other bytes are the file, read by the indexer's media reader with
// the playlist parser, and stored as an imported playlist in an in-memory
// store (rolled back; the store target reads values back).
#include "UlvoFuzzSupport.h"
#include "UlvoMediaReader_p.h"
#include "UlvoMediaStore.h"
#include "UlvoTransaction_p.h"

#include <QFile>
#include <QTemporaryDir>

#include <gst/gst.h>

#include <memory>

namespace {

// Made once; destroyed at exit, which removes the folder.
struct Fixture
{
    Fixture()
    {
        gst_init(nullptr, nullptr);
        if (!folder.isValid() || !store.open(QStringLiteral(":memory:")))
            UlvoFuzzSupport::fail("no folder or store", store.lastError());
        reader = std::make_unique<UlvoMediaReader>();
    }

    QTemporaryDir folder;
    UlvoMediaStore store;
    std::unique_ptr<UlvoMediaReader> reader;
};

Fixture* fixture()
{
    static Fixture made;
    return &made;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UlvoFuzzSupport::silenceLogging();
    fixture();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const suffixes[] = { "pls", "m3u", "m3u8" };
    const char* suffix = suffixes[data[0] % 3];
    Fixture* f = fixture();
    const QString path = f->folder.filePath(QStringLiteral("list.") + QLatin1String(suffix));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        UlvoFuzzSupport::fail("cannot write the playlist file");
    file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    file.close();

    const UlvoFileStamp stamp{ 1, qint64(size - 1) };
    const UlvoMediaReadResult result = f->reader->read(path, stamp);
    if (result.kind != UlvoMediaReadResult::Playlist)
        return 0;
    UlvoTransaction transaction(f->store.database());
    if (!f->store.putPlaylistFile(result.playlist, stamp))
        UlvoFuzzSupport::fail("putPlaylistFile failed", f->store.lastError());

    transaction.rollback();
    return 0;
}
