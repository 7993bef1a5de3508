/*
 * Shortens the text a view shows by changing the style option that QStyledItemDelegate uses for
 * both painting and size hints.
 */
#include "UlvoShortTextDelegate.h"

#include "UlvoDialogText.h"

UlvoShortTextDelegate::UlvoShortTextDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void UlvoShortTextDelegate::initStyleOption(QStyleOptionViewItem* option,
                                            const QModelIndex& index) const
{
    // The base call fills option->text from the model, so the cut has to follow it.
    QStyledItemDelegate::initStyleOption(option, index);
    option->text = UlvoDialogText::forDisplay(option->text);
}
