/*
 * Presets and reads back the search form's two fields, calling ensureForm before each access
 * because the widgets exist only once buildForm has run.
 */
#include "UlvoSearchDialog.h"

#include "UlvoInputContext.h"

#include <QDebug>

namespace {

const char* const DefaultSearchTerm = "Nightwish";
// Zero-based position in m_searchChoiseCombo, so reordering the form's entries means changing this
// value too.
const int FilenameItem = 2;

} // namespace

UlvoSearchDialog::UlvoSearchDialog(UlvoInputContext* inputContext, QWidget* parent)
    : UlvoLazyDialog(parent)
    , m_inputContext(inputContext)
{
    qDebug() << "UlvoSearchDialog::UlvoSearchDialog";
}

void UlvoSearchDialog::buildForm()
{
    setupUi(this);
    connect(m_executeButton, SIGNAL(clicked()), this, SLOT(accept()));
    connect(m_cancelButton, SIGNAL(clicked()), this, SLOT(reject()));
}

UlvoSearchDialog::~UlvoSearchDialog()
{
    qDebug() << "UlvoSearchDialog::~UlvoSearchDialog";
}

// Resets the form to a preset rather than emptying it: the term becomes DefaultSearchTerm and the
// choice the combo's third entry.
void UlvoSearchDialog::clear()
{
    qDebug() << "UlvoSearchDialog::clear";
    ensureForm();
    m_searchTermEdit->setText(QString::fromLatin1(DefaultSearchTerm));
    m_searchChoiseCombo->setCurrentIndex(FilenameItem);
}

QString UlvoSearchDialog::searchTerm()
{
    qDebug() << "UlvoSearchDialog::searchTerm";
    ensureForm();
    return m_searchTermEdit->text();
}

int UlvoSearchDialog::searchItem()
{
    qDebug() << "UlvoSearchDialog::searchItem";
    ensureForm();
    return m_searchChoiseCombo->currentIndex();
}

// Null once the context has been destroyed, since the member is a QPointer.
UlvoInputContext* UlvoSearchDialog::inputContext() const
{
    return m_inputContext;
}
