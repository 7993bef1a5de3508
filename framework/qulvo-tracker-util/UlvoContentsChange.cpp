#include "UlvoContentsChange_p.h"

#include <algorithm>

UlvoContentsChange::UlvoContentsChange()
    : m_empty(true)
    , m_from(0)
    , m_removed(0)
    , m_added(0)
{
}

bool UlvoContentsChange::isEmpty() const
{
    return m_empty;
}

void UlvoContentsChange::clear()
{
    *this = UlvoContentsChange();
}

void UlvoContentsChange::add(int from, int removed, int added)
{
    if (m_empty) {
        m_empty = false;
        m_from = from;
        m_removed = removed;
        m_added = added;
        return;
    }
    // The stretch both edits touch, in the coordinates of the list between
    // them; past its end the first edit shifted positions by added-removed
    // and the second by its own added-removed.
    const int start = std::min(m_from, from);
    const int end = std::max(m_from + m_added, from + removed);
    const int oldEnd = end - m_added + m_removed;
    const int newEnd = end - removed + added;
    m_from = start;
    m_removed = oldEnd - start;
    m_added = newEnd - start;
}

int UlvoContentsChange::from() const
{
    return m_from;
}

int UlvoContentsChange::removed() const
{
    return m_removed;
}

int UlvoContentsChange::added() const
{
    return m_added;
}
