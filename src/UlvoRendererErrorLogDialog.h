#pragma once

#include "ui_RendererErrorLogDialog.h"

#include <QDialog>

// The current renderer's errors, one paragraph each, oldest first, kept until
// the tester clears them.
class UlvoRendererErrorLogDialog : public QDialog, private Ui::RendererErrorLogDialog
{
    Q_OBJECT
public:
    explicit UlvoRendererErrorLogDialog(QWidget* parent);

    void addError(int code, const QString& text);
};
