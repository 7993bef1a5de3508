/*
 * Connects the button box to the dialog's slots and, on acceptance, reads both spin boxes, hides
 * the dialog and sends the two sizes in one signal; cancelling sends nothing and leaves the edited
 * numbers in the boxes.
 */
#include "UlvoQueryPropertiesDialog.h"

#include <QDebug>

UlvoQueryPropertiesDialog::UlvoQueryPropertiesDialog(QWidget* parent)
    : QDialog(parent)
{
    qDebug() << "UlvoQueryPropertiesDialog::UlvoQueryPropertiesDialog(QWidget*)";
    setupUi(this);
    connect(m_buttonBox, SIGNAL(accepted()), this, SLOT(accept()));
    connect(m_buttonBox, SIGNAL(rejected()), this, SLOT(reject()));
}

void UlvoQueryPropertiesDialog::accept()
{
    const int firstBlockSize = m_firstBlockSizeSpinBox->value();
    const int streamBlockSize = m_streamBlockSizeSpinBox->value();
    qDebug() << "virtual void UlvoQueryPropertiesDialog::accept()" << firstBlockSize
             << streamBlockSize;
    // Hidden rather than accepted: the dialog runs without exec, so no result is set.
    hide();
    emit queryPropertiesChanged(firstBlockSize, streamBlockSize);
}
