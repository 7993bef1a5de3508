/*
 * Lets the user pick a source by name and collects its properties as text. A change in the combo
 * box clears the field and emits getProperties with the name; the answers come back through
 * showProperty, each adding a paragraph. The sign-in and sign-out buttons are passed on as
 * signals.
 */
#include "UlvoSourcePropertiesDialog.h"

#include "UlvoDialogText.h"
#include "UlvoSource.h"

#include <QDebug>

UlvoSourcePropertiesDialog::UlvoSourcePropertiesDialog(QWidget* parent)
    : UlvoLazyDialog(parent)
{
    qDebug() << "UlvoSourcePropertiesDialog::UlvoSourcePropertiesDialog";
}

void UlvoSourcePropertiesDialog::buildForm()
{
    setupUi(this);
    connect(m_doneButton, SIGNAL(clicked()), this, SLOT(accept()));
    connect(m_signInButton, SIGNAL(clicked()), this, SIGNAL(signIn()));
    connect(m_signOutButton, SIGNAL(clicked()), this, SIGNAL(signOut()));
    // The field is emptied before the new source's properties are asked for.
    connect(m_sourceCombo,
            SIGNAL(currentIndexChanged(const QString&)), m_propertiesField, SLOT(clear()));
    // Qt runs the slots of a signal in the order they were connected, so a receiver that answers
    // at once writes to a field already cleared.
    connect(m_sourceCombo,
            SIGNAL(currentIndexChanged(const QString&)), this,
                   SIGNAL(getProperties(const QString&)));
}

UlvoSourcePropertiesDialog::~UlvoSourcePropertiesDialog()
{
    qDebug() << "UlvoSourcePropertiesDialog::~UlvoSourcePropertiesDialog";
}

void UlvoSourcePropertiesDialog::setSources(const QList<UlvoSource*>& sources)
{
    qDebug() << "UlvoSourcePropertiesDialog::setSources";
    ensureForm();
    // Refilling emits getProperties too: with an empty name if clear() drops a current entry, then
    // with the first name added, which becomes current by itself.
    m_sourceCombo->clear();
    for (UlvoSource* source : sources)
        m_sourceCombo->addItem(source->name());
}

void UlvoSourcePropertiesDialog::showProperty(const QString& key, const QString& value)
{
    ensureForm();
    // The two-argument arg() fills both places in one pass, so a "%2" inside the key stays as it
    // is.
    UlvoDialogText::appendPlainParagraph(m_propertiesField,
                                         QStringLiteral("%1: %2").arg(key, value));
}
