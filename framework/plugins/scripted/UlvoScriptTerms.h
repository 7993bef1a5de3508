#pragma once

#include "UlvoScriptToken.h"

#include <QString>
#include <QVariant>
#include <QVector>

// The small terms of the script language: times ("1.5s", "800ms"), whole
// numbers, switches ("on", "off"), values and progress runs.
class UlvoScriptTerms
{
public:
    // Longest time and largest count of seconds a script may name: one day.
    static constexpr int MaximumMs = 24 * 60 * 60 * 1000;
    static constexpr int MaximumSeconds = MaximumMs / 1000;
    // Shortest repeat period: anything faster only loads the event loop.
    static constexpr int MinimumPeriodMs = 10;

    static bool time(const UlvoScriptToken& token, int* ms, QString* mistake);
    static bool wholeNumber(const UlvoScriptToken& token, int minimum, int maximum, int* number,
                            QString* mistake);
    static bool onOff(const UlvoScriptToken& token, bool* on, QString* mistake);
    // A quoted text stays text; a bare word becomes a number or a switch
    // where it reads as one ("40", "0.5", "0xff", "true"), else text.
    static QVariant value(const UlvoScriptToken& token);
    // "0..100" (whole percent, a run between them) or fractions
    // ("0.2 0.6 1.0"), each from 0 to 1.
    static bool progress(const QVector<UlvoScriptToken>& tokens, QVector<float>* values,
                         bool* range, QString* mistake);

    // How a mistake names what the tester wrote: a word in quotes, shortened
    // when long; never the content of a quoted text.
    static QString shown(const UlvoScriptToken& token);
    static QString quoted(const QString& word);

private:
    static bool percentRange(const QString& word, QVector<float>* values, QString* mistake);
};
