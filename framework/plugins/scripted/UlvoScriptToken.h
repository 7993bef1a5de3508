#pragma once

#include <QString>

// A piece of a script line: a bare word ("play", "1.5s", "+1", "0..100"), a
// quoted text ("Kitchen speaker", with its quotes and escapes removed), or
// one of the two separators.
struct UlvoScriptToken
{
    enum Type { Word, Text, Colon, Semicolon };

    Type type = Word;
    QString text;

    bool isWord(const char* word) const
    {
        return type == Word && text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
};
