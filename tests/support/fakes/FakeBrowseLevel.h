#pragma once

#include "UlvoBrowseLevel.h"
#include "UlvoBrowseModel.h"

#include <QVector>

// A browse level for controller tests whose rows are there at once and that
// completes or fails only when told (or never), and records a cancel.
class FakeBrowseLevel : public UlvoBrowseModel
{
    Q_OBJECT
public:
    explicit FakeBrowseLevel(const QVector<UlvoBrowseLevel::Item>& items,
                             QObject* parent = nullptr);
    ~FakeBrowseLevel() override;

    void finish();
    void fail(const QString& message);
    bool wasCancelled() const;

    QString itemId(int row) const override;
    bool isContainer(int row) const override;
    bool isCompleted() const override;
    void cancel() override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    QVector<UlvoBrowseLevel::Item> m_items;
    bool m_completed;
    bool m_cancelled;
};
