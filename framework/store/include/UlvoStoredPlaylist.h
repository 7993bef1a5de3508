#pragma once

#include <QString>
#include <QVector>

// A playlist as the index keeps it: imported from a file (fileUri set) or
// published by a client (publishedId set), with its items in order.
struct UlvoStoredPlaylist
{
    struct Item
    {
        QString uri;
        QString title;
        int duration = 0;
        QString uuid;
    };

    QString publishedId;
    QString fileUri;
    QString name;
    QString sourceUuid;
    // How a published playlist plays: shuffled or in its own order, and the
    // client's repeat mode (for playlists: 0 all, 1 off, 2 one).
    bool shuffled = false;
    int repeat = 1;
    QVector<Item> items;
};
