/*
 * Holds a table of typed rows in two flat buffers: one 64-bit cell per value, row after row, and
 * the bytes of all texts end to end. The column kinds given at construction fix the row width and
 * tell how a cell is to be read. Values are appended left to right, and a cell's kind follows from
 * its position, so the append calls must keep to the column order.
 */
#include "UlvoRowBlock.h"

#include <QDateTime>
#include <QHashFunctions>

#include <limits>

namespace {

// A text cell packs its offset into the block's buffer (upper 40 bits) and its
// length (lower 24 bits); a cell of -1 is a missing value of any kind.
constexpr qint64 NullCell = -1;
constexpr int LengthBits = 24;
constexpr qint64 MaxLength = (qint64(1) << LengthBits) - 1;
// Columns other than Text mark a missing value with the lowest qint64, so that -1 stays an
// ordinary number there.
constexpr qint64 NullInteger = std::numeric_limits<qint64>::min();

} // namespace

UlvoRowBlock::UlvoRowBlock() = default;

UlvoRowBlock::UlvoRowBlock(const QVector<Kind>& kinds)
    : m_kinds(kinds)
{
}

int UlvoRowBlock::rowCount() const
{
    // A row still being filled does not count: 7 cells in 3 columns make 2 rows. Without columns
    // the division would be by zero.
    return m_kinds.isEmpty() ? 0 : m_cells.size() / m_kinds.size();
}

int UlvoRowBlock::columnCount() const
{
    return m_kinds.size();
}

QVector<UlvoRowBlock::Kind> UlvoRowBlock::kinds() const
{
    return m_kinds;
}

bool UlvoRowBlock::isNull(int row, int column) const
{
    const qint64 cell = m_cells.at(row * m_kinds.size() + column);
    return m_kinds.at(column) == Text ? cell == NullCell : cell == NullInteger;
}

// Mixes columns 0 and 2, or column 0 alone in narrower blocks, into the key by which UlvoRowDiff
// pairs old and new rows. A null text hashes like an empty one; sameRow() tells them apart.
quint64 UlvoRowBlock::itemKey(int row) const
{
    quint64 key = 0;
    for (const int column : { 0, 2 }) {
        if (column >= m_kinds.size())
            break;
        quint64 part = quint64(m_cells.at(row * m_kinds.size() + column));
        if (m_kinds.at(column) == Text) {
            const std::string_view text = rawText(row, column);
            part = qHashBits(text.data(), text.size(), 0x27D4EB2Fu);
        }
        key = (key ^ part) * 0xC2B2AE3D27D4EB4Full;
    }
    return key;
}

bool UlvoRowBlock::sameRow(int row, const UlvoRowBlock& other, int otherRow) const
{
    const int columns = m_kinds.size();
    if (other.m_kinds != m_kinds)
        return false;
    for (int column = 0; column < columns; ++column) {
        const qint64 mine = m_cells.at(row * columns + column);
        const qint64 theirs = other.m_cells.at(otherRow * columns + column);
        if (m_kinds.at(column) != Text) {
            // Texts are compared by their bytes, not by their cells, since the same text may lie
            // at another offset in the other block's buffer.
            if (mine != theirs)
                return false;
        } else if ((mine == NullCell) != (theirs == NullCell)
                   || rawText(row, column) != other.rawText(otherRow, column)) {
            return false;
        }
    }
    return true;
}

std::string_view UlvoRowBlock::rawText(int row, int column) const
{
    const qint64 cell = m_cells.at(row * m_kinds.size() + column);
    if (cell == NullCell)
        return std::string_view();
    // The view points into m_text, so it must not be kept past an append to this block.
    return std::string_view(m_text.constData() + int(cell >> LengthBits), size_t(cell & MaxLength));
}

QString UlvoRowBlock::text(int row, int column) const
{
    if (m_kinds.at(column) != Text)
        return isNull(row, column) ? QString() : QString::number(integer(row, column));
    const qint64 cell = m_cells.at(row * m_kinds.size() + column);
    if (cell == NullCell)
        return QString();
    const int offset = int(cell >> LengthBits);
    const int length = int(cell & MaxLength);
    return QString::fromUtf8(m_text.constData() + offset, length);
}

qint64 UlvoRowBlock::integer(int row, int column) const
{
    // text() and integer() call each other for the opposite kind only, so this cannot loop. A text
    // that is no number gives 0.
    if (m_kinds.at(column) == Text)
        return text(row, column).toLongLong();
    const qint64 cell = m_cells.at(row * m_kinds.size() + column);
    return cell == NullInteger ? 0 : cell;
}

QVariant UlvoRowBlock::value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return QVariant();
    if (isNull(row, column))
        return QVariant();
    switch (m_kinds.at(column)) {
    case Text:
        return text(row, column);
    case Time:
        return QDateTime::fromSecsSinceEpoch(integer(row, column)).toString(Qt::ISODate);
    case Integer:
        break;
    }
    return QVariant(qlonglong(integer(row, column)));
}

void UlvoRowBlock::reserve(int rows, int textBytes)
{
    m_cells.reserve(rows * m_kinds.size());
    m_text.reserve(textBytes);
}

void UlvoRowBlock::appendInteger(qint64 value)
{
    m_cells.append(value);
}

void UlvoRowBlock::appendText(const char* utf8, int length)
{
    const qint64 clipped = qMin<qint64>(length, MaxLength);
    // The offset is the buffer's size before the append below. A 3-byte text at offset 5 packs to
    // 5 * 16777216 + 3 = 83886083.
    const qint64 cell = (qint64(m_text.size()) << LengthBits) | clipped;
    m_text.append(utf8, int(clipped));
    m_cells.append(cell);
}

void UlvoRowBlock::appendNull()
{
    // The cell count gives the column to fill next: with 3 columns and 7 cells it is column 1. The
    // block needs at least one column.
    const int column = m_cells.size() % m_kinds.size();
    m_cells.append(m_kinds.at(column) == Text ? NullCell : NullInteger);
}

void UlvoRowBlock::squeeze()
{
    m_cells.squeeze();
    m_text.squeeze();
}
