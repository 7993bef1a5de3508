#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement, finalized with the object. Every outside value goes
// in through bind(); nothing is ever formatted into SQL text. Parameter and
// column numbers follow SQLite: parameters from 1, columns from 0.
class UlvoStatement
{
public:
    enum StepResult { Row, Done, Failed };

    UlvoStatement();
    UlvoStatement(sqlite3* db, const char* sql, bool persistent = false);
    ~UlvoStatement();
    UlvoStatement(UlvoStatement&& other) noexcept;
    UlvoStatement& operator=(UlvoStatement&& other) noexcept;
    UlvoStatement(const UlvoStatement&) = delete;
    UlvoStatement& operator=(const UlvoStatement&) = delete;

    bool isValid() const;
    QString error() const;

    UlvoStatement& bind(int index, const QString& value);
    // UTF-8 bytes used where they are, not copied: they must stay as they
    // are until the statement is reset (run() resets).
    UlvoStatement& bindText(int index, const char* utf8, int size);
    UlvoStatement& bind(int index, qint64 value);
    UlvoStatement& bind(int index, int value);
    UlvoStatement& bindNull(int index);

    StepResult step();
    // Steps once and reports whether the statement ran to completion or gave
    // a row; resets afterwards so the statement can run again.
    bool run();
    void reset();

    int parameterCount() const;
    int columnCount() const;
    bool isNull(int column) const;
    qint64 int64(int column) const;
    int integer(int column) const;
    QString text(int column) const;
    // UTF-8 bytes of a text column, valid until the next step or reset.
    const char* textData(int column, int* length) const;

    sqlite3_stmt* handle() const;

private:
    void noteError();

    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
    QString m_error;
};
