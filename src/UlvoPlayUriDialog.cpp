/*
 * Lets the user gather URIs in a list and accept one of them. Lines from the URI file go into a
 * model made with the dialog, and the combo box shows that model once the form is built. The
 * combo's entries and URIs passed in by callers are added to the list view, where a click stores
 * the choice that the play button checks before accepting.
 */
#include "UlvoPlayUriDialog.h"

#include "UlvoDialogText.h"
#include "UlvoShortTextDelegate.h"
#include "UlvoUriListFile.h"
#include "UlvoUriListModel.h"

#include <QDebug>
#include <QDir>
#include <QListWidgetItem>
#include <QStringList>

namespace {

const int ComboMaximumWidth = 700;
const int ComboMaximumHeight = 30;

} // namespace

UlvoPlayUriDialog::UlvoPlayUriDialog(QWidget* parent)
    : UlvoLazyDialog(parent)
    , m_uriModel(nullptr)
{
    qDebug() << "UlvoPlayUriDialog::UlvoPlayUriDialog";
    // The file is read now, with the window; the combo box that shows it is
    // built when the dialog first opens.
    m_uriModel = new UlvoUriListModel(this);
    // Needs the model made just above, because loading clears it and then appends to it.
    loadUriFile();
}

void UlvoPlayUriDialog::buildForm()
{
    setupUi(this);
    m_selectUriComboBox->setModel(m_uriModel);
    m_selectUriComboBox->setMaximumSize(ComboMaximumWidth, ComboMaximumHeight);
    m_playlistView->setItemDelegate(new UlvoShortTextDelegate(m_playlistView));
    connect(m_playButton, SIGNAL(clicked()), this, SLOT(checkIfItemSelected()));
    connect(m_cancelButton, SIGNAL(clicked()), this, SLOT(reject()));
    connect(m_enterUriButton, SIGNAL(clicked()), this, SLOT(addNewUriFromComboBox()));
    connect(m_playlistView,
            SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(updateItemUri(QListWidgetItem*)));
}

QString UlvoPlayUriDialog::uriListFileName()
{
    static const QString fileName = QDir::homePath() + QStringLiteral("/qulvo-gui-uris.txt");
    return fileName;
}

// Appends to the lines already in the model; a failed read returns false before the model is
// touched.
bool UlvoPlayUriDialog::loadFile(const QString& fileName)
{
    qDebug() << "bool UlvoPlayUriDialog::loadFile(const QString&)";
    QStringList lines;
    if (!UlvoUriListFile::read(fileName, &lines))
        return false;
    m_uriModel->appendLines(lines);
    return true;
}

void UlvoPlayUriDialog::loadUriFile()
{
    m_uriModel->clear();
    // The result is ignored: after a failed read the list simply stays empty.
    loadFile(uriListFileName());
}

void UlvoPlayUriDialog::clearUriList()
{
    ensureForm();
    m_playlistView->clear();
}

void UlvoPlayUriDialog::addUri(const QString& uri)
{
    // The list view exists only after setupUi(), and a URI may arrive before the dialog was ever
    // opened.
    ensureForm();
    m_playlistView->addItem(uri);
}

QString UlvoPlayUriDialog::selectedUri()
{
    return m_selectedUri;
}

bool UlvoPlayUriDialog::isPlaylist()
{
    ensureForm();
    return m_isPlaylistCheckBox->isChecked();
}

void UlvoPlayUriDialog::checkIfItemSelected()
{
    qDebug().nospace().noquote() << "UlvoPlayUriDialog::checkIfItemSelected "
                                 << UlvoDialogText::forLog(m_selectedUri);
    // With no item clicked yet, the dialog stays open.
    if (m_selectedUri.isEmpty())
        return;
    accept();
}

void UlvoPlayUriDialog::addNewUriFromComboBox()
{
    // The whole line: the combo's own text may be cut short for painting.
    const QString uri = m_selectUriComboBox->currentData(UlvoUriListModel::UriRole).toString();
    // With no current combo entry the data is invalid, its string is empty and nothing is added.
    if (!uri.isEmpty())
        addUri(uri);
}

void UlvoPlayUriDialog::updateItemUri(QListWidgetItem* item)
{
    m_selectedUri = item->data(Qt::DisplayRole).toString();
}
