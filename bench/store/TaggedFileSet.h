#pragma once

#include <QString>
#include <QStringList>

// A folder of generated, tagged audio files: Artist/Album/NN Title.ext, the
// formats taking turns (Ogg Vorbis, FLAC, constant-rate MP3, Opus). One short
// file per format is made with the suites' generator (MediaFixtures); every
// other file is a copy of one of those whose tags TagLib then rewrites, on
// every core at once, so tens of thousands are made in seconds. A set once
// made is kept: the next run finds it complete (a marker written last says
// so) and makes nothing.
class TaggedFileSet
{
public:
    // The files go into `folder`; its list of paths beside it.
    TaggedFileSet(const QString& folder, int files);

    // Makes the set unless a complete one is there already.
    bool make(QString* error);
    QString folder() const;
    // The file that lists every path, one a line (for the bare loop).
    QString pathList() const;
    QStringList paths() const;

private:
    bool isComplete() const;
    bool encodeTemplates(QString* error);
    bool makeFiles(int first, int end, QString* error) const;
    QString pathOf(int file) const;

    QString m_folder;
    int m_files;
    QStringList m_templates;
    QStringList m_paths;
};
