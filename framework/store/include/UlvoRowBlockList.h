#pragma once

#include "UlvoRowBlock.h"

#include <QVariant>
#include <QVector>

// The rows of a result as the blocks that brought them, read by row number.
// Appending a block copies no rows. One thread at a time: a copy (which
// shares the blocks, never changed once made) may go to another thread.
class UlvoRowBlockList
{
public:
    UlvoRowBlockList();

    int rowCount() const;
    void append(const UlvoRowBlock& block);
    void clear();
    QVariant value(int row, int column) const;
    // As UlvoRowBlock's, by row number across the blocks.
    quint64 itemKey(int row) const;
    bool sameRow(int row, const UlvoRowBlockList& other, int otherRow) const;

private:
    int blockOf(int row) const;

    QVector<UlvoRowBlock> m_blocks;
    QVector<int> m_starts;
    int m_rows;
    mutable int m_lastBlock;
};
