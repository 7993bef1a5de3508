#pragma once

#include <QHash>
#include <QMutex>
#include <QString>

// The picture file in a media file's folder that stands for its album: one
// named cover, folder, front or album (in any case, .jpg, .jpeg or .png),
// else the folder's only picture. Each folder is listed once, however many
// reader threads share the object: the files of a folder reach different
// readers, and a listing per reader cost more than reading the tags.
class UlvoFolderArt
{
public:
    // The picture's URI in the index's form; empty when the folder has none.
    QString pictureFor(const QString& mediaPath);

private:
    static QString findIn(const QString& folder);

    QMutex m_mutex;
    QHash<QString, QString> m_byFolder;
};
