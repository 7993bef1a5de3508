#pragma once

#include "UlvoStatement.h"

#include <QString>

struct sqlite3;

// One SQLite connection. It belongs to one thread at a time (opened in
// SQLite's multi-thread mode): every thread that talks to the media index
// opens its own. Busy waits are bounded by a timeout, so a writer on another
// connection delays a reader briefly instead of failing it.
class UlvoDatabase
{
public:
    enum OpenResult { Opened, NotADatabase, Failed };
    enum FileKind { Missing, Unreadable, Empty, Database, Other };

    // What the first bytes of the file at `path` say, read past SQLite: a
    // write-ahead log can hold page 1, so SQLite may take a file whose own
    // header is gone for a database. Only Other is known not to be one.
    static FileKind fileKind(const QString& path);

    UlvoDatabase();
    ~UlvoDatabase();
    UlvoDatabase(const UlvoDatabase&) = delete;
    UlvoDatabase& operator=(const UlvoDatabase&) = delete;

    // Opens (creating when missing) and checks that the file is a database.
    OpenResult open(const QString& path);
    void close();
    // Closes without the checkpoint SQLite makes when the last connection
    // closes: for a file deleted or replaced while open, whose pages must not
    // go into whatever is at its path now.
    void abandon();
    bool isOpen() const;
    // False when the file opened has been deleted or renamed since, or the
    // file at its path no longer starts as a database (overwritten in place).
    bool isFileCurrent() const;

    bool exec(const char* sql);
    UlvoStatement prepare(const char* sql, bool persistent = false);
    int userVersion();
    qint64 lastInsertId() const;
    int changes() const;

    QString lastError() const;
    void setLastError(const QString& error);
    sqlite3* handle() const;

private:
    sqlite3* m_db;
    QString m_path;
    QString m_error;
};
