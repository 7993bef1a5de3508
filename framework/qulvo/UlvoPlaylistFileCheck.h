#pragma once

#include <QString>

class QIODevice;

// A look at a playlist file before the playlist parser library reads it.
// For a PLS file the library counts the lines whose key begins with "file",
// then looks up "file1", "file2", ... until it has found that many. A counted
// key of another form ("File0", "File 1", "FileA") or the same key twice is
// never found, so the lookup runs through four billion numbers and keeps its
// thread busy for hours; "File999999999" alone costs a billion lookups. Such a
// file is malformed and refused unparsed. Framework-internal.
class UlvoPlaylistFileCheck
{
public:
    // False for a PLS file with a "file..." key that is not a distinct
    // "file<n>", n from 1 to the file's line count. Other files pass, and so
    // does one that can't be opened: the parser reports that itself.
    static bool safeToParse(const QString& path);
    static bool safeToParse(QIODevice* device);
};
