/*
 * Turns a script's text into an UlvoScript in one pass over its lines and a closing check.
 * parseLine() splits a line into tokens and sends them to parseHeader(), which opens a section, or
 * to parseEntry(), which adds a directive or a rule to the section last opened. m_current and
 * m_skipping carry the state from line to line: a header that fails makes the parser pass over
 * everything up to the next good one. finish() has to come last, because a section's uuid may be
 * set on any line below its header.
 */
#include "UlvoScriptParser.h"

#include "UlvoScriptActionParser.h"
#include "UlvoScriptTerms.h"
#include "UlvoScriptTokenizer.h"

#include <QStringList>

#include <algorithm>

namespace {

// Events that stand alone after "on". "set" and "request" are missing because a name must follow
// them: takesSubject() accepts those two, and eventNames() adds them to the list shown in
// mistakes.
const char* const RendererEvents[] = { "play",        "play-uri", "pause",          "pause-at",
                                       "resume",      "stop",     "next",           "previous",
                                       "go-to-index", "seek",     "assign-playlist" };
const char* const SourceEvents[] = { "sign-in", "sign-out" };
const char* const LeftOut = "; the lines up to the next renderer or source are left out";

bool isHeaderWord(const UlvoScriptToken& token)
{
    return token.isWord("renderer") || token.isWord("source");
}

bool isDirectiveWord(const UlvoScriptToken& token)
{
    for (const char* word :
         { "uuid", "announce", "property", "account", "password", "sign-in", "signed-in" }) {
        if (token.isWord(word))
            return true;
    }
    return false;
}

// Works on the raw text, as it is needed for lines the tokenizer could not split.
bool startsAsHeader(const QString& text)
{
    const QString start = text.trimmed().section(QLatin1Char(' '), 0, 0).toLower();
    return start == QLatin1String("renderer") || start == QLatin1String("source");
}

QString eventNames(UlvoScriptSection::Kind kind)
{
    QStringList names;
    if (kind == UlvoScriptSection::Renderer) {
        for (const char* event : RendererEvents)
            names << QLatin1String(event);
        names << QStringLiteral("set NAME");
    } else {
        for (const char* event : SourceEvents)
            names << QLatin1String(event);
    }
    names << QStringLiteral("request NAME");
    return names.join(QStringLiteral(", "));
}

bool takesSubject(const QString& event, UlvoScriptSection::Kind kind)
{
    return event == QLatin1String("request")
        || (event == QLatin1String("set") && kind == UlvoScriptSection::Renderer);
}

bool isEvent(const QString& event, UlvoScriptSection::Kind kind)
{
    if (kind == UlvoScriptSection::Renderer) {
        for (const char* name : RendererEvents) {
            if (event == QLatin1String(name))
                return true;
        }
    } else {
        for (const char* name : SourceEvents) {
            if (event == QLatin1String(name))
                return true;
        }
    }
    return false;
}

bool isAnswer(const UlvoScriptStep& step)
{
    return step.action.kind == UlvoScriptAction::Answer
        || step.action.kind == UlvoScriptAction::AnswerNever;
}

} // namespace

UlvoScript UlvoScriptParser::parse(const QString& text)
{
    UlvoScriptParser parser;
    int start = 0;
    int line = 0;
    // With "a\nb" start goes 0, 2, 4 and the loop ends: when no newline is found, the end of the
    // text closes the last line. Text that is empty or ends in a newline yields one more, empty
    // line.
    while (start <= text.size()) {
        int end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        QString lineText = text.mid(start, end - start);
        if (lineText.endsWith(QLatin1Char('\r')))
            lineText.chop(1);
        // A byte order mark left here would become part of the first word, and a "renderer" on the
        // first line would not be recognised.
        if (line == 0 && lineText.startsWith(QChar(0xfeff)))
            lineText.remove(0, 1);
        parser.parseLine(++line, lineText);
        start = end + 1;
    }
    parser.finish();
    return parser.m_script;
}

void UlvoScriptParser::parseLine(int line, const QString& text)
{
    Tokens tokens;
    QString why;
    if (!UlvoScriptTokenizer::split(text, &tokens, &why)) {
        // A header that cannot be split must still end the section before it; otherwise the lines
        // below it would be added to the wrong object.
        if (startsAsHeader(text)) {
            m_current = -1;
            m_skipping = true;
            why += QLatin1String(LeftOut);
        }
        // The second test is needed because a broken header has just set m_skipping itself and
        // must still be reported. Other broken lines of a left-out section stay silent.
        if (!m_skipping || startsAsHeader(text))
            mistake(line, why);
        return;
    }
    if (tokens.isEmpty())
        return;
    if (isHeaderWord(tokens.first()))
        parseHeader(line, tokens);
    else
        parseEntry(line, tokens);
}

void UlvoScriptParser::parseHeader(int line, const Tokens& tokens)
{
    const bool renderer = tokens.first().isWord("renderer");
    // Set before the checks, so that each early return leaves the parser skipping; only a complete
    // header clears m_skipping at the end.
    m_current = -1;
    m_skipping = true;
    if (tokens.size() != 2 || tokens.at(1).type != UlvoScriptToken::Text
        || tokens.at(1).text.trimmed().isEmpty()) {
        mistake(line,
                QStringLiteral("a %1 needs a name in quotes, as in %1 \"Kitchen\"%2")
                    .arg(renderer ? QStringLiteral("renderer") : QStringLiteral("source"),
                         QLatin1String(LeftOut)));
        return;
    }
    if (m_script.sections.size() >= MaximumSections) {
        mistake(line,
                QStringLiteral("more than %1 renderers and sources%2")
                    .arg(MaximumSections)
                    .arg(QLatin1String(LeftOut)));
        return;
    }
    UlvoScriptSection section;
    section.kind = renderer ? UlvoScriptSection::Renderer : UlvoScriptSection::Source;
    section.name = tokens.at(1).text;
    section.line = line;
    // Each kind counts its own accepted headers: renderer, source, renderer become
    // scripted-renderer-1, scripted-source-1 and scripted-renderer-2. The number is used up even
    // if a uuid line replaces the default later, so that line does not renumber the sections after
    // it.
    const int number = ++m_defaultUuids[section.kind];
    section.uuid = QStringLiteral("scripted-%1-%2")
                       .arg(renderer ? QStringLiteral("renderer") : QStringLiteral("source"))
                       .arg(number);
    m_script.sections.append(section);
    m_current = m_script.sections.size() - 1;
    m_skipping = false;
}

void UlvoScriptParser::parseEntry(int line, const Tokens& tokens)
{
    // The mistake recorded for the header already covers these lines.
    if (m_skipping)
        return;
    // Only reached before the first header, since a failed one sets m_skipping. Told once, so that
    // a long run of stray lines does not fill the list of mistakes.
    if (m_current < 0) {
        if (!m_toldOutside) {
            mistake(line,
                    QStringLiteral("a line before the first section; start with "
                                   "renderer \"NAME\" or source \"NAME\""));
            m_toldOutside = true;
        }
        return;
    }
    QString why;
    const UlvoScriptToken& first = tokens.first();
    // A directive describes the object and goes into the section at once; other lines become
    // rules. "sign-in" is both a directive and an event of a source, and the "on" in front is what
    // makes the line a rule.
    if (!first.isWord("on") && !first.isWord("at") && isDirectiveWord(first)) {
        if (!parseDirective(tokens, &why))
            mistake(line, why);
        return;
    }
    UlvoScriptRule rule;
    rule.line = line;
    int next = 0;
    // The order matters: parseTrigger() sets where the steps begin, and checkRule() needs the
    // trigger and all the steps. The rule stays local until then, so a line that fails halfway
    // leaves nothing in the section.
    if (!parseTrigger(tokens, &rule, &next, &why) || !parseSteps(tokens, next, &rule, &why)
        || !checkRule(rule, &why)) {
        mistake(line, why);
        return;
    }
    // Checked last, so that a faulty line past the limit still gets its own mistake.
    if (section().rules.size() >= MaximumRules) {
        mistake(line,
                QStringLiteral("more than %1 lines in this section; this one is left out")
                    .arg(MaximumRules));
        return;
    }
    section().rules.append(rule);
}

// Finds what sets the line off and puts the index of the first step's first token in *next. The
// `mistake` parameter here and in the methods below hides the method of that name: they only fill
// in the text, and parseEntry() records it with the line number.
bool UlvoScriptParser::parseTrigger(const Tokens& tokens, UlvoScriptRule* rule, int* next,
                                    QString* mistake)
{
    // Only the first colon can end a trigger. Later ones belong to the steps, as in "on play:
    // after 1s: state Playing".
    int colon = -1;
    for (int i = 0; i < tokens.size() && colon < 0; ++i) {
        if (tokens.at(i).type == UlvoScriptToken::Colon)
            colon = i;
    }
    if (tokens.first().isWord("on")) {
        if (colon < 0) {
            *mistake = QStringLiteral("\"on\" needs an event and a colon, as in "
                                      "on play: state Playing");
            return false;
        }
        rule->trigger = UlvoScriptRule::On;
        *next = colon + 1;
        // In "on set volume: ..." the colon is token 3, so mid(1, 2) takes "set volume" and the
        // steps begin at token 4. With "on:" the list is empty, which parseEvent() refuses.
        return parseEvent(tokens.mid(1, colon - 1), rule, mistake);
    }
    if (tokens.first().isWord("at")) {
        if (colon != 2) {
            *mistake = QStringLiteral("\"at\" needs a time and a colon, as in at 5s: withdraw");
            return false;
        }
        rule->trigger = UlvoScriptRule::At;
        *next = 3;
        return UlvoScriptTerms::time(tokens.at(1), &rule->atMs, mistake);
    }
    // Without a trigger the steps begin at the first token, and a colon found above is left for
    // parseStep() to judge.
    rule->trigger = UlvoScriptRule::AtStart;
    *next = 0;
    return true;
}

bool UlvoScriptParser::parseEvent(const Tokens& words, UlvoScriptRule* rule, QString* mistake)
{
    const UlvoScriptSection::Kind kind = section().kind;
    for (const UlvoScriptToken& word : words) {
        if (word.type != UlvoScriptToken::Word) {
            *mistake = QStringLiteral("an event is a word, not a text in quotes");
            return false;
        }
    }
    const QString event = words.isEmpty() ? QString() : words.first().text.toLower();
    const bool subject = takesSubject(event, kind);
    if (words.isEmpty() || (!subject && !isEvent(event, kind))) {
        *mistake = QStringLiteral("unknown event %1 (a %2 has %3)")
                       .arg(words.isEmpty() ? QStringLiteral("\"\"")
                                            : UlvoScriptTerms::quoted(words.first().text),
                            kind == UlvoScriptSection::Renderer ? QStringLiteral("renderer")
                                                                : QStringLiteral("source"),
                            eventNames(kind));
        return false;
    }
    if (words.size() != (subject ? 2 : 1)) {
        *mistake = subject
            ? QStringLiteral("\"%1\" needs one name after it, as in on %1 volume:").arg(event)
            : QStringLiteral("\"%1\" takes nothing after it").arg(event);
        return false;
    }
    // The event is kept in lower case but the subject as written, and UlvoScriptRule::matches()
    // compares both exactly: "on SET Volume:" is stored as "set" and "Volume".
    rule->event = event;
    if (subject)
        rule->subject = words.at(1).text;
    return true;
}

bool UlvoScriptParser::parseSteps(const Tokens& tokens, int from, UlvoScriptRule* rule,
                                  QString* mistake)
{
    Tokens step;
    // Runs one past the last token, so that the end of the line closes a step just as a semicolon
    // does. "state Playing; after 1s: withdraw" gives two steps, while a ";" at the end leaves an
    // empty one and the whole line is refused.
    for (int i = from; i <= tokens.size(); ++i) {
        if (i < tokens.size() && tokens.at(i).type != UlvoScriptToken::Semicolon) {
            step.append(tokens.at(i));
            continue;
        }
        if (step.isEmpty()) {
            *mistake = QStringLiteral("a step is empty: an action is missing before \";\" "
                                      "or at the end of the line");
            return false;
        }
        UlvoScriptStep parsed;
        if (!parseStep(step, &parsed, mistake))
            return false;
        rule->steps.append(parsed);
        step.clear();
    }
    return true;
}

// Reads the waits in front of an action, then the action. The step must come in fresh, because
// waits are added to what it holds and an earlier period counts as a second "every".
bool UlvoScriptParser::parseStep(const Tokens& tokens, UlvoScriptStep* step, QString* mistake)
{
    int i = 0;
    // Each prefix takes three tokens: the word, a time and a colon. Waits add up, but a period may
    // be given only once: "after 1s: after 2s: every 1s: announce" gives an afterMs of 3000 and an
    // everyMs of 1000.
    while (i < tokens.size() && (tokens.at(i).isWord("after") || tokens.at(i).isWord("every"))) {
        const bool every = tokens.at(i).isWord("every");
        if (i + 2 >= tokens.size() || tokens.at(i + 2).type != UlvoScriptToken::Colon) {
            *mistake = QStringLiteral("\"%1\" needs a time, a colon and an action, as in "
                                      "%1 1s: state Playing")
                           .arg(every ? QStringLiteral("every") : QStringLiteral("after"));
            return false;
        }
        int ms = 0;
        if (!UlvoScriptTerms::time(tokens.at(i + 1), &ms, mistake))
            return false;
        if (every && (step->everyMs > 0 || ms < UlvoScriptTerms::MinimumPeriodMs)) {
            *mistake = step->everyMs > 0 ? QStringLiteral("one \"every\" to a step")
                                         : QStringLiteral("\"every\" needs at least %1 ms")
                                               .arg(UlvoScriptTerms::MinimumPeriodMs);
            return false;
        }
        if (every)
            step->everyMs = ms;
        else
            step->afterMs += ms;
        i += 3;
    }
    // The loop stops at the first other word, so the "after" in "answer after 1s" stays with the
    // action. Valid prefixes have used up their colons, so one found here is out of place.
    const Tokens action = tokens.mid(i);
    for (const UlvoScriptToken& token : action) {
        if (token.type == UlvoScriptToken::Colon) {
            *mistake = QStringLiteral("a colon where none belongs (after a trigger, "
                                      "\"after TIME\" or \"every TIME\")");
            return false;
        }
    }
    // A wait written inside the action comes back separately and joins those in front of it:
    // "after 1s: answer after 2s" waits 3000 ms in all.
    int extraAfterMs = 0;
    if (!UlvoScriptActionParser::parse(action, section().kind, &step->action, &extraAfterMs,
                                       mistake)) {
        return false;
    }
    step->afterMs += extraAfterMs;
    return true;
}

bool UlvoScriptParser::parseDirective(const Tokens& tokens, QString* mistake)
{
    UlvoScriptSection& into = section();
    const UlvoScriptToken& word = tokens.first();
    const bool source = into.kind == UlvoScriptSection::Source;
    const bool oneArgument = tokens.size() == 2;
    // These two go through the action parser with the directive word included, but the result is
    // stored in the section instead of becoming a step. Repeated properties are all kept in their
    // order; of several signed-in lines the last one counts.
    if (word.isWord("property") || word.isWord("signed-in")) {
        UlvoScriptAction action;
        int extraAfterMs = 0;
        if (!UlvoScriptActionParser::parse(tokens, into.kind, &action, &extraAfterMs, mistake))
            return false;
        if (action.kind == UlvoScriptAction::Property)
            into.properties.append({ action.name, action.value });
        else
            into.signedIn = action.on ? 1 : 0;
        return true;
    }
    if (word.isWord("uuid")) {
        if (!oneArgument || tokens.at(1).type == UlvoScriptToken::Colon
            || tokens.at(1).type == UlvoScriptToken::Semicolon
            || tokens.at(1).text.trimmed().isEmpty()) {
            *mistake = QStringLiteral("uuid: one word or text is expected");
            return false;
        }
        // Replaces the default from parseHeader(). Clashes with other sections are left to
        // finish(), as later sections have not been read yet.
        into.uuid = tokens.at(1).text;
        return true;
    }
    if (word.isWord("announce")) {
        if (oneArgument && (tokens.at(1).isWord("twice") || tokens.at(1).isWord("later"))) {
            // Both flags are written each time, so the last announce line wins and the two are
            // never set together.
            into.announceTwice = tokens.at(1).isWord("twice");
            into.announceLater = tokens.at(1).isWord("later");
            return true;
        }
        *mistake = QStringLiteral("announce: every object is announced when the script starts; "
                                  "write announce twice, announce later, or at 5s: announce");
        return false;
    }
    // The directives above suit both kinds of section; sign-in, account and password, which are
    // left, need a source.
    if (!source) {
        *mistake = QStringLiteral("%1: a renderer has no sign-in (account, password, sign-in "
                                  "and signed-in belong to a source)")
                       .arg(word.text.toLower());
        return false;
    }
    if (word.isWord("sign-in")) {
        if (oneArgument && tokens.at(1).isWord("required")) {
            into.signInRequired = true;
            return true;
        }
        *mistake = QStringLiteral("sign-in: \"required\" is expected");
        return false;
    }
    if (!oneArgument || tokens.at(1).type != UlvoScriptToken::Text) {
        *mistake = QStringLiteral("%1: one text in quotes is expected").arg(word.text.toLower());
        return false;
    }
    if (word.isWord("account"))
        into.account = tokens.at(1).text;
    else
        into.password = tokens.at(1).text;
    return true;
}

// Checks what no step shows by itself: whether its action suits the trigger and the steps around
// it. Needs the finished waits and periods, so it runs after parseSteps().
bool UlvoScriptParser::checkRule(const UlvoScriptRule& rule, QString* mistake) const
{
    const bool request = rule.trigger == UlvoScriptRule::On
        && (rule.event == QLatin1String("set") || rule.event == QLatin1String("request"));
    int answers = 0;
    bool refused = false;
    for (int i = 0; i < rule.steps.size(); ++i) {
        const UlvoScriptStep& step = rule.steps.at(i);
        if (isAnswer(step)) {
            if (!request) {
                *mistake = QStringLiteral("\"answer\" belongs on an \"on set NAME:\" or "
                                          "\"on request NAME:\" line");
                return false;
            }
            // AnswerNever counts as an answer too. A repeated one is refused because a request has
            // a single reply: UlvoScriptRun::perform() clears its callback before calling it.
            if (++answers > 1 || step.everyMs > 0) {
                *mistake = QStringLiteral("a request is answered once");
                return false;
            }
        }
        if (step.action.kind == UlvoScriptAction::Refuse) {
            // Refusing i > 0 also means that a line holds at most one refusal.
            if (rule.trigger != UlvoScriptRule::On || i > 0 || step.afterMs > 0
                || step.everyMs > 0) {
                *mistake = QStringLiteral("\"refuse\" comes first on an \"on\" line, "
                                          "without a wait");
                return false;
            }
            refused = true;
        }
    }
    // Tested after the loop, since in "refuse; answer" on a request line each step passes its own
    // test and only the pair is wrong.
    if (refused && answers > 0) {
        *mistake = QStringLiteral("a refused request gets no answer");
        return false;
    }
    return true;
}

// Drops sections whose uuid is taken and puts the mistakes in line order. This waits for the end
// of the text because a uuid line may set any value, even one equal to another section's default.
void UlvoScriptParser::finish()
{
    QHash<QString, int> lines;
    QVector<UlvoScriptSection> kept;
    for (const UlvoScriptSection& section : qAsConst(m_script.sections)) {
        const auto used = lines.constFind(section.uuid);
        if (used != lines.constEnd()) {
            mistake(section.line,
                    QStringLiteral("uuid %1 is already used by the section at "
                                   "line %2; this section is left out")
                        .arg(UlvoScriptTerms::quoted(section.uuid))
                        .arg(used.value()));
            continue;
        }
        lines.insert(section.uuid, section.line);
        kept.append(section);
    }
    m_script.sections = kept;
    // The mistakes found just above were appended after those of later lines. A stable sort keeps
    // mistakes of the same line in the order they were found.
    std::stable_sort(
        m_script.mistakes.begin(), m_script.mistakes.end(),
        [](const UlvoScript::Mistake& a, const UlvoScript::Mistake& b) { return a.line < b.line; });
}

// Past the limit mistakes are only counted, so the list holds the first 50 found; finish() sorts
// those, and a duplicate uuid found after that shows up in the count alone.
void UlvoScriptParser::mistake(int line, const QString& message)
{
    if (m_script.mistakes.size() < MaximumMistakes)
        m_script.mistakes.append({ line, message });
    else
        ++m_script.moreMistakes;
}

// Call it only while m_current is a valid index, which parseEntry() makes sure of before it calls
// the methods that use it. The reference does not outlast an append to the sections.
UlvoScriptSection& UlvoScriptParser::section()
{
    return m_script.sections[m_current];
}
