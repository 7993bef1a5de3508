/*
 * Walks a script line once from left to right and appends a token for each word, quoted text or
 * separator it meets. split() looks at the character under `at` to choose the kind, and each
 * branch leaves `at` past what it consumed; readText() does so for quotes. No meaning is given to
 * the words here.
 */
#include "UlvoScriptTokenizer.h"

namespace {

// These characters end a bare word without a space, so 1.5s:play gives a word, a colon and a word.
bool endsWord(QChar c)
{
    return c.isSpace() || c == QLatin1Char(':') || c == QLatin1Char(';') || c == QLatin1Char('"')
        || c == QLatin1Char('#');
}

} // namespace

bool UlvoScriptTokenizer::split(const QString& line, QVector<UlvoScriptToken>* tokens,
                                QString* mistake)
{
    tokens->clear();
    int at = 0;
    while (at < line.size()) {
        const QChar c = line.at(at);
        if (c.isSpace()) {
            ++at;
        } else if (c == QLatin1Char('#')) {
            break;
        } else if (c == QLatin1Char(':') || c == QLatin1Char(';')) {
            UlvoScriptToken token;
            token.type = c == QLatin1Char(':') ? UlvoScriptToken::Colon
                                               : UlvoScriptToken::Semicolon;
            token.text = c;
            tokens->append(token);
            ++at;
        } else if (c == QLatin1Char('"')) {
            UlvoScriptToken token;
            token.type = UlvoScriptToken::Text;
            // Closed quotes with nothing between them still give a Text token, with empty text. On
            // failure `tokens` keeps what was read before the open quote.
            if (!readText(line, &at, &token.text)) {
                *mistake = QStringLiteral("a quote is not closed");
                return false;
            }
            tokens->append(token);
        } else {
            // The branches above took every character that endsWord() names, so the word has at
            // least one character and the outer loop always advances.
            const int start = at;
            while (at < line.size() && !endsWord(line.at(at)))
                ++at;
            UlvoScriptToken token;
            token.text = line.mid(start, at - start);
            tokens->append(token);
        }
    }
    return true;
}

// `at` is on the opening quote; it ends past the closing one.
bool UlvoScriptTokenizer::readText(const QString& line, int* at, QString* text)
{
    for (int i = *at + 1; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"')) {
            *at = i + 1;
            return true;
        }
        // A backslash before any other character is kept as it is, so "C:\dir" needs no doubling.
        if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            const QChar next = line.at(i + 1);
            if (next == QLatin1Char('"') || next == QLatin1Char('\\')) {
                text->append(next);
                ++i;
                continue;
            }
        }
        text->append(c);
    }
    return false;
}
