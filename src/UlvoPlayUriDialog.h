#pragma once

#include "ui_PlayUriDialog.h"

#include "UlvoLazyDialog.h"
#include <QString>

class QListWidgetItem;
class UlvoUriListModel;

// Picks one URI, from the URI list file in the home folder or from the
// playlist controller, to be played as a single item or as a playlist file.
// The file is read whole, once; its lines reach the combo box in blocks as
// the tester scrolls (see UlvoUriListModel).
class UlvoPlayUriDialog : public UlvoLazyDialog, private Ui::PlayUriDialog
{
    Q_OBJECT
public:
    explicit UlvoPlayUriDialog(QWidget* parent);

    // "<home>/qulvo-gui-uris.txt", fixed the first time it is asked for.
    static QString uriListFileName();

    bool loadFile(const QString& fileName);
    void loadUriFile();

    void clearUriList();
    void addUri(const QString& uri);
    QString selectedUri();
    bool isPlaylist();

private slots:
    void checkIfItemSelected();
    void addNewUriFromComboBox();
    void updateItemUri(QListWidgetItem* item);

private:
    QString m_selectedUri;
    // The combo box's model, owned by the dialog.
    UlvoUriListModel* m_uriModel;

protected:
    void buildForm() override;
};
