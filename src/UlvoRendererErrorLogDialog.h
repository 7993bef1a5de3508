#pragma once

#include "ui_RendererErrorLogDialog.h"

#include "UlvoLazyDialog.h"

// The current renderer's errors, one paragraph each, oldest first, kept until
// the tester clears them.
class UlvoRendererErrorLogDialog : public UlvoLazyDialog, private Ui::RendererErrorLogDialog
{
    Q_OBJECT
public:
    explicit UlvoRendererErrorLogDialog(QWidget* parent);

    void addError(int code, const QString& text);

protected:
    void buildForm() override;
};
