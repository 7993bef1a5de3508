#pragma once

#include <QString>

// The baseline of the tracker model figures: a plain loop over the sqlite3 C
// API on one connection that steps through a result and reads every value
// (numbers as integers, texts as bytes), and nothing else.
class BareSqliteLoop
{
public:
    struct Result
    {
        double firstRowsMs = 0; // prepare to the end of the first `firstRows` rows
        double allRowsMs = 0; // prepare to the last row
        qint64 rows = 0;
        qint64 valueBytes = 0; // text bytes, and 8 for every number
        QString error;
    };

    BareSqliteLoop(const QString& storePath, const char* sql, int firstRows);

    // ?1 and ?2 are bound to the given texts, as the tracker queries bind
    // their unknown-album and unknown-artist texts; ?5 to `term`, as the
    // searches bind their term.
    Result run(const QString& first, const QString& second, const QString& term = QString()) const;

private:
    QString m_storePath;
    const char* m_sql;
    int m_firstRows;
};
