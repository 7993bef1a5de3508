#pragma once

#include <QString>
#include <QStringList>

class QStandardItemModel;
class UlvoGeneralSourcePlaylist;

// Playlists like the GUI's own: a general-source playlist over a standard
// model of its own, grown by appending rows in the tracker column layout.
// Item titles double as their file names ("t" plays file:///music/t.ogg), so
// a snapshot line names an item once.
class PlaylistMaker
{
public:
    static UlvoGeneralSourcePlaylist* make(const QString& id, const QString& name,
                                           const QStringList& titles = {});
    static void append(UlvoGeneralSourcePlaylist* playlist, const QStringList& titles);
    static QString uriOf(const QString& title);
    // The snapshot line (see StoreSnapshot) of a playlist with these items.
    static QString line(const QString& id, const QString& name, const QStringList& titles);
};
