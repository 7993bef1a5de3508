/*
 * Wires the log's two buttons and turns a reported error into a paragraph of the log; addError
 * calls ensureForm first, because the field exists only once buildForm has run.
 */
#include "UlvoRendererErrorLogDialog.h"

#include "UlvoDialogText.h"

UlvoRendererErrorLogDialog::UlvoRendererErrorLogDialog(QWidget* parent)
    : UlvoLazyDialog(parent)
{
}

void UlvoRendererErrorLogDialog::buildForm()
{
    setupUi(this);
    connect(m_okButton, SIGNAL(clicked()), this, SLOT(accept()));
    connect(m_clearButton, SIGNAL(clicked()), m_errorLogField, SLOT(clear()));
}

void UlvoRendererErrorLogDialog::addError(int code, const QString& text)
{
    ensureForm();
    // Both values go into one arg() call, which replaces the markers in a single pass, so a "%1"
    // inside the error text is left as it is.
    UlvoDialogText::appendPlainParagraph(
        m_errorLogField, QStringLiteral("Code %1, %2").arg(QString::number(code), text));
}
