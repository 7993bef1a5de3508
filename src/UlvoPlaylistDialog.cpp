#include "UlvoPlaylistDialog.h"

#include <QDebug>

// The name field does not take the platform input context; only the search
// dialog's term field does.
UlvoPlaylistDialog::UlvoPlaylistDialog(UlvoInputContext* inputContext, QWidget* parent)
    : UlvoLazyDialog(parent)
{
    Q_UNUSED(inputContext)
    qDebug() << "UlvoPlaylistDialog::UlvoPlaylistDialog";
}

void UlvoPlaylistDialog::buildForm()
{
    setupUi(this);
    connect(m_okButton, SIGNAL(clicked()), this, SLOT(accept()));
    connect(m_cancelButton, SIGNAL(clicked()), this, SLOT(reject()));
}

void UlvoPlaylistDialog::setText(const QString& text)
{
    qDebug() << "UlvoPlaylistDialog::setText";
    ensureForm();
    m_nameEdit->setText(text);
    // Selected, so the first key typed replaces the proposed name.
    m_nameEdit->selectAll();
    m_nameEdit->setFocus(Qt::OtherFocusReason);
}

QString UlvoPlaylistDialog::text()
{
    qDebug() << "UlvoPlaylistDialog::text";
    ensureForm();
    return m_nameEdit->text();
}
