/*
 * Shows sources as a grid of check boxes and hands the ticks back as a list of bools in the order
 * of the sources. Each setSources call replaces the boxes, and selectedSources reads them by
 * position, so a caller must match the result against the list it passed in last. The layout stays
 * null until buildForm has run, which is why setSources calls ensureForm before anything else.
 */
#include "UlvoSourceDialog.h"

#include "UlvoDialogText.h"
#include "UlvoSource.h"

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>

namespace {

const int BoxesPerRow = 2;
const int BoxSpacing = 20;

} // namespace

UlvoSourceDialog::UlvoSourceDialog(QWidget* parent)
    : UlvoLazyDialog(parent)
    , m_sourceLayout(nullptr)
{
    qDebug() << "UlvoSourceDialog::UlvoSourceDialog";
}

void UlvoSourceDialog::buildForm()
{
    setupUi(this);
    connect(m_doneButton, SIGNAL(clicked()), this, SLOT(accept()));
    connect(m_cancelButton, SIGNAL(clicked()), this, SLOT(reject()));
    m_sourceLayout = new QGridLayout;
    m_sourceLayout->setHorizontalSpacing(BoxSpacing);
    m_sourceLayout->setVerticalSpacing(BoxSpacing);
}

// The null test has to come first: a form that was never built has no layout, and m_groupBox is
// set only by setupUi.
UlvoSourceDialog::~UlvoSourceDialog()
{
    qDebug() << "UlvoSourceDialog::~UlvoSourceDialog";
    // Once installed the group box owns the layout; before that nobody does.
    if (m_sourceLayout && m_groupBox->layout() != m_sourceLayout)
        delete m_sourceLayout;
}

void UlvoSourceDialog::setSources(const QList<UlvoSource*>& sources, const QList<bool>& selection)
{
    qDebug() << "UlvoSourceDialog::setSources";
    ensureForm();
    // The old boxes go first, so that the indexes in m_checkBoxes match those of the new sources.
    removeCheckBoxes();
    for (int i = 0; i < sources.size(); ++i) {
        auto* box = new QCheckBox(UlvoDialogText::withoutMnemonic(sources.at(i)->name()), this);
        m_checkBoxes.append(box);
        // Filled row by row: the source at index 3 goes to row 1, column 1.
        m_sourceLayout->addWidget(box, i / BoxesPerRow, i % BoxesPerRow);
        // A selection shorter than the source list leaves the remaining boxes unticked.
        box->setChecked(selection.value(i, false));
    }
    if (m_groupBox->layout() != m_sourceLayout)
        m_groupBox->setLayout(m_sourceLayout);
}

QList<bool> UlvoSourceDialog::selectedSources()
{
    qDebug() << "UlvoSourceDialog::selectedSources";
    QList<bool> selection;
    for (QCheckBox* box : qAsConst(m_checkBoxes))
        selection.append(box->isChecked());
    return selection;
}

void UlvoSourceDialog::removeCheckBoxes()
{
    for (QCheckBox* box : qAsConst(m_checkBoxes)) {
        m_sourceLayout->removeWidget(box);
        delete box;
    }
    m_checkBoxes.clear();
}
