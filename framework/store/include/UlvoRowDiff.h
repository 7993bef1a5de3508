#pragma once

#include <QMetaType>
#include <QVector>

class UlvoRowBlockList;

// How the rows of one result become those of a newer run of the same query:
// a walk over both lists, front to back, in runs of rows kept as they are,
// changed in place (the same item with other values), removed from the old
// rows or inserted from the new ones. Two rows are the same item when their
// id (column 0) and URL (column 2) agree; an item listed several times is
// matched by its occurrence. Items whose place among the others changed
// (a new title that sorts elsewhere) count as removed and inserted again.
// Made on a worker; a value, read on the GUI thread.
class UlvoRowDiff
{
public:
    enum Kind : char { Keep, Change, Remove, Insert };
    struct Run
    {
        Kind kind;
        int count;
    };

    static UlvoRowDiff between(const UlvoRowBlockList& before, const UlvoRowBlockList& after);

    const QVector<Run>& runs() const;
    // Nothing but kept rows.
    bool isEmpty() const;
    int count(Kind kind) const;

private:
    void add(Kind kind, int count);

    QVector<Run> m_runs;
};

Q_DECLARE_METATYPE(UlvoRowDiff)
