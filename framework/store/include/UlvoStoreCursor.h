#pragma once

#include "UlvoRowBlock.h"
#include "UlvoStatement.h"
#include "ulvo_store_export.h"

#include <QString>
#include <QStringList>
#include <QVector>

// A running query, stepped in blocks on the thread that owns its connection.
// It must go before that connection closes. Between fetches it keeps its
// place (and SQLite's read snapshot), so the blocks of one result come from
// one consistent state of the index.
class ULVO_STORE_EXPORT UlvoStoreCursor
{
public:
    UlvoStoreCursor(UlvoStatement statement, const QStringList& headers,
                    const QVector<UlvoRowBlock::Kind>& kinds);

    QStringList headers() const;
    QVector<UlvoRowBlock::Kind> kinds() const;

    // Reads up to maxRows rows (all that are left when maxRows <= 0) into a
    // new block. After it, atEnd() tells whether rows remain: the cursor looks
    // one row ahead, so a result that fits the block is known complete at
    // once. False on failure, with error() set. `expectedRows` is room made
    // at once when all that are left are read.
    bool fetch(int maxRows, UlvoRowBlock* block, int expectedRows = 0);
    bool atEnd() const;
    QString error() const;

private:
    bool advance();
    void appendCurrentRow(UlvoRowBlock* block);

    UlvoStatement m_statement;
    QStringList m_headers;
    QVector<UlvoRowBlock::Kind> m_kinds;
    bool m_hasRow;
    bool m_atEnd;
    QString m_error;
};
