#pragma once

#include <QByteArrayList>

// The baseline of the indexer figures: TagLib only, reading the tags and
// length of each file of a given list, as the indexer does, on as many
// threads as the indexer uses, each taking the next file in turn, and
// nothing else: no walk, no store.
class BareTagLibLoop
{
public:
    // `paths` are file names as the file system takes them.
    BareTagLibLoop(const QByteArrayList& paths, int threads);

    // Milliseconds for all files; `read` counts the files TagLib could read.
    double run(int* read) const;

private:
    QByteArrayList m_paths;
    int m_threads;
};
