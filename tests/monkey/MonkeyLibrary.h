#pragma once

#include <QString>
#include <QTemporaryDir>

// The tester's world for a monkey run, all inside one temporary folder: a
// home and XDG folders of its own (nothing the program opens or writes lies
// outside), a few songs and a video of a second or two indexed into a fresh
// store, a .pls of two songs, a stored playlist and the URI list file.
class MonkeyLibrary
{
public:
    MonkeyLibrary();

    // False with `error` set when anything failed.
    bool prepare(QString* error);
    QString folder() const;

private:
    void pointEnvironmentHere();
    bool generate(QString* error);
    bool index(QString* error);
    bool seedStoredPlaylist(QString* error);
    bool writeUriList(QString* error);
    QString path(const QString& relative) const;

    QTemporaryDir m_dir;
};
