#pragma once

#include "UlvoStatement.h"

#include <QString>

#include <sys/types.h>

struct sqlite3;

// One SQLite connection. It belongs to one thread at a time (opened in
// SQLite's multi-thread mode): every thread that talks to the media index
// opens its own. Busy waits are bounded by a timeout, so a writer on another
// connection delays a reader briefly instead of failing it.
//
// Other processes use the same file at any time (the indexer, a second
// program, the sqlite3 shell), and SQLite's locks are POSIX locks, which a
// process loses on a file the moment it closes any descriptor of it: with
// them gone, the next process to close the store takes itself for the last
// user and deletes the journals this one still writes into. So nothing here
// opens the database or its journals beside SQLite: the file at the path is
// told by stat() and its header read through SQLite's own descriptor.
class UlvoDatabase
{
public:
    enum OpenResult { Opened, NotADatabase, Failed };

    UlvoDatabase();
    ~UlvoDatabase();
    UlvoDatabase(const UlvoDatabase&) = delete;
    UlvoDatabase& operator=(const UlvoDatabase&) = delete;

    // Opens (creating when missing, private to the user) and checks that the
    // file is a database: NotADatabase only when SQLite finds no database
    // header in the file itself (a write-ahead log can hold page 1, so a file
    // whose own header is gone may otherwise pass) or refuses it as one.
    OpenResult open(const QString& path);
    void close();
    // Closes without the checkpoint SQLite makes when the last connection
    // closes: for a file deleted or replaced while open, whose pages must not
    // go into whatever is at its path now.
    void abandon();
    bool isOpen() const;
    // False when the file opened has been deleted or renamed since (the path
    // names another file, or none), or no longer starts as a database
    // (overwritten in place).
    bool isFileCurrent() const;

    bool exec(const char* sql);
    UlvoStatement prepare(const char* sql, bool persistent = false);
    int userVersion();
    int changes() const;

    QString lastError() const;
    void setLastError(const QString& error);
    sqlite3* handle() const;

private:
    enum Header { EmptyFile, DatabaseHeader, OtherBytes, Unread };

    Header header() const;
    bool recordIdentity();
    QString openError() const;

    sqlite3* m_db;
    QString m_path;
    QString m_error;
    // The file opened, as stat() of its path gave it then; m_hasIdentity is
    // false for a store with no file (":memory:").
    bool m_hasIdentity;
    dev_t m_device;
    ino_t m_inode;
};
