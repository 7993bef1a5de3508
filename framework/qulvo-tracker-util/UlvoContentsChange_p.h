#pragma once

// Several edits of a list folded into one: from `from` on, `removed` old items
// were replaced by `added` new ones. Items before `from`, and those after the
// changed stretch, are the same before and after every edit folded in.
class UlvoContentsChange
{
public:
    UlvoContentsChange();

    bool isEmpty() const;
    void clear();
    // An edit of the list as the earlier edits left it.
    void add(int from, int removed, int added);

    int from() const;
    int removed() const;
    int added() const;

private:
    bool m_empty;
    int m_from;
    int m_removed;
    int m_added;
};
