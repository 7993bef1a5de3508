#pragma once

#include <QString>

class QTextEdit;

// Text that reaches the dialogs from outside (framework messages, source
// names and properties, file lines) is shown as typed: never as markup and
// never as a keyboard mnemonic.
class UlvoDialogText
{
public:
    static const int MaximumDisplayLength = 2048;

    // Appends `text` to `field` as one new plain-text paragraph. QTextEdit's
    // own append() guesses at rich text, so "<b>" in a message would vanish.
    static void appendPlainParagraph(QTextEdit* field, const QString& text);

    // Doubles every '&' so a button or check box label shows it literally.
    static QString withoutMnemonic(const QString& text);

    // `text` cut to a length that paints quickly (an ellipsis marks the cut).
    // Only for showing: the data behind it stays whole.
    static QString forDisplay(const QString& text);

    // The URL text for the debug log, with any password removed.
    static QString forLog(const QString& url);
};
