#include "BareTagLibLoop.h"

#include <QElapsedTimer>
#include <QFile>

#include <taglib/fileref.h>
#include <taglib/tag.h>

BareTagLibLoop::BareTagLibLoop(const QStringList& paths)
    : m_paths(paths)
{
}

double BareTagLibLoop::run(int* read) const
{
    QElapsedTimer clock;
    clock.start();
    *read = 0;
    qint64 checksum = 0;
    for (const QString& path : m_paths) {
        const QByteArray name = QFile::encodeName(path);
        TagLib::FileRef file(name.constData(), true, TagLib::AudioProperties::Average);
        if (file.isNull() || !file.tag() || !file.audioProperties())
            continue;
        const TagLib::Tag* tag = file.tag();
        checksum += tag->title().size() + tag->artist().size() + tag->album().size()
            + tag->genre().size() + tag->track() + file.audioProperties()->lengthInSeconds();
        ++*read;
    }
    // Keeps the reads from being optimised away.
    if (checksum == 42)
        ++*read;
    return clock.nsecsElapsed() / 1e6;
}
