#pragma once

#include "UlvoPlaylist.h"

#include <QUrl>

class QStandardItemModel;

// A playlist over a QStandardItemModel (0 number, 1 title, 2 URL, 3
// duration) whose edits really reorder it, for playing while it changes.
// Every edit emits contentsChanged at once; each item keeps its uuid. Its
// orders are deterministic: sort Z-A (or long to short) reverses the order of
// insertion and A-Z (short to long) restores it; shuffled, it plays its items
// in reverse.
class UlvoTestPlaylist : public UlvoPlaylist
{
    Q_OBJECT
public:
    explicit UlvoTestPlaylist(const QString& name = QStringLiteral("test"),
                              QObject* parent = nullptr);

    QAbstractItemModel* model() const override;
    bool sort(const QString& key, int order) override;
    bool shuffle() override;
    bool unshuffle() override;
    bool isShuffled() const override;
    bool removeItem(int index) override;
    bool removeItems(int from, int to) override;
    bool clear() override;
    int size() const override;
    bool setRepeat(int mode) override;
    int repeat() const override;
    UlvoMediaInfo mediaInfo(int index) const override;
    int playPosition(int index) const override;
    int indexAtPlayPosition(int position) const override;

    QString append(const QUrl& uri, const QString& title = QString());
    QString insert(int index, const QUrl& uri, const QString& title = QString());

private:
    void reorder(bool reversed);

    QStandardItemModel* m_model;
    int m_repeat;
    bool m_shuffled;
    int m_nextNumber;
};
