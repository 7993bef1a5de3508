#pragma once

#include "ulvo_store_export.h"

#include <QByteArray>
#include <QMetaType>
#include <QVariant>
#include <QVector>

#include <string_view>

// A block of result rows in compact form: one 64-bit cell per value and one
// UTF-8 buffer for all texts of the block, so a large result costs little more
// than its text. Implicitly shared: handing a block across threads in a queued
// signal copies no rows. Built on a worker, read on the GUI thread.
class ULVO_STORE_EXPORT UlvoRowBlock
{
public:
    enum Kind : char {
        Integer, // shown as a number
        Text, // UTF-8 text
        Time // seconds since the epoch, shown as local ISO date and time
    };

    UlvoRowBlock();
    explicit UlvoRowBlock(const QVector<Kind>& kinds);

    int rowCount() const;
    int columnCount() const;
    QVector<Kind> kinds() const;

    // Display value of a cell: a qlonglong, a QString, a date-time text, or an
    // invalid QVariant for a missing value.
    QVariant value(int row, int column) const;
    QString text(int row, int column) const;
    qint64 integer(int row, int column) const;
    bool isNull(int row, int column) const;
    // What names the row's item: a hash of its id (column 0) and its URL
    // (column 2), where the block has them.
    quint64 itemKey(int row) const;
    // Every value of the row equals the one of `otherRow` in `other`.
    bool sameRow(int row, const UlvoRowBlock& other, int otherRow) const;

    // Building (worker side): one row at a time, values in column order.
    void reserve(int rows, int textBytes);
    void appendInteger(qint64 value);
    void appendText(const char* utf8, int length);
    void appendNull();
    void squeeze();

private:
    // The UTF-8 bytes of a text cell, not copied (nor allocated for: a diff
    // looks at every row); empty for a missing one.
    std::string_view rawText(int row, int column) const;

    QVector<Kind> m_kinds;
    QVector<qint64> m_cells;
    QByteArray m_text;
};

Q_DECLARE_METATYPE(UlvoRowBlock)
