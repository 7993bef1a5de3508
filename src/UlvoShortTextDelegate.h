#pragma once

#include <QStyledItemDelegate>

// Paints and measures an item by its display text cut to a bounded length,
// so a view holding a megabyte-long entry still repaints at once. The item's
// data is left whole.
class UlvoShortTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit UlvoShortTextDelegate(QObject* parent = nullptr);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
