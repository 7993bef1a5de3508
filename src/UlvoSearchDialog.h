#pragma once

#include "ui_SearchDialog.h"

#include "UlvoLazyDialog.h"
#include <QPointer>

class UlvoInputContext;

// Asks for a search term and the kind of item to look for; the caller reads
// both back after an accepted run.
class UlvoSearchDialog : public UlvoLazyDialog, private Ui::SearchDialog
{
    Q_OBJECT
public:
    UlvoSearchDialog(UlvoInputContext* inputContext, QWidget* parent);
    ~UlvoSearchDialog() override;

    void clear();
    QString searchTerm();
    int searchItem();

    // The platform input context meant for the term field, or null. Qt 5
    // widgets take no input-context object, so it is only held here for a
    // platform layer that serves the field.
    UlvoInputContext* inputContext() const;

private:
    // Not owned: it belongs to the main window.
    QPointer<UlvoInputContext> m_inputContext;

protected:
    void buildForm() override;
};
