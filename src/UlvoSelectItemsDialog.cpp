/*
 * Moves list entries between an available and a selected list until the user confirms. A click
 * makes an entry current, and the load and unload buttons move the current entry across through
 * moveCurrentItem. setSelectedItems has to run before setAvailableItems, because only the latter
 * removes duplicates, and it does so against what the right list holds at that moment. The setters
 * and selectedItems call ensureForm first, since the lists exist only after buildForm.
 */
#include "UlvoSelectItemsDialog.h"

#include <QDebug>
#include <QListWidget>
#include <QListWidgetItem>

UlvoSelectItemsDialog::UlvoSelectItemsDialog(const QString& title, QWidget* parent)
    : UlvoLazyDialog(parent)
    , m_title(title)
{
    qDebug() << "UlvoSelectItemsDialog::UlvoSelectItemsDialog";
    // Gives the window its title before the form is built; buildForm sets it again.
    setWindowTitle(title);
}

void UlvoSelectItemsDialog::buildForm()
{
    setupUi(this);
    // The form brings a title of its own.
    setWindowTitle(m_title);
    connect(m_availableItemsList,
            SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(selectItem(QListWidgetItem*)));
    connect(m_selectedItemsList,
            SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(deSelectItem(QListWidgetItem*)));
    connect(m_loadButton, SIGNAL(clicked()), this, SLOT(loadItem()));
    connect(m_unloadButton, SIGNAL(clicked()), this, SLOT(unloadItem()));
    connect(m_doneButton, SIGNAL(clicked()), this, SLOT(accept()));
}

UlvoSelectItemsDialog::~UlvoSelectItemsDialog()
{
    qDebug() << "UlvoSelectItemsDialog::~UlvoSelectItemsDialog";
}

void UlvoSelectItemsDialog::setAvailableItems(QList<QListWidgetItem*> items, bool shortenNames)
{
    ensureForm();
    fillList(m_availableItemsList, items, shortenNames);
    dropAvailableDuplicates();
}

void UlvoSelectItemsDialog::setSelectedItems(QList<QListWidgetItem*> items, bool shortenNames)
{
    qDebug() << "UlvoSelectItemsDialog::setSelectedItems";
    ensureForm();
    fillList(m_selectedItemsList, items, shortenNames);
}

// The pointers are the list's own items in row order, not copies; the next setSelectedItems
// deletes those still in the list.
QList<QListWidgetItem*> UlvoSelectItemsDialog::selectedItems()
{
    qDebug() << "UlvoSelectItemsDialog::selectedItems";
    ensureForm();
    QList<QListWidgetItem*> items;
    for (int row = 0; row < m_selectedItemsList->count(); ++row)
        items.append(m_selectedItemsList->item(row));
    return items;
}

// Keeps what lies between the last slash and the first dot after it: "/opt/plugins/libfoo.so.1"
// gives "libfoo", and a name that starts with a dot gives an empty string.
QString UlvoSelectItemsDialog::getItemNameFromFilename(const QString& filename)
{
    qDebug() << "UlvoSelectItemsDialog::getItemNameFromFilename";
    const QString lastPart = filename.split(QLatin1Char('/')).last();
    return lastPart.split(QLatin1Char('.')).first();
}

void UlvoSelectItemsDialog::selectItem(QListWidgetItem* item)
{
    qDebug() << "UlvoSelectItemsDialog::selectItem";
    m_availableItemsList->setCurrentItem(item);
}

void UlvoSelectItemsDialog::deSelectItem(QListWidgetItem* item)
{
    qDebug() << "UlvoSelectItemsDialog::deSelectItem";
    m_selectedItemsList->setCurrentItem(item);
}

void UlvoSelectItemsDialog::loadItem()
{
    qDebug() << "UlvoSelectItemsDialog::loadItem";
    moveCurrentItem(m_availableItemsList, m_selectedItemsList);
}

void UlvoSelectItemsDialog::unloadItem()
{
    qDebug() << "UlvoSelectItemsDialog::unloadItems";
    moveCurrentItem(m_selectedItemsList, m_availableItemsList);
}

void UlvoSelectItemsDialog::fillList(QListWidget* list, const QList<QListWidgetItem*>& items,
                                     bool shortenNames)
{
    // clear() deletes the items the list holds, so the items passed in must not still be in it.
    list->clear();
    for (QListWidgetItem* item : items) {
        // Only the text is shortened; dropAvailableDuplicates compares the full string in
        // Qt::UserRole.
        if (shortenNames)
            item->setText(getItemNameFromFilename(item->text()));
        list->addItem(item);
    }
}

// The left list offers nothing whose full string the right list holds; items
// that only share a short name stay apart.
void UlvoSelectItemsDialog::dropAvailableDuplicates()
{
    for (int i = 0; i < m_selectedItemsList->count(); ++i) {
        const QListWidgetItem* selected = m_selectedItemsList->item(i);
        // The text search only narrows the candidates; the UserRole comparison below decides. With
        // "foo" selected, "foobar" is found as well but stays if its full string differs.
        const QList<QListWidgetItem*> found = m_availableItemsList->findItems(selected->text(),
                                                                              Qt::MatchContains);
        for (QListWidgetItem* candidate : found) {
            // takeItem releases the item from the list without freeing it, hence the delete. The
            // loop runs over a separate list, so removing rows does not disturb it.
            if (candidate->data(Qt::UserRole) == selected->data(Qt::UserRole))
                delete m_availableItemsList->takeItem(m_availableItemsList->row(candidate));
        }
    }
}

void UlvoSelectItemsDialog::moveCurrentItem(QListWidget* from, QListWidget* to)
{
    QListWidgetItem* item = from->currentItem();
    // No current item, as in an empty list, leaves both lists unchanged.
    if (!item)
        return;
    // takeItem has to come first, as an item can be in one list only; addItem then hands its
    // ownership to the target list, at the end.
    to->addItem(from->takeItem(from->row(item)));
}
