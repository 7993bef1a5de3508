#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The metadata lines of the item on display, one per key in the order the
// keys first came. A renderer reports an item's metadata again whenever it
// loads the item again (a play after a stop, a Pause At from stopped); the
// field shows each key once, with its latest value.
class UlvoItemMetadata
{
public:
    enum Change {
        Unchanged, // the key already shows this value
        Added, // a new key: one more line at the end
        Changed // a key shown with another value: the lines are redrawn
    };

    Change record(const QString& key, const QString& value);
    void clear();
    QList<QPair<QString, QString>> lines() const;

private:
    QList<QPair<QString, QString>> m_lines;
};
