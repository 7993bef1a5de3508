#include "UlvoRowDiff.h"

#include "UlvoRowBlockList.h"

#include <algorithm>
#include <vector>

namespace {

struct KeyedRow
{
    quint64 key;
    int row;
};

bool byKeyThenRow(const KeyedRow& a, const KeyedRow& b)
{
    return a.key < b.key || (a.key == b.key && a.row < b.row);
}

// The rows' item keys, sorted by key and then by row.
std::vector<KeyedRow> sortedKeys(const UlvoRowBlockList& rows)
{
    std::vector<KeyedRow> keyed(size_t(rows.rowCount()));
    for (int row = 0; row < rows.rowCount(); ++row)
        keyed[size_t(row)] = { rows.itemKey(row), row };
    std::sort(keyed.begin(), keyed.end(), byKeyThenRow);
    return keyed;
}

// For each old row, the new row of the same item (-1 for none). Sorting both
// and merging them matches a hundred thousand rows several times faster than
// hashing them; an item listed more than once pairs its occurrences in
// order, the first with the first.
QVector<int> matchRows(const UlvoRowBlockList& before, const UlvoRowBlockList& after)
{
    const std::vector<KeyedRow> oldKeys = sortedKeys(before);
    const std::vector<KeyedRow> newKeys = sortedKeys(after);
    QVector<int> matches(before.rowCount(), -1);
    size_t j = 0;
    for (const KeyedRow& old : oldKeys) {
        while (j < newKeys.size() && newKeys[j].key < old.key)
            ++j;
        if (j == newKeys.size())
            break;
        if (newKeys[j].key == old.key)
            matches[old.row] = newKeys[j++].row;
    }
    return matches;
}

// Marks the longest run of `positions` (-1 for none) that rises strictly:
// the matched rows that keep their order; the rest moved.
QVector<bool> inOrder(const QVector<int>& positions)
{
    QVector<int> tails; // index into positions of the smallest tail per length
    QVector<int> previous(positions.size(), -1);
    for (int i = 0; i < positions.size(); ++i) {
        if (positions.at(i) < 0)
            continue;
        const auto at = std::lower_bound(
            tails.begin(), tails.end(), positions.at(i),
            [&](int index, int value) { return positions.at(index) < value; });
        if (at != tails.begin())
            previous[i] = *(at - 1);
        if (at == tails.end())
            tails.append(i);
        else
            *at = i;
    }
    QVector<bool> kept(positions.size(), false);
    for (int i = tails.isEmpty() ? -1 : tails.last(); i >= 0; i = previous.at(i))
        kept[i] = true;
    return kept;
}

} // namespace

UlvoRowDiff UlvoRowDiff::between(const UlvoRowBlockList& before, const UlvoRowBlockList& after)
{
    const int oldRows = before.rowCount();
    const int newRows = after.rowCount();
    const QVector<int> matches = matchRows(before, after);
    const QVector<bool> oldKept = inOrder(matches);
    QVector<bool> newKept(newRows, false);
    for (int row = 0; row < oldRows; ++row) {
        if (oldKept.at(row))
            newKept[matches.at(row)] = true;
    }

    UlvoRowDiff diff;
    int i = 0;
    int j = 0;
    while (i < oldRows || j < newRows) {
        if (i < oldRows && !oldKept.at(i)) {
            diff.add(Remove, 1);
            ++i;
        } else if (j < newRows && !newKept.at(j)) {
            diff.add(Insert, 1);
            ++j;
        } else {
            // Both kept: the same item, by the order the kept ones share.
            diff.add(before.sameRow(i, after, j) ? Keep : Change, 1);
            ++i;
            ++j;
        }
    }
    return diff;
}

void UlvoRowDiff::add(Kind kind, int count)
{
    if (!m_runs.isEmpty() && m_runs.last().kind == kind)
        m_runs.last().count += count;
    else
        m_runs.append({ kind, count });
}

const QVector<UlvoRowDiff::Run>& UlvoRowDiff::runs() const
{
    return m_runs;
}

bool UlvoRowDiff::isEmpty() const
{
    return std::all_of(m_runs.cbegin(), m_runs.cend(),
                       [](const Run& run) { return run.kind == Keep; });
}

int UlvoRowDiff::count(Kind kind) const
{
    int total = 0;
    for (const Run& run : m_runs) {
        if (run.kind == kind)
            total += run.count;
    }
    return total;
}
