#pragma once

#include "UlvoFileStamp.h"

#include <QString>

#include <functional>
#include <vector>

// Walks a folder tree with the POSIX directory calls, which the indexer
// does on every run, changed library or not, so that it costs little more
// than the stat of each file: folders are read on a few threads at once, and
// each regular file (a symbolic link to one included) whose name the filter
// accepts is found with the modification time and size of a single stat and
// handed on at once, so a walk holds nothing per file.
// Symbolic links to folders are not followed, so a link loop cannot trap the
// walk and a folder linked in twice is not indexed twice; hidden files and
// folders are walked like any other. What can't be read is named, never
// passed over in silence: a folder that can't be opened or listed, a file
// the filter takes that can't be looked at, and a name that is not valid in
// the file names' encoding (UTF-8), which no path of the program's could
// reach again.
class UlvoFolderWalk
{
public:
    struct Entry
    {
        QString path;
        QString key;
        UlvoFileStamp stamp;
    };
    // A folder (what it holds stays unknown) or a file the walk could not
    // read, named as the user finds it (bytes that are not UTF-8 as \xNN).
    struct Unreadable
    {
        QString path;
        QString reason;
        bool folder;
    };
    // All are called on the walking threads at once: the filter with a
    // file's name, the key with its path (the indexer's is the file's URI,
    // dear enough to share out), the sink with each file found. The filter
    // and the key must not touch shared state; the sink may block (a full
    // queue), which holds up that one thread.
    using Filter = std::function<bool(const QString& name)>;
    using Key = std::function<QString(const QString& path)>;
    using Sink = std::function<void(Entry&& entry)>;
    using Cancelled = std::function<bool()>;

    UlvoFolderWalk(Filter filter, Key key, Cancelled cancelled, int threads = 0);

    // Blocks until the tree is walked (or the walk cancelled). Entries and
    // what could not be read come in no particular order. False when `root`
    // is not a folder that can be opened.
    bool walk(const QString& root, const Sink& sink, std::vector<Unreadable>* unreadable);

private:
    class Run;

    Filter m_filter;
    Key m_key;
    Cancelled m_cancelled;
    int m_threads;
};
