#pragma once

#include "ui_HelpDialog.h"

#include "UlvoLazyDialog.h"

// The fixed, read-only help page. The window creates it once and runs it
// modally from Main > Help.
class UlvoHelpDialog : public UlvoLazyDialog, private Ui::HelpDialog
{
    Q_OBJECT
public:
    explicit UlvoHelpDialog(QWidget* parent);
    ~UlvoHelpDialog() override;

private:
    void insertUsersGuideAddress();

protected:
    void buildForm() override;
};
