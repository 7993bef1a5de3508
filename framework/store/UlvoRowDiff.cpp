#include "UlvoRowDiff.h"

#include "UlvoRowBlockList.h"

#include <QHash>

#include <algorithm>

namespace {

// A row's item key with its occurrence among equal keys folded in.
QVector<quint64> itemKeys(const UlvoRowBlockList& rows)
{
    QVector<quint64> keys(rows.rowCount());
    QHash<quint64, quint64> seen;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const quint64 key = rows.itemKey(row);
        quint64& occurrence = seen[key];
        keys[row] = key ^ (occurrence++ * 0x9E3779B97F4A7C15ull);
    }
    return keys;
}

// Marks the longest run of `positions` (-1 for none) that rises strictly:
// the matched rows that keep their order; the rest moved.
QVector<bool> inOrder(const QVector<int>& positions)
{
    QVector<int> tails;      // index into positions of the smallest tail per length
    QVector<int> previous(positions.size(), -1);
    for (int i = 0; i < positions.size(); ++i) {
        if (positions.at(i) < 0)
            continue;
        const auto at = std::lower_bound(tails.begin(), tails.end(), positions.at(i),
                                         [&](int index, int value) {
                                             return positions.at(index) < value;
                                         });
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
    const QVector<quint64> oldKeys = itemKeys(before);
    const QVector<quint64> newKeys = itemKeys(after);
    QHash<quint64, int> newPositions;
    newPositions.reserve(newKeys.size());
    for (int row = 0; row < newKeys.size(); ++row)
        newPositions.insert(newKeys.at(row), row);
    QVector<int> matches(oldKeys.size());
    for (int row = 0; row < oldKeys.size(); ++row)
        matches[row] = newPositions.value(oldKeys.at(row), -1);
    const QVector<bool> oldKept = inOrder(matches);
    QVector<bool> newKept(newKeys.size(), false);
    for (int row = 0; row < oldKeys.size(); ++row) {
        if (oldKept.at(row))
            newKept[matches.at(row)] = true;
    }

    UlvoRowDiff diff;
    int i = 0;
    int j = 0;
    while (i < oldKeys.size() || j < newKeys.size()) {
        if (i < oldKeys.size() && !oldKept.at(i)) {
            diff.add(Remove, 1);
            ++i;
        } else if (j < newKeys.size() && !newKept.at(j)) {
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
