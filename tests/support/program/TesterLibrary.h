#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A tester's world inside one folder, as a session with the whole program
// finds it: a home and XDG folders of its own, generated songs and a video
// indexed into a fresh store, a .pls of two songs, a playlist published by an
// earlier run and the URI list file. prepare() points this process's
// environment (and so any child's) at all of it.
class TesterLibrary
{
public:
    struct Song
    {
        QString file; // below music/
        QString title;
        QString artist;
        QString album;
        int track;
        int seconds;
    };
    struct Contents
    {
        QList<Song> songs;
        QString videoFile; // below videos/
        int videoSeconds = 0;
        // Two songs (indexes into `songs`) in music/Two songs.pls.
        int plsSongs[2] = { 0, 0 };
        // The playlist "Stored mix", of `storedSongs`, published as `storedId`.
        QString storedId;
        QList<int> storedSongs;
        // The URI list file's lines: paths relative to the folder.
        QStringList uriList;
        // Cache and state folders of its own too (the GStreamer registry
        // then is built afresh: a second or two).
        bool ownCacheAndState = false;
    };

    static constexpr const char* SourceUuid = "UlvoTrackerSource";
    static constexpr const char* StoredPlaylistName = "Stored mix";
    static constexpr const char* PlsFile = "music/Two songs.pls";

    // Makes everything in `folder`; false with `error` set when anything failed.
    static bool prepare(const QString& folder, const Contents& contents, QString* error);
    // The sinks and plug-ins a tester's session runs with (part of prepare(),
    // for a child process that inherits a prepared environment).
    static void applySinksAndPlugins();
    static QString storePath(const QString& folder);
    static QString songPath(const QString& folder, const Song& song);
};
