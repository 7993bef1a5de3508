#pragma once

#include "UlvoRowBlock.h"

#include <QVariant>
#include <QVector>

// The rows of a result as the blocks that brought them, read by row number.
// Appending a block copies no rows. GUI thread (one reader), no locking.
class UlvoRowBlockList
{
public:
    UlvoRowBlockList();

    int rowCount() const;
    void append(const UlvoRowBlock& block);
    void clear();
    QVariant value(int row, int column) const;

private:
    int blockOf(int row) const;

    QVector<UlvoRowBlock> m_blocks;
    QVector<int> m_starts;
    int m_rows;
    mutable int m_lastBlock;
};
