#pragma once

#include <QString>
#include <QStringList>

// A folder of generated, tagged audio files: Artist/Album/NN Title.ext, the
// formats taking turns (Ogg Vorbis, FLAC, constant-rate MP3, Opus). One short
// file per format is encoded with GStreamer; every other file is a copy of
// one of those whose tags TagLib then rewrites, so thousands are made in
// seconds.
class TaggedFileSet
{
public:
    TaggedFileSet(const QString& folder, int files);

    bool make(QString* error);
    QString folder() const;
    QStringList paths() const;

private:
    bool encodeTemplates(QString* error);

    QString m_folder;
    int m_files;
    QStringList m_templates;
    QStringList m_paths;
};
