#include "UlvoHelpDialog.h"

#include "UlvoGuiSettings.h"

#include <QDebug>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Stands in the form's page where the users' guide address goes, so the
// address stays a setting and the page keeps its formatting around it.
const char* const kUsersGuidePlaceholder = "@USERS_GUIDE_URL@";

} // namespace

UlvoHelpDialog::UlvoHelpDialog(QWidget* parent)
    : UlvoLazyDialog(parent)
{
    qDebug() << "UlvoHelpDialog::UlvoHelpDialog";
}

UlvoHelpDialog::~UlvoHelpDialog()
{
    qDebug() << "UlvoHelpDialog::~UlvoHelpDialog";
}

void UlvoHelpDialog::buildForm()
{
    setupUi(this);
    insertUsersGuideAddress();
    connect(m_closeButton, SIGNAL(clicked()), this, SLOT(accept()));
}

void UlvoHelpDialog::insertUsersGuideAddress()
{
    QTextDocument* page = m_helpTextEdit->document();
    QTextCursor placeholder = page->find(QLatin1String(kUsersGuidePlaceholder));
    if (placeholder.isNull())
        return;
    // Inserted as text: the address comes from the user's settings.
    placeholder.insertText(UlvoGuiSettings::usersGuideUrl());
    page->setModified(false);
}
