#pragma once

#include "UlvoStoredPlaylist.h"

#include <QString>
#include <QStringList>
#include <QVector>

// What a store holds, read over a connection of its own, as lines that a test
// compares whole: one per published playlist ("id|name|title uri|title uri"),
// ordered by id, and one per imported playlist file ("uri|name|item count").
// Empty with `error` set when the store can't be read.
class StoreSnapshot
{
public:
    static QStringList published(const QString& path, QString* error = nullptr);
    static QStringList imported(const QString& path, QString* error = nullptr);
    // The lines of published playlists read already.
    static QStringList lines(const QVector<UlvoStoredPlaylist>& playlists);
};
