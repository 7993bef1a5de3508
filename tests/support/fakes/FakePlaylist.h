#pragma once

#include "UlvoPlaylist.h"

#include <QStringList>
#include <QUrl>

class QStandardItemModel;

// A playlist over a QStandardItemModel laid out as the framework's result
// models are: column 0 an item number, 1 the title, 2 the URL, 3 the
// duration. Every operation is recorded in order as text ("sort(title,0)",
// "shuffle()", "removeItems(1,3)"). Removals and clear act on the model and
// emit contentsChanged. Each item keeps the uuid it was given when added.
//
// How its orders act depends on what it is for. Recorded (the controller
// tests, which look at what was asked): sort and shuffle only record, and
// shuffle/unshuffle set the shuffled flag. Played (the renderer tests, which
// play it while it changes): sort Z-A (or long to short) reverses the order
// in which the items were added and A-Z (short to long) restores it, with
// contentsChanged; shuffled, it plays its items in reverse, and shuffle and
// unshuffle emit playModeChanged.
class FakePlaylist : public UlvoPlaylist
{
    Q_OBJECT
public:
    enum class Orders { Recorded, Played };

    FakePlaylist(const QString& id, const QString& name, QObject* parent = nullptr);
    // A playlist with a new id.
    explicit FakePlaylist(Orders orders, const QString& name = QStringLiteral("test"),
                          QObject* parent = nullptr);
    ~FakePlaylist() override;

    QAbstractItemModel* model() const override;
    bool sort(const QString& key, int order) override;
    bool shuffle() override;
    bool unshuffle() override;
    bool isShuffled() const override;
    bool removeItem(int index) override;
    // Removes the rows from `from` to `to`, both included.
    bool removeItems(int from, int to) override;
    bool clear() override;
    int size() const override;
    bool setRepeat(int mode) override;
    int repeat() const override;
    UlvoMediaInfo mediaInfo(int index) const override;
    int playPosition(int index) const override;
    int indexAtPlayPosition(int position) const override;

    // Appends one item and emits contentsChanged(old size, 0, 1); returns its uuid.
    QString appendItem(const QString& title, const QUrl& uri = QUrl(), int duration = 0);
    // Inserts one item before `index` and emits contentsChanged(index, 0, 1);
    // returns its uuid.
    QString insertItem(int index, const QString& title, const QUrl& uri = QUrl());
    // Appends one item per title with one contentsChanged for all of them.
    void appendItems(const QStringList& titles);

    void setShuffled(bool shuffled);
    // Sets the mode without recording a call.
    void setRepeatMode(int mode);
    // What sort, shuffle, unshuffle and setRepeat return (true by default).
    void setResult(bool result);

    QStringList calls() const;
    void clearCalls();

private:
    void addRow(int index, const QString& title, const QUrl& uri, int duration);
    bool record(const QString& call);
    void reorder(bool reversed);

    Orders m_orders;
    QStandardItemModel* m_model;
    QStringList m_calls;
    bool m_shuffled;
    int m_repeat;
    bool m_result;
    int m_nextNumber;
};
