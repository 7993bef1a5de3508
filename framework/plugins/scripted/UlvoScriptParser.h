#pragma once

#include "UlvoScript.h"
#include "UlvoScriptToken.h"

#include <QHash>
#include <QString>
#include <QVector>

// Reads a script: sections ("renderer \"Kitchen\"", "source \"Cloud\"") with
// their lines, one event a line. A line with a mistake is left out and named
// in the result's mistakes; everything else still counts. The work and the
// memory it takes grow with the text's length and nothing else. No Qt GUI.
class UlvoScriptParser
{
public:
    static constexpr int MaximumSections = 100;
    static constexpr int MaximumRules = 1000;
    static constexpr int MaximumMistakes = 50;

    static UlvoScript parse(const QString& text);

private:
    using Tokens = QVector<UlvoScriptToken>;

    void parseLine(int line, const QString& text);
    void parseHeader(int line, const Tokens& tokens);
    void parseEntry(int line, const Tokens& tokens);
    bool parseTrigger(const Tokens& tokens, UlvoScriptRule* rule, int* next, QString* mistake);
    bool parseEvent(const Tokens& words, UlvoScriptRule* rule, QString* mistake);
    bool parseSteps(const Tokens& tokens, int from, UlvoScriptRule* rule, QString* mistake);
    bool parseStep(const Tokens& tokens, UlvoScriptStep* step, QString* mistake);
    bool parseDirective(const Tokens& tokens, QString* mistake);
    bool checkRule(const UlvoScriptRule& rule, QString* mistake) const;
    void finish();
    void mistake(int line, const QString& message);
    UlvoScriptSection& section();

    UlvoScript m_script;
    // Index in m_script.sections of the section being read; -1 before the
    // first one, or while the lines of a left-out section are skipped.
    int m_current = -1;
    bool m_skipping = false;
    bool m_toldOutside = false;
    QHash<int, int> m_defaultUuids;
};
