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
    // As published(), over a connection let go without the checkpoint and
    // clean-up of a closing last user: a test that looks at a store other
    // processes use changes nothing by looking.
    static QStringList observed(const QString& path, QString* error = nullptr);
    // What "PRAGMA integrity_check" says, lines joined ("ok" when whole).
    static QString integrity(const QString& path);
    // The lines of published playlists read already.
    static QStringList lines(const QVector<UlvoStoredPlaylist>& playlists);
};
