#pragma once

#include "UlvoContent.h"
#include "UlvoError.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

// The renderer's side of reading a playlist file (UlvoPlaylistFile does the
// reading): its entries as play-queue items, its failures as errors. A file
// fetched from the network never makes the renderer read a local file: only
// its entries with network schemes are kept. Blocking on the local file it
// reads: run it on a worker thread.
class UlvoGstPlaylistParser
{
public:
    struct Result
    {
        QList<UlvoContent> entries;
        UlvoError error;
    };

    // A local file, by name. `shownAs` names the file in messages.
    static Result parseFile(const QString& path, const QUrl& shownAs);
    // A file downloaded from `source` (the address it finally came from,
    // which relative entries resolve against), sent as `contentType`.
    static Result parseDownload(const QByteArray& bytes, const QUrl& source,
                                const QString& contentType, const QUrl& shownAs);

    // http, https and the streaming schemes GStreamer's network sources play.
    static bool isNetworkScheme(const QString& scheme);
};
