/*
 * Builds dialogs from form names and reads text back out of widgets. makeDialog goes through
 * makeDialogWithoutWidgets and then has lazy dialogs create their form, so callers choose whether
 * to get a dialog before or after that step. The text helpers only read what they are given.
 */
#include "DialogFactory.h"

#include "UlvoPlayUriDialog.h"
#include "UlvoPlaylistDialog.h"
#include "UlvoQueryPropertiesDialog.h"
#include "UlvoRendererErrorLogDialog.h"
#include "UlvoSearchDialog.h"
#include "UlvoSelectItemsDialog.h"
#include "UlvoSourceDialog.h"
#include "UlvoSourcePropertiesDialog.h"
#include "UlvoVolumeDialog.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

// The match is exact and case-sensitive, and an unknown name yields nullptr. With a null parent
// the caller must delete the dialog.
QDialog* makeDialogWithoutWidgets(const QString& form, QWidget* parent)
{
    if (form == QLatin1String("VolumeDialog"))
        return new UlvoVolumeDialog(parent);
    if (form == QLatin1String("RendererErrorLogDialog"))
        return new UlvoRendererErrorLogDialog(parent);
    if (form == QLatin1String("SearchDialog"))
        return new UlvoSearchDialog(nullptr, parent);
    if (form == QLatin1String("QueryPropertiesDialog"))
        return new UlvoQueryPropertiesDialog(parent);
    if (form == QLatin1String("SelectSourcesDialog"))
        return new UlvoSourceDialog(parent);
    if (form == QLatin1String("SourcePropertiesDialog"))
        return new UlvoSourcePropertiesDialog(parent);
    if (form == QLatin1String("CreatePlaylistDialog"))
        return new UlvoPlaylistDialog(nullptr, parent);
    if (form == QLatin1String("PlayUriDialog"))
        return new UlvoPlayUriDialog(parent);
    if (form == QLatin1String("LoadPluginsDialog"))
        return new UlvoSelectItemsDialog(QStringLiteral("Load plugins"), parent);
    return nullptr;
}

QDialog* makeDialog(const QString& form, QWidget* parent)
{
    QDialog* dialog = makeDialogWithoutWidgets(form, parent);
    // qobject_cast gives null for a null dialog as well as for one that is not lazy, so both pass
    // through unchanged.
    if (auto* lazy = qobject_cast<UlvoLazyDialog*>(dialog))
        lazy->ensureForm();
    return dialog;
}

// Other widget types, and a null pointer, give an empty string.
QString widgetText(const QWidget* widget)
{
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* box = qobject_cast<const QGroupBox*>(widget))
        return box->title();
    return QString();
}

QStringList paragraphs(const QTextEdit* field)
{
    const QTextDocument* document = field->document();
    QStringList lines;
    // An empty document still holds one block, so without this check the result would be one empty
    // string instead of an empty list.
    if (document->isEmpty())
        return lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        lines << block.text();
    return lines;
}
