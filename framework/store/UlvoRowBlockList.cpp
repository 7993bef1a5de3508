/*
 * Joins row blocks into one table with continuous row numbers. m_starts holds the first row of
 * each block, and look-ups turn a row into a block and a row within it.
 */
#include "UlvoRowBlockList.h"

#include <algorithm>

UlvoRowBlockList::UlvoRowBlockList()
    : m_rows(0)
    , m_lastBlock(0)
{
}

int UlvoRowBlockList::rowCount() const
{
    return m_rows;
}

void UlvoRowBlockList::append(const UlvoRowBlock& block)
{
    // Skipping empty blocks keeps m_starts strictly rising, so each row belongs to exactly one
    // block.
    if (block.rowCount() == 0)
        return;
    m_starts.append(m_rows);
    m_blocks.append(block);
    m_rows += block.rowCount();
}

void UlvoRowBlockList::clear()
{
    *this = UlvoRowBlockList();
}

int UlvoRowBlockList::blockOf(int row) const
{
    // Views read neighbouring rows: try the block of the last look-up first.
    if (m_lastBlock < m_starts.size() && row >= m_starts.at(m_lastBlock)
        && row < m_starts.at(m_lastBlock) + m_blocks.at(m_lastBlock).rowCount())
        return m_lastBlock;
    // With starts 0, 100 and 250, row 120 finds 250 at index 2, hence block 1. The row must lie
    // within the list; value() checks that, itemKey() and sameRow() leave it to the caller.
    const auto it = std::upper_bound(m_starts.cbegin(), m_starts.cend(), row);
    m_lastBlock = int(it - m_starts.cbegin()) - 1;
    return m_lastBlock;
}

QVariant UlvoRowBlockList::value(int row, int column) const
{
    if (row < 0 || row >= m_rows)
        return QVariant();
    const int block = blockOf(row);
    return m_blocks.at(block).value(row - m_starts.at(block), column);
}

quint64 UlvoRowBlockList::itemKey(int row) const
{
    const int block = blockOf(row);
    return m_blocks.at(block).itemKey(row - m_starts.at(block));
}

bool UlvoRowBlockList::sameRow(int row, const UlvoRowBlockList& other, int otherRow) const
{
    const int block = blockOf(row);
    const int otherBlock = other.blockOf(otherRow);
    return m_blocks.at(block).sameRow(row - m_starts.at(block), other.m_blocks.at(otherBlock),
                                      otherRow - other.m_starts.at(otherBlock));
}
