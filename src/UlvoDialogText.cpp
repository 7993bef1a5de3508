/*
 * Prepares outside text for widgets and the log, working on copies so the caller's string stays
 * unchanged.
 */
#include "UlvoDialogText.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>

void UlvoDialogText::appendPlainParagraph(QTextEdit* field, const QString& text)
{
    QScrollBar* scrollBar = field->verticalScrollBar();
    // Read before the insertion, which can raise the maximum and make the end look scrolled away.
    const bool followEnd = scrollBar->value() >= scrollBar->maximum();
    QTextDocument* document = field->document();
    const bool first = document->isEmpty();
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    // An empty document already has one block; another would leave a blank line on top.
    if (!first)
        cursor.insertBlock();
    cursor.insertText(text);
    // As QTextEdit::append does: a log read at its end keeps showing the newest line.
    if (followEnd)
        scrollBar->setValue(scrollBar->maximum());
}

QString UlvoDialogText::withoutMnemonic(const QString& text)
{
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QString UlvoDialogText::forDisplay(const QString& text)
{
    if (text.size() <= MaximumDisplayLength)
        return text;
    int length = MaximumDisplayLength;
    // A cut between the two halves of a surrogate pair would leave a broken character, so 2047
    // units are kept.
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length) + QChar(0x2026);
}

QString UlvoDialogText::forLog(const QString& url)
{
    const QUrl parsed(url, QUrl::TolerantMode);
    if (parsed.password().isEmpty())
        return url;
    return parsed.toString(QUrl::RemovePassword);
}
