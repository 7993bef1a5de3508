/*
 * Turns a running statement into row blocks, reading one row ahead so that atEnd() is already
 * right when a block is handed over. advance() steps the statement and m_hasRow marks a row that
 * has been read but not yet appended. That row stays in the statement between two fetch() calls,
 * so nothing else may step or reset it.
 */
#include "UlvoStoreCursor.h"

#include <utility>

namespace {

constexpr int TypicalRowTextBytes = 96;

} // namespace

UlvoStoreCursor::UlvoStoreCursor(UlvoStatement statement, const QStringList& headers,
                                 const QVector<UlvoRowBlock::Kind>& kinds)
    : m_statement(std::move(statement))
    , m_headers(headers)
    , m_kinds(kinds)
    , m_hasRow(false)
    , m_atEnd(false)
{
}

QStringList UlvoStoreCursor::headers() const
{
    return m_headers;
}

QVector<UlvoRowBlock::Kind> UlvoStoreCursor::kinds() const
{
    return m_kinds;
}

bool UlvoStoreCursor::atEnd() const
{
    return m_atEnd;
}

QString UlvoStoreCursor::error() const
{
    return m_error;
}

bool UlvoStoreCursor::advance()
{
    switch (m_statement.step()) {
    case UlvoStatement::Row:
        m_hasRow = true;
        return true;
    case UlvoStatement::Done:
        m_hasRow = false;
        m_atEnd = true;
        return true;
    case UlvoStatement::Failed:
        break;
    }
    m_hasRow = false;
    m_error = m_statement.error();
    return false;
}

bool UlvoStoreCursor::fetch(int maxRows, UlvoRowBlock* block, int expectedRows)
{
    *block = UlvoRowBlock(m_kinds);
    if (m_atEnd)
        return true;
    // With no row limit, expectedRows only sizes the buffers; the loop still reads to the end.
    const int reserved = maxRows > 0 ? maxRows : expectedRows;
    if (reserved > 0)
        block->reserve(reserved, reserved * TypicalRowTextBytes);
    int rows = 0;
    while (maxRows <= 0 || rows < maxRows) {
        // Steps only when the previous fetch() left no row waiting.
        if (!m_hasRow && !advance())
            return false;
        if (m_atEnd)
            break;
        appendCurrentRow(block);
        m_hasRow = false;
        ++rows;
    }
    // Looks one row ahead: with maxRows 2 and exactly two rows, this step finds the end, so no
    // empty block has to follow.
    if (!m_atEnd && !advance())
        return false;
    block->squeeze();
    return true;
}

void UlvoStoreCursor::appendCurrentRow(UlvoRowBlock* block)
{
    for (int column = 0; column < m_kinds.size(); ++column) {
        if (m_statement.isNull(column)) {
            block->appendNull();
        } else if (m_kinds.at(column) == UlvoRowBlock::Text) {
            int length = 0;
            const char* data = m_statement.textData(column, &length);
            block->appendText(data, length);
        } else {
            block->appendInteger(m_statement.int64(column));
        }
    }
}
