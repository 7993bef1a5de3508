#pragma once

#include "ui_QueryPropertiesDialog.h"

#include <QDialog>

// Lets the tester set the first and the streaming block size of tracker
// queries. It is not told the sizes in force; it shows what was last entered.
class UlvoQueryPropertiesDialog : public QDialog, private Ui::QueryPropertiesDialog
{
    Q_OBJECT
public:
    explicit UlvoQueryPropertiesDialog(QWidget* parent);

signals:
    void queryPropertiesChanged(int firstBlockSize, int streamBlockSize);

public slots:
    void accept() override;
};
