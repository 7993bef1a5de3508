#pragma once

#include "UlvoScriptToken.h"

#include <QString>
#include <QVector>

// Splits one script line into tokens. '#' outside quotes starts a comment;
// inside quotes \" and \\ stand for a quote and a backslash.
class UlvoScriptTokenizer
{
public:
    // False with `mistake` set when a quote is not closed.
    static bool split(const QString& line, QVector<UlvoScriptToken>* tokens, QString* mistake);

private:
    static bool readText(const QString& line, int* at, QString* text);
};
