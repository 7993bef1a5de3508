// Playlist files met by the renderer: the first input byte picks .pls, .m3u
// or .m3u8, the other bytes are the file, parsed on the renderer's own path
// (the one a downloaded file takes too), entries checked as it plays them.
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
    const QString path = folder().filePath(QStringLiteral("list.")
                                           + QLatin1String(suffixes[data[0] % 3]));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        UlvoFuzzSupport::fail("cannot write the playlist file");
    file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    file.close();

    const QUrl url = QUrl::fromLocalFile(path);
    const UlvoGstPlaylistParser::Result result = UlvoGstPlaylistParser::parse(url, QUrl(), url);
    if (!result.error.isError() && result.entries.isEmpty())
        UlvoFuzzSupport::fail("no entries and no error");
    for (const UlvoContent& entry : result.entries) {
        entry.uri().toString();
        entry.title();
    }
    return 0;
}
