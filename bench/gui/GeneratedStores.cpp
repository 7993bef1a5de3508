#include "GeneratedStores.h"

#include "SongLibrary.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

#include <cstdio>
#include <cstring>

namespace GeneratedStores {

namespace {

const char* const ChildOption = "--make-stores";
constexpr int SongsPerAlbum = 10;
constexpr int AlbumsPerArtist = 5;
constexpr int TimeoutMs = 300000;

} // namespace

bool runChild(int argc, char** argv, int* exitCode)
{
    if (argc < 2 || std::strcmp(argv[1], ChildOption) != 0)
        return false;
    QCoreApplication app(argc, argv);
    *exitCode = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
        const int songs = QByteArray(argv[i + 1]).toInt();
        const int albums = qMax(1, songs / SongsPerAlbum);
        QString error;
        if (!SongLibrary(songs, albums, qMax(1, albums / AlbumsPerArtist))
                 .make(QString::fromLocal8Bit(argv[i]), &error)) {
            std::fprintf(stderr, "%s: %s\n", argv[i], qPrintable(error));
            *exitCode = 1;
            return true;
        }
    }
    return true;
}

bool make(const QVector<Store>& stores, QString* error)
{
    QStringList arguments{ QLatin1String(ChildOption) };
    for (const Store& store : stores)
        arguments << store.path << QString::number(store.songs);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(TimeoutMs) || child.exitStatus() != QProcess::NormalExit
        || child.exitCode() != 0) {
        *error = QStringLiteral("the generated stores could not be made");
        return false;
    }
    return true;
}

} // namespace GeneratedStores
