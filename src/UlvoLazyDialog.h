#pragma once

#include <QDialog>

// A dialog that builds its widgets the first time it is shown or used, not
// when it is created. The main window creates all of its dialogs while it is
// being constructed, before its first paint, and most of them never open in
// a run; building their forms then would only delay that paint.
class UlvoLazyDialog : public QDialog
{
    Q_OBJECT
public:
    // Builds the widgets now unless they are built already. Each member of a
    // subclass that reaches a widget calls this first.
    void ensureForm();
    bool isFormBuilt() const;

    // Shown means built: show(), open() and exec() all come through here.
    void setVisible(bool visible) override;

protected:
    explicit UlvoLazyDialog(QWidget* parent);

    // The form's setupUi and the wiring of the dialog's own widgets.
    virtual void buildForm() = 0;

private:
    bool m_formBuilt;
};
