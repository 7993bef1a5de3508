#pragma once

#include "ui_SelectSourcesDialog.h"

#include "UlvoLazyDialog.h"
#include <QList>

class QCheckBox;
class QGridLayout;
class UlvoSource;

// One check box per source, two to a row, for choosing the sources of queries.
class UlvoSourceDialog : public UlvoLazyDialog, private Ui::SelectSourcesDialog
{
    Q_OBJECT
public:
    explicit UlvoSourceDialog(QWidget* parent);
    ~UlvoSourceDialog() override;

    void setSources(const QList<UlvoSource*>& sources, const QList<bool>& selection);
    QList<bool> selectedSources();

private:
    void removeCheckBoxes();

    // Parentless until the first setSources installs it on the group box.
    QGridLayout* m_sourceLayout;
    QList<QCheckBox*> m_checkBoxes;

protected:
    void buildForm() override;
};
