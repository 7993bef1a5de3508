/*
 * Times one query on a connection opened just for that run and closed before it returns. run()
 * opens the store read-only and encodes its texts before the clock starts, so neither is counted;
 * preparing, binding, stepping and reading are. Figures and any SQLite error text come back
 * together in the Result, so a caller must look at `error` before using the times.
 */
#include "BareSqliteLoop.h"

#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>

// Only the pointer to the SQL is kept, so the string must outlive this object; a literal does.
BareSqliteLoop::BareSqliteLoop(const QString& storePath, const char* sql, int firstRows)
    : m_storePath(storePath)
    , m_sql(sql)
    , m_firstRows(firstRows)
{
}

BareSqliteLoop::Result BareSqliteLoop::run(const QString& first, const QString& second,
                                           const QString& term) const
{
    Result result;
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(m_storePath);
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        // The message belongs to the connection, so it is copied out before the close. SQLite
        // usually hands back a handle even when opening fails, and that handle has to be closed
        // too.
        result.error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return result;
    }
    // SQLITE_STATIC makes SQLite use these buffers without copying them, so they must stay alive
    // and unchanged until the statement is finalized.
    const QByteArray one = first.toUtf8();
    const QByteArray two = second.toUtf8();
    const QByteArray searched = term.toUtf8();
    QElapsedTimer clock;
    clock.start();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, m_sql, -1, &statement, nullptr) != SQLITE_OK) {
        result.error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return result;
    }
    sqlite3_bind_text(statement, 1, one.constData(), one.size(), SQLITE_STATIC);
    sqlite3_bind_text(statement, 2, two.constData(), two.size(), SQLITE_STATIC);
    // A null term leaves ?5 unbound, which SQL reads as NULL; an empty but non-null term is bound
    // as empty text.
    if (!term.isNull())
        sqlite3_bind_text(statement, 5, searched.constData(), searched.size(), SQLITE_STATIC);
    const int columns = sqlite3_column_count(statement);
    qint64 checksum = 0;
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int column = 0; column < columns; ++column) {
            switch (sqlite3_column_type(statement, column)) {
            case SQLITE_INTEGER:
                checksum += sqlite3_column_int64(statement, column);
                result.valueBytes += 8;
                break;
            case SQLITE_NULL:
                result.valueBytes += 8;
                break;
            default: {
                // The text is fetched before its length because the fetch may convert the value,
                // and the length must be that of the converted text.
                const unsigned char* text = sqlite3_column_text(statement, column);
                const int bytes = sqlite3_column_bytes(statement, column);
                checksum += bytes > 0 ? text[0] : 0;
                result.valueBytes += bytes;
            }
            }
        }
        if (++result.rows == m_firstRows)
            result.firstRowsMs = clock.nsecsElapsed() / 1e6;
    }
    result.allRowsMs = clock.nsecsElapsed() / 1e6;
    // A result shorter than asked never reached the mark: with 30 rows and m_firstRows 50, both
    // times are the full time.
    if (result.rows < m_firstRows)
        result.firstRowsMs = result.allRowsMs;
    if (rc != SQLITE_DONE)
        result.error = QString::fromUtf8(sqlite3_errmsg(db));
    // Keeps the reads from being optimised away.
    if (checksum == 42)
        result.valueBytes += 0;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return result;
}
