#pragma once

#include "UlvoScriptAction.h"
#include "UlvoScriptSection.h"
#include "UlvoScriptToken.h"

#include <QString>
#include <QVector>

// Reads the action of one step: its words after the step's "after" and
// "every" ("state Playing", "error 3 \"decoder gave up\"", "answer after 1s").
class UlvoScriptActionParser
{
public:
    // `extraAfterMs` receives the wait that "answer after T" adds to its step.
    static bool parse(const QVector<UlvoScriptToken>& tokens, UlvoScriptSection::Kind section,
                      UlvoScriptAction* action, int* extraAfterMs, QString* mistake);

    // "state, position, ..." for the kind of section, for mistakes.
    static QString actionNames(UlvoScriptSection::Kind section);

private:
    using Arguments = QVector<UlvoScriptToken>;

    static bool parseArguments(const Arguments& args, UlvoScriptAction* action, int* extraAfterMs,
                               QString* mistake);
    static bool state(const Arguments& args, UlvoScriptAction* action, QString* mistake);
    static bool position(const Arguments& args, UlvoScriptAction* action, QString* mistake);
    static bool error(const Arguments& args, UlvoScriptAction* action, QString* mistake);
    static bool namedValue(const Arguments& args, UlvoScriptAction* action, QString* mistake);
    static bool progress(const Arguments& args, UlvoScriptAction* action, QString* mistake);
    static bool answer(const Arguments& args, UlvoScriptAction* action, int* extraAfterMs,
                       QString* mistake);
    static bool oneText(const Arguments& args, UlvoScriptAction* action, QString* mistake);
    static bool nothing(const Arguments& args, QString* mistake);
};
