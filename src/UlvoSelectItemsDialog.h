#pragma once

#include "ui_LoadPluginsDialog.h"

#include "UlvoLazyDialog.h"
#include <QList>

class QListWidgetItem;

// A two-list chooser: available items on the left, chosen ones on the right.
// Items handed in belong to the list they are put into; moving one keeps the
// same object, and its Qt::UserRole data keeps the full string while the
// text may show a short name.
class UlvoSelectItemsDialog : public UlvoLazyDialog, public Ui::LoadPluginsDialog
{
    Q_OBJECT
public:
    UlvoSelectItemsDialog(const QString& title, QWidget* parent);
    ~UlvoSelectItemsDialog() override;

    virtual void setAvailableItems(QList<QListWidgetItem*> items, bool shortenNames);
    virtual void setSelectedItems(QList<QListWidgetItem*> items, bool shortenNames);
    virtual QList<QListWidgetItem*> selectedItems();

    QString getItemNameFromFilename(const QString& filename);

private slots:
    void selectItem(QListWidgetItem* item);
    void deSelectItem(QListWidgetItem* item);
    void loadItem();
    void unloadItem();

private:
    void fillList(QListWidget* list, const QList<QListWidgetItem*>& items, bool shortenNames);
    void dropAvailableDuplicates();
    static void moveCurrentItem(QListWidget* from, QListWidget* to);

    const QString m_title;

protected:
    void buildForm() override;
};
