/*
 * Reads the texts and data of combo boxes and item views into string lists that a test can
 * compare; a null widget gives an empty list.
 */
#include "NamedWidgets.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QListView>

QStringList comboTexts(const QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; combo && i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

QStringList comboData(const QComboBox* combo, int role)
{
    QStringList data;
    for (int i = 0; combo && i < combo->count(); ++i)
        data << combo->itemData(i, role).toString();
    return data;
}

QStringList viewTexts(const QAbstractItemView* view)
{
    QStringList texts;
    const QAbstractItemModel* model = view ? view->model() : nullptr;
    if (!model)
        return texts;
    const auto* list = qobject_cast<const QListView*>(view);
    // A list view that shows model column 2 is read at column 2; other kinds of view are read at
    // column 0.
    const int column = list ? list->modelColumn() : 0;
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}
