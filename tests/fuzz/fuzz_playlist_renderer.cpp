// Playlist files met by the renderer: the first input byte picks .pls, .m3u
// or .m3u8 (its low bits) and whether the file came from the network (bit
// 2), the other bytes are the file, read on the renderer's own path: by name
// from a local folder, or parsed as downloaded. Entries are checked as it
// plays them; a downloaded file's are network addresses only.
#include "UlvoFuzzSupport.h"
#include "UlvoGstPlaylistParser.h"

#include <QFile>
#include <QTemporaryDir>

#include <gst/gst.h>

namespace {

// Destroyed at exit, which removes the folder.
QTemporaryDir& folder()
{
    static QTemporaryDir made;
    return made;
}

UlvoGstPlaylistParser::Result readLocally(const QByteArray& content, const char* suffix)
{
    const QString path = folder().filePath(QStringLiteral("list.") + QLatin1String(suffix));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        UlvoFuzzSupport::fail("cannot write the playlist file");
    file.write(content);
    file.close();
    return UlvoGstPlaylistParser::parseFile(path, QUrl::fromLocalFile(path));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UlvoFuzzSupport::silenceLogging();
    gst_init(nullptr, nullptr);
    if (!folder().isValid())
        UlvoFuzzSupport::fail("no scratch folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const suffixes[] = { "pls", "m3u", "m3u8" };
    const char* suffix = suffixes[(data[0] & 3) % 3];
    const bool downloaded = data[0] & 4;
    const QByteArray content = UlvoFuzzSupport::bytes(data + 1, size - 1);

    const QUrl source(QStringLiteral("http://127.0.0.1/music/list.") + QLatin1String(suffix));
    const UlvoGstPlaylistParser::Result result = downloaded
        ? UlvoGstPlaylistParser::parseDownload(content, source, QString(), source)
        : readLocally(content, suffix);
    if (!result.error.isError() && result.entries.isEmpty())
        UlvoFuzzSupport::fail("no entries and no error");
    for (const UlvoContent& entry : result.entries) {
        const QString uri = entry.uri().toString();
        if (downloaded && !UlvoGstPlaylistParser::isNetworkScheme(entry.uri().scheme()))
            UlvoFuzzSupport::fail("a downloaded playlist gave a local entry", uri);
        entry.title();
    }
    return 0;
}
