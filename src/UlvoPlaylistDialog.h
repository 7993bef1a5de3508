#pragma once

#include "ui_CreatePlaylistDialog.h"

#include "UlvoLazyDialog.h"

class UlvoInputContext;

// Asks for the name of a new, empty playlist. It only edits text.
class UlvoPlaylistDialog : public UlvoLazyDialog, private Ui::CreatePlaylistDialog
{
    Q_OBJECT
public:
    UlvoPlaylistDialog(UlvoInputContext* inputContext, QWidget* parent);

    void setText(const QString& text);
    QString text();

protected:
    void buildForm() override;
};
