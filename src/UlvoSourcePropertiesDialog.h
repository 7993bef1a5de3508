#pragma once

#include "ui_SourcePropertiesDialog.h"

#include "UlvoLazyDialog.h"
#include <QList>

class UlvoSource;

// Shows the chosen source's properties, one "key: value" line per answer, and
// offers sign-in and sign-out. The source controller does the framework work.
class UlvoSourcePropertiesDialog : public UlvoLazyDialog, private Ui::SourcePropertiesDialog
{
    Q_OBJECT
public:
    explicit UlvoSourcePropertiesDialog(QWidget* parent);
    ~UlvoSourcePropertiesDialog() override;

    void setSources(const QList<UlvoSource*>& sources);
    void showProperty(const QString& key, const QString& value);

signals:
    void getProperties(const QString& source);
    void signIn();
    void signOut();

protected:
    void buildForm() override;
};
