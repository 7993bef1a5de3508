#pragma once

#include <QStringList>

// The baseline of the indexer figures: one thread, TagLib only, reading the
// tags and length of each file in turn, as the indexer does, and nothing else.
class BareTagLibLoop
{
public:
    explicit BareTagLibLoop(const QStringList& paths);

    // Milliseconds for all files; `read` counts the files TagLib could read.
    double run(int* read) const;

private:
    QStringList m_paths;
};
