#include "UlvoLazyDialog.h"

UlvoLazyDialog::UlvoLazyDialog(QWidget* parent)
    : QDialog(parent)
    , m_formBuilt(false)
{
}

void UlvoLazyDialog::ensureForm()
{
    if (m_formBuilt)
        return;
    // Set first: buildForm may call members that ask for the form themselves.
    m_formBuilt = true;
    buildForm();
}

bool UlvoLazyDialog::isFormBuilt() const
{
    return m_formBuilt;
}

void UlvoLazyDialog::setVisible(bool visible)
{
    if (visible)
        ensureForm();
    QDialog::setVisible(visible);
}
