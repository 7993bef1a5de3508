// The scripted plug-in's script parser: any bytes as a script file. It must
// end, keep within its caps, never keep a value outside what the runtime
// takes (times, periods, states, progress fractions), never keep two objects
// with one uuid, and read the same text the same way twice.
#include "UlvoFuzzSupport.h"
#include "UlvoScriptParser.h"
#include "UlvoScriptTerms.h"

#include <QSet>

namespace {

void checkAction(const UlvoScriptAction& action)
{
    if (action.kind == UlvoScriptAction::State && (action.number < 0 || action.number > 3))
        UlvoFuzzSupport::fail("a state outside 0 to 3");
    // The remaining checks concern progress values, which are tested for these two kinds alone.
    if (action.kind != UlvoScriptAction::Buffering && action.kind != UlvoScriptAction::Scanning)
        return;
    // A range needs exactly two values, a start and an end; otherwise one or more will do.
    if (action.progress.isEmpty() || (action.range && action.progress.size() != 2))
        UlvoFuzzSupport::fail("a progress without its values");
    if (action.overMs < 0 || action.overMs > UlvoScriptTerms::MaximumMs)
        UlvoFuzzSupport::fail("a progress time out of bounds");
    // The test is written as a negated "inside" so that NaN fails as well: each comparison with
    // NaN is false, which a plain "below 0 or above 1" would let through.
    for (float value : action.progress) {
        if (!(value >= 0.0f && value <= 1.0f))
            UlvoFuzzSupport::fail("a progress value outside 0 to 1");
    }
}

// Takes the line count of the whole text, as rule lines are numbered from 1 across the file and
// not within their section.
void checkRule(const UlvoScriptRule& rule, int lines)
{
    if (rule.line < 1 || rule.line > lines || rule.steps.isEmpty())
        UlvoFuzzSupport::fail("a line kept with no steps or no place");
    if (rule.atMs < 0 || rule.atMs > UlvoScriptTerms::MaximumMs)
        UlvoFuzzSupport::fail("an at time out of bounds");
    for (const UlvoScriptStep& step : rule.steps) {
        // An "answer after" adds its wait to the step's own.
        if (step.afterMs < 0 || step.afterMs > 2 * UlvoScriptTerms::MaximumMs)
            UlvoFuzzSupport::fail("a wait out of bounds");
        // Zero passes unchecked; any other period must lie between the minimum and the maximum.
        if (step.everyMs != 0
            && (step.everyMs < UlvoScriptTerms::MinimumPeriodMs
                || step.everyMs > UlvoScriptTerms::MaximumMs))
            UlvoFuzzSupport::fail("a repeat period that would spin or overflow");
        checkAction(step.action);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UlvoFuzzSupport::silenceLogging();
    return 0;
}

// Each broken rule ends in fail(), which does not return, so later checks can build on earlier
// ones.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Bytes that are not valid UTF-8 become replacement characters, so any input gives a text to
    // parse.
    const QString text = QString::fromUtf8(UlvoFuzzSupport::bytes(data, size));
    // One more than the newlines: an empty text has 1 line, "a\nb" has 2, and "a\n" also has 2,
    // the last one empty.
    const int lines = text.count(QLatin1Char('\n')) + 1;
    const UlvoScript script = UlvoScriptParser::parse(text);
    // Mistakes may be counted without being listed only once the list is full.
    if (script.sections.size() > UlvoScriptParser::MaximumSections
        || script.mistakes.size() > UlvoScriptParser::MaximumMistakes
        || (script.moreMistakes > 0 && script.mistakes.size() != UlvoScriptParser::MaximumMistakes))
        UlvoFuzzSupport::fail("a cap not kept");
    QSet<QString> uuids;
    for (const UlvoScriptSection& section : script.sections) {
        if (section.name.trimmed().isEmpty() || section.uuid.isEmpty())
            UlvoFuzzSupport::fail("a section without a name or uuid");
        if (uuids.contains(section.uuid))
            UlvoFuzzSupport::fail("two sections with one uuid", section.uuid);
        uuids.insert(section.uuid);
        if (section.rules.size() > UlvoScriptParser::MaximumRules)
            UlvoFuzzSupport::fail("more lines kept than the cap");
        for (const UlvoScriptRule& rule : section.rules)
            checkRule(rule, lines);
    }
    // Mistakes must come in line order, but one line may have several: 1, 3, 3 passes and 3, 1
    // does not.
    int previous = 0;
    for (const UlvoScript::Mistake& mistake : script.mistakes) {
        if (mistake.line < previous || mistake.line < 1 || mistake.line > lines
            || mistake.message.isEmpty())
            UlvoFuzzSupport::fail("a mistake out of place or without a message");
        previous = mistake.line;
    }
    // A second parse in the same process would expose state left behind by the first, as far as it
    // changes these three counts.
    const UlvoScript again = UlvoScriptParser::parse(text);
    if (again.sections.size() != script.sections.size()
        || again.mistakes.size() != script.mistakes.size()
        || again.moreMistakes != script.moreMistakes)
        UlvoFuzzSupport::fail("the same text read two ways");
    return 0;
}
