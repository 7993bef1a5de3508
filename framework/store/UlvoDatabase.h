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

    UlvoDatabase();
    ~UlvoDatabase();
    UlvoDatabase(const UlvoDatabase&) = delete;
    UlvoDatabase& operator=(const UlvoDatabase&) = delete;

    // Opens (creating when missing) and checks that the file is a database.
    OpenResult open(const QString& path);
    void close();
    bool isOpen() const;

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
    QString m_error;
};
