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
    QVector<Item> items;
};
