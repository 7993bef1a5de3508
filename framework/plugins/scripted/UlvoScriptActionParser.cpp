/*
 * Turns the tokens of one script action into an UlvoScriptAction. parse() looks the first word up
 * in a table that also says which sections may use it, stores the kind, and passes the remaining
 * tokens to parseArguments(), which picks the check for that kind. The checks fill the action's
 * fields or describe what they expected, and parse() puts the action's word in front of that
 * description. An action may be partly filled when parsing fails, so its fields count only after a
 * true result.
 */
#include "UlvoScriptActionParser.h"

#include "UlvoScriptTerms.h"

#include <QStringList>

namespace {

// Bits for a mask test: Both (3) meets either section, since 3 & 1 and 3 & 2 are non-zero, while
// RendererOnly against SourceOnly gives 1 & 2 = 0.
enum Sections { RendererOnly = 1, SourceOnly = 2, Both = 3 };

struct ActionName
{
    const char* word;
    UlvoScriptAction::Kind kind;
    Sections sections;
};

// The order of the rows is the order in which actionNames() lists the words in mistakes.
// AnswerNever has no row because it is written as "answer never": answer() sets that kind itself.
const ActionName Actions[] = {
    { "state", UlvoScriptAction::State, RendererOnly },
    { "position", UlvoScriptAction::Position, RendererOnly },
    { "duration", UlvoScriptAction::Duration, RendererOnly },
    { "metadata", UlvoScriptAction::Metadata, RendererOnly },
    { "error", UlvoScriptAction::Error, RendererOnly },
    { "policy-override", UlvoScriptAction::PolicyOverride, RendererOnly },
    { "buffering", UlvoScriptAction::Buffering, RendererOnly },
    { "scanning", UlvoScriptAction::Scanning, RendererOnly },
    { "finish-item", UlvoScriptAction::FinishItem, RendererOnly },
    { "rename", UlvoScriptAction::Rename, RendererOnly },
    { "signed-in", UlvoScriptAction::SignedIn, SourceOnly },
    { "property", UlvoScriptAction::Property, Both },
    { "withdraw", UlvoScriptAction::Withdraw, Both },
    { "announce", UlvoScriptAction::Announce, Both },
    { "log", UlvoScriptAction::Log, Both },
    { "answer", UlvoScriptAction::Answer, Both },
    { "refuse", UlvoScriptAction::Refuse, Both },
};

// The index is the number state() stores, so "Paused" becomes 2. Reordering the names changes what
// scripts report, and the loop bound in state() must match their count.
const char* const StateNames[] = { "Stopped", "Playing", "Paused", "Transitioning" };

// Highest error code a script may name; the framework's own codes are far
// below it, and a code without a name shows the message instead.
constexpr int MaximumErrorCode = 1000000;

// Any kind other than Renderer is treated as a source, here and in kindName().
Sections sectionBit(UlvoScriptSection::Kind kind)
{
    return kind == UlvoScriptSection::Renderer ? RendererOnly : SourceOnly;
}

QString kindName(UlvoScriptSection::Kind kind)
{
    return kind == UlvoScriptSection::Renderer ? QStringLiteral("renderer")
                                               : QStringLiteral("source");
}

} // namespace

// Cleared on every call, so a delay from an earlier action cannot carry over; only answer() writes
// it afterwards.
bool UlvoScriptActionParser::parse(const QVector<UlvoScriptToken>& tokens,
                                   UlvoScriptSection::Kind section, UlvoScriptAction* action,
                                   int* extraAfterMs, QString* mistake)
{
    *extraAfterMs = 0;
    // The type is checked as well as the presence: a quoted text is no action, even if it spells
    // one.
    if (tokens.isEmpty() || tokens.first().type != UlvoScriptToken::Word) {
        *mistake = QStringLiteral("an action is missing (%1)").arg(actionNames(section));
        return false;
    }
    const UlvoScriptToken& word = tokens.first();
    for (const ActionName& name : Actions) {
        if (!word.isWord(name.word))
            continue;
        // A known word in the wrong section gets its own mistake, so the writer learns that the
        // section is wrong and not the spelling.
        if (!(name.sections & sectionBit(section))) {
            *mistake = QStringLiteral("a %1 has no action \"%2\"")
                           .arg(kindName(section), QLatin1String(name.word));
            return false;
        }
        // Set before the arguments are read: parseArguments() switches on it, oneText() tells
        // Rename from Log by it, and answer() may replace it.
        action->kind = name.kind;
        // With the action word alone, mid(1) is empty and the check for the kind decides whether
        // that is enough. A failure is prefixed: "state" without a name gives "state: one of
        // Stopped, Playing, Paused, Transitioning is expected".
        if (parseArguments(tokens.mid(1), action, extraAfterMs, mistake))
            return true;
        *mistake = QLatin1String(name.word) + QStringLiteral(": ") + *mistake;
        return false;
    }
    *mistake = QStringLiteral("unknown action %1 (a %2 has %3)")
                   .arg(UlvoScriptTerms::quoted(word.text), kindName(section),
                        actionNames(section));
    return false;
}

QString UlvoScriptActionParser::actionNames(UlvoScriptSection::Kind section)
{
    QStringList names;
    for (const ActionName& name : Actions) {
        if (name.sections & sectionBit(section))
            names << QLatin1String(name.word);
    }
    return names.join(QStringLiteral(", "));
}

bool UlvoScriptActionParser::parseArguments(const Arguments& args, UlvoScriptAction* action,
                                            int* extraAfterMs, QString* mistake)
{
    // There is no default label, so a compiler can warn when a new kind is not handled here.
    switch (action->kind) {
    case UlvoScriptAction::State:
        return state(args, action, mistake);
    case UlvoScriptAction::Position:
        return position(args, action, mistake);
    case UlvoScriptAction::Duration:
        if (args.size() != 1) {
            *mistake = QStringLiteral("the length in seconds is expected, as in duration 240");
            return false;
        }
        return UlvoScriptTerms::wholeNumber(args.first(), 0, UlvoScriptTerms::MaximumSeconds,
                                            &action->number, mistake);
    case UlvoScriptAction::Error:
        return error(args, action, mistake);
    case UlvoScriptAction::PolicyOverride:
    case UlvoScriptAction::SignedIn:
        if (args.size() != 1) {
            *mistake = QStringLiteral("on or off is expected");
            return false;
        }
        return UlvoScriptTerms::onOff(args.first(), &action->on, mistake);
    case UlvoScriptAction::Metadata:
    case UlvoScriptAction::Property:
        return namedValue(args, action, mistake);
    case UlvoScriptAction::Buffering:
    case UlvoScriptAction::Scanning:
        return progress(args, action, mistake);
    case UlvoScriptAction::Rename:
    case UlvoScriptAction::Log:
        return oneText(args, action, mistake);
    case UlvoScriptAction::Answer:
        return answer(args, action, extraAfterMs, mistake);
    case UlvoScriptAction::FinishItem:
    case UlvoScriptAction::Withdraw:
    case UlvoScriptAction::Announce:
    case UlvoScriptAction::Refuse:
    case UlvoScriptAction::AnswerNever:
        return nothing(args, mistake);
    }
    return false;
}

bool UlvoScriptActionParser::state(const Arguments& args, UlvoScriptAction* action,
                                   QString* mistake)
{
    // The argument count is part of the loop condition: with none or several arguments no name is
    // compared, and control falls through to the mistake.
    for (int state = 0; args.size() == 1 && state < 4; ++state) {
        if (args.first().isWord(StateNames[state])) {
            action->number = state;
            return true;
        }
    }
    *mistake = QStringLiteral("one of Stopped, Playing, Paused, Transitioning is expected");
    return false;
}

bool UlvoScriptActionParser::position(const Arguments& args, UlvoScriptAction* action,
                                      QString* mistake)
{
    if (args.size() != 1) {
        *mistake = QStringLiteral("seconds are expected: 30 to go there, +5 or -5 to step");
        return false;
    }
    const QString& word = args.first().text;
    // The sign alone makes a step: "+5" and "-5" are relative, "30" is absolute. A negative target
    // can therefore not be written, and the lower limit is below zero for steps only.
    action->relative = word.startsWith(QLatin1Char('+')) || word.startsWith(QLatin1Char('-'));
    const int limit = UlvoScriptTerms::MaximumSeconds;
    return UlvoScriptTerms::wholeNumber(args.first(), action->relative ? -limit : 0, limit,
                                        &action->number, mistake);
}

bool UlvoScriptActionParser::error(const Arguments& args, UlvoScriptAction* action,
                                   QString* mistake)
{
    // The message may be left out, but a second argument must be quoted text. With a code alone,
    // action->text is not touched.
    if (args.isEmpty() || args.size() > 2
        || (args.size() == 2 && args.at(1).type != UlvoScriptToken::Text)) {
        *mistake = QStringLiteral("a code and a message in quotes are expected, "
                                  "as in error 4 \"decoder gave up\"");
        return false;
    }
    if (!UlvoScriptTerms::wholeNumber(args.first(), 0, MaximumErrorCode, &action->number,
                                      mistake)) {
        return false;
    }
    if (args.size() == 2)
        action->text = args.at(1).text;
    return true;
}

bool UlvoScriptActionParser::namedValue(const Arguments& args, UlvoScriptAction* action,
                                        QString* mistake)
{
    // The name must be a bare word, while the value may be of either token type. Names are not
    // compared with any list here, so a misspelt one passes.
    if (args.size() != 2 || args.first().type != UlvoScriptToken::Word) {
        *mistake = QStringLiteral("a name and one value are expected, as in volume 40 or "
                                  "title \"Radio one\"");
        return false;
    }
    action->name = args.first().text;
    action->value = UlvoScriptTerms::value(args.at(1));
    return true;
}

bool UlvoScriptActionParser::progress(const Arguments& args, UlvoScriptAction* action,
                                      QString* mistake)
{
    // A copy, because the "over" part is cut off before the values are read.
    Arguments values = args;
    // One second, unless the line ends in "over" and a time.
    action->overMs = 1000;
    // Index of the last token but one, where "over" must stand. For four tokens it is 2: "over" is
    // at 2, its time at 3, and resize(2) leaves the two values before them. For a single token it
    // is -1 and the test is skipped.
    const int over = int(values.size()) - 2;
    if (over >= 0 && values.at(over).isWord("over")) {
        if (!UlvoScriptTerms::time(values.at(over + 1), &action->overMs, mistake))
            return false;
        values.resize(over);
    }
    return UlvoScriptTerms::progress(values, &action->progress, &action->range, mistake);
}

bool UlvoScriptActionParser::answer(const Arguments& args, UlvoScriptAction* action,
                                    int* extraAfterMs, QString* mistake)
{
    // A bare "answer" keeps the kind and the delay of 0 that parse() set.
    if (args.isEmpty())
        return true;
    if (args.size() == 1 && args.first().isWord("never")) {
        action->kind = UlvoScriptAction::AnswerNever;
        return true;
    }
    // The delay goes back to the caller through extraAfterMs; the action itself does not hold it.
    if (args.size() == 2 && args.first().isWord("after"))
        return UlvoScriptTerms::time(args.at(1), extraAfterMs, mistake);
    *mistake = QStringLiteral("nothing, \"never\" or \"after\" and a time is expected");
    return false;
}

bool UlvoScriptActionParser::oneText(const Arguments& args, UlvoScriptAction* action,
                                     QString* mistake)
{
    // Bare words are refused, even a single one: log "ready" passes, log ready does not.
    if (args.size() != 1 || args.first().type != UlvoScriptToken::Text) {
        *mistake = QStringLiteral("one text in quotes is expected");
        return false;
    }
    action->text = args.first().text;
    // Only Rename refuses a text of nothing but spaces; Log accepts even an empty one. The name is
    // trimmed for this test alone and stored as written.
    if (action->kind == UlvoScriptAction::Rename && action->text.trimmed().isEmpty()) {
        *mistake = QStringLiteral("the new name is empty");
        return false;
    }
    return true;
}

bool UlvoScriptActionParser::nothing(const Arguments& args, QString* mistake)
{
    // Only the first surplus token is named in the mistake, however many follow.
    if (args.isEmpty())
        return true;
    *mistake = QStringLiteral("nothing may follow it, not %1")
                   .arg(UlvoScriptTerms::shown(args.first()));
    return false;
}
