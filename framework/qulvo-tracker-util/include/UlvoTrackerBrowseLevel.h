#pragma once

#include "UlvoBrowseLevel.h"
#include "UlvoBrowseModel.h"

#include <QString>
#include <QVector>

class UlvoTrackerModel;

// A browse level over a tracker query: the fixed rows given first (the ".."
// container at least), then the query's rows as items, containers or
// playable, their ids "PREFIX:ID" (a row without an index id, as a
// playlist's stream, "uri:URL"). All rows come without asking: the first
// block at once, the rest streamed behind it. The level owns the query's
// model. Its code lives in this library, not in the plug-in that makes it:
// a level may outlive the plug-in's unloading.
class UlvoTrackerBrowseLevel : public UlvoBrowseModel
{
    Q_OBJECT
public:
    UlvoTrackerBrowseLevel(const QVector<UlvoBrowseLevel::Item>& head, UlvoTrackerModel* rows,
                           const QString& idPrefix, bool containers, QObject* parent = nullptr);
    ~UlvoTrackerBrowseLevel() override;

    QString itemId(int row) const override;
    bool isContainer(int row) const override;
    bool isCompleted() const override;
    void cancel() override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private slots:
    void rowsComing(const QModelIndex& parent, int first, int last);
    void rowsCame();
    void rowsCompleted();

private:
    QVector<UlvoBrowseLevel::Item> m_head;
    UlvoTrackerModel* m_rows;
    QString m_idPrefix;
    bool m_containers;
    bool m_completed;
};
