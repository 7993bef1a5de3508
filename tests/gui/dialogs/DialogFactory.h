#pragma once

#include <QString>

#include <QStringList>

class QDialog;
class QTextEdit;
class QWidget;

// Makes the dialog whose form has the object name `form` ("VolumeDialog",
// "LoadPluginsDialog", ...), with no input context and its widgets built;
// null for an unknown form.
QDialog* makeDialog(const QString& form, QWidget* parent = nullptr);

// The same dialog as the window creates it: its widgets are built when it is
// first shown or used.
QDialog* makeDialogWithoutWidgets(const QString& form, QWidget* parent = nullptr);

// The visible text of a label, button or group box; empty for other widgets.
QString widgetText(const QWidget* widget);

// The paragraphs of a text field, top to bottom; none when it is empty.
QStringList paragraphs(const QTextEdit* field);
