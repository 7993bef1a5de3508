// The script parser on its own: what each kind of line reads as, what each
// kind of mistake is told as (and that the rest of the script still counts),
// and that every example script a tester is given reads without a mistake.

#include "TestEnvironment.h"
#include "UlvoScriptParser.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QtTest>

namespace {

// Writes an action as one line of text, so that a test can compare a whole reading with a plain
// string and a failure shows both. Times come out as bare milliseconds and quoted texts in square
// brackets.
QString actionText(const UlvoScriptAction& action)
{
    // Indexed by the number of a State action, so the order here must follow the parser's numbers
    // and the number must lie in 0 to 3.
    const char* const states[] = { "Stopped", "Playing", "Paused", "Transitioning" };
    // The type stands beside the value because 40 as a number and "40" as a text would otherwise
    // read the same: 40(int) against 40(QString).
    const QString value = action.value.toString() + QLatin1Char('(')
        + QLatin1String(action.value.typeName()) + QLatin1Char(')');
    QStringList values;
    // Six significant digits, the default of QString::number, hide what the float adds when
    // widened: 0.2 prints as 0.2, and 1.0 as 1.
    for (float v : action.progress)
        values << QString::number(double(v));
    // A range of 0 and 1 over 4 s gives "0..1 (range) over 4000"; single values are joined by
    // spaces, as in "0.2 0.6 1 over 1000".
    const QString progress = QStringLiteral("%1%2 over %3")
                                 .arg(values.join(action.range ? QStringLiteral("..")
                                                               : QStringLiteral(" ")),
                                      action.range ? QStringLiteral(" (range)") : QString())
                                 .arg(action.overMs);
    // There is no default case, so a compiler that checks switches over an enum can point out a
    // kind added later and not handled here.
    switch (action.kind) {
    case UlvoScriptAction::State:
        return QStringLiteral("state ") + states[action.number];
    case UlvoScriptAction::Position:
        // Only a relative step forward needs a sign put in front: +1 prints as "+1", while -1
        // brings its own minus and an absolute 30 stays bare.
        return QStringLiteral("position %1%2")
            .arg(action.relative && action.number >= 0 ? QStringLiteral("+") : QString())
            .arg(action.number);
    case UlvoScriptAction::Duration:
        return QStringLiteral("duration %1").arg(action.number);
    case UlvoScriptAction::Metadata:
        // Both texts go in with one call, so a percent sign and digit inside the name cannot be
        // taken for the place of the value.
        return QStringLiteral("metadata %1=%2").arg(action.name, value);
    case UlvoScriptAction::Error:
        // The text goes in last, after the number, so a "%1" inside it stays as written.
        return QStringLiteral("error %1 [%2]").arg(action.number).arg(action.text);
    case UlvoScriptAction::PolicyOverride:
        return QStringLiteral("policy-override %1").arg(action.on ? "on" : "off");
    case UlvoScriptAction::Property:
        return QStringLiteral("property %1=%2").arg(action.name, value);
    case UlvoScriptAction::Buffering:
        return QStringLiteral("buffering ") + progress;
    case UlvoScriptAction::Scanning:
        return QStringLiteral("scanning ") + progress;
    case UlvoScriptAction::FinishItem:
        return QStringLiteral("finish-item");
    case UlvoScriptAction::Rename:
        return QStringLiteral("rename [%1]").arg(action.text);
    case UlvoScriptAction::SignedIn:
        return QStringLiteral("signed-in %1").arg(action.on ? "yes" : "no");
    case UlvoScriptAction::Withdraw:
        return QStringLiteral("withdraw");
    case UlvoScriptAction::Announce:
        return QStringLiteral("announce");
    case UlvoScriptAction::Log:
        return QStringLiteral("log [%1]").arg(action.text);
    case UlvoScriptAction::Answer:
        return QStringLiteral("answer");
    case UlvoScriptAction::AnswerNever:
        return QStringLiteral("answer never");
    case UlvoScriptAction::Refuse:
        return QStringLiteral("refuse");
    }
    // Reached only by a kind that none of the cases names; the odd text then makes the comparison
    // fail visibly.
    return QStringLiteral("?");
}

// "on set volume: after 800 answer", "at 5000: error 3 [decoder gave up]".
QString ruleText(const UlvoScriptRule& rule)
{
    // Kept for a rule that is neither At nor On. An On rule without a subject would end in a
    // space, "on play ", which trimmed() takes off so that it matches the expected text.
    QString trigger = QStringLiteral("start");
    if (rule.trigger == UlvoScriptRule::At)
        trigger = QStringLiteral("at %1").arg(rule.atMs);
    else if (rule.trigger == UlvoScriptRule::On)
        trigger = (QStringLiteral("on ") + rule.event + QLatin1Char(' ') + rule.subject).trimmed();
    // A zero wait or repeat means none and is not written. The wait comes before the repeat, so a
    // step with both reads "after 2000 every 250 position -1".
    QStringList steps;
    for (const UlvoScriptStep& step : rule.steps) {
        QString text;
        if (step.afterMs > 0)
            text += QStringLiteral("after %1 ").arg(step.afterMs);
        if (step.everyMs > 0)
            text += QStringLiteral("every %1 ").arg(step.everyMs);
        steps << text + actionText(step.action);
    }
    return trigger + QStringLiteral(": ") + steps.join(QStringLiteral("; "));
}

// One "line: message" for each mistake kept, and an empty text when there are none. The tests also
// use it as their failure message, so a broken script tells where it went wrong.
QString mistakesText(const UlvoScript& script)
{
    QStringList lines;
    for (const UlvoScript::Mistake& mistake : script.mistakes)
        lines << QStringLiteral("%1: %2").arg(mistake.line).arg(mistake.message);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Each test hands a script text to the parser and looks at the sections, rules and mistakes it
// returns. Qt Test pairs a slot ending in _data with the slot of the same name, which then runs
// once for each row.
class TestScriptParser : public QObject
{
    Q_OBJECT

private slots:
    void readsLines_data();
    void readsLines();
    void tellsMistakes_data();
    void tellsMistakes();
    void readsSections();
    void leavesOutWhatItCannotUse();
    void neverRepeatsAQuotedText();
    void boundsWhatItKeeps();
    void readsEveryExampleScript_data();
    void readsEveryExampleScript();
};

// The first column is the kind of section the line is put in, the second the script line, and the
// third what ruleText() must make of it, which is not script syntax itself.
void TestScriptParser::readsLines_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reading");

    const QString renderer = QStringLiteral("renderer");
    const QString source = QStringLiteral("source");
    // Steps are split at the semicolons and each keeps its own wait: 1.5s becomes 1500 on the
    // second step only, and the repeat of 1s becomes 1000 on the third.
    QTest::newRow("a command, a wait, a repeat")
        << renderer
        << "on play: state Transitioning; after 1.5s: state Playing; every 1s: position +1"
        << "on play: state Transitioning; after 1500 state Playing; every 1000 position +1";
    QTest::newRow("a timed error") << renderer << "at 5s: error 3 \"decoder gave up\""
                                   << "at 5000: error 3 [decoder gave up]";
    QTest::newRow("an error without a message") << renderer << "at 1s: error 99"
                                                << "at 1000: error 99 []";
    // For an answer the wait may follow the word. It is kept in the same place as a wait written
    // in front, so the reading has it first.
    QTest::newRow("a late answer") << renderer << "on set volume: answer after 800ms"
                                   << "on set volume: after 800 answer";
    QTest::newRow("no answer") << renderer << "on request position: answer never"
                               << "on request position: answer never";
    QTest::newRow("an override") << renderer << "at 3s: policy-override on"
                                 << "at 3000: policy-override on";
    QTest::newRow("a withdrawal") << renderer << "at 2s: withdraw"
                                  << "at 2000: withdraw";
    // A range is written in whole percent but kept as fractions, so 0..100 becomes 0..1. A line
    // without "at" or "on" is a rule that runs at the start.
    QTest::newRow("a scanning range, at start") << renderer << "scanning 0..100 over 4s"
                                                << "start: scanning 0..1 (range) over 4000";
    // Without "over" the values are spread over 1000 ms.
    QTest::newRow("buffering values, default time") << renderer << "buffering 0.2 0.6 1.0"
                                                    << "start: buffering 0.2 0.6 1 over 1000";
    QTest::newRow("a rename, at start") << renderer << "rename \"Kitchen speaker\""
                                        << "start: rename [Kitchen speaker]";
    // Keywords and state names match in any case. The capital in "Paused" comes from the table in
    // actionText(), not from the script.
    QTest::newRow("words in any case") << renderer << "ON Play: STATE paused"
                                       << "on play: state Paused";
    // The two waits give 1000 + 500 = 1500. The time after "at" belongs to the trigger and is not
    // added to them.
    QTest::newRow("waits add up") << renderer << "at 1s: after 1s: after 500ms: finish-item"
                                  << "at 1000: after 1500 finish-item";
    QTest::newRow("a wait before a repeat")
        << renderer << "on resume: after 2s: every 250ms: position -1"
        << "on resume: after 2000 every 250 position -1";
    QTest::newRow("an absolute position") << renderer << "at 0.5s: position 30"
                                          << "at 500: position 30";
    // The type follows from how a value is written: a hexadecimal number becomes an int (0xff00ff
    // is 255 * 65536 + 255 = 16711935), a number with a point a double, true or false a bool. A
    // word that is none of these is a text, with quotes or without.
    QTest::newRow("values by their look")
        << renderer
        << "on stop: property volume 40; property colorkey 0xff00ff; property playback-speed 0.5; "
           "property auto-advance false; metadata artist \"Ada Tone\"; metadata genre Jazz"
        << "on stop: property volume=40(int); property colorkey=16711935(int); "
           "property playback-speed=0.5(double); property auto-advance=false(bool); "
           "metadata artist=Ada Tone(QString); metadata genre=Jazz(QString)";
    // A refusal does not end the rule: later steps are still kept, here the error that follows it.
    QTest::newRow("a refusal, then more") << renderer << "on pause: refuse; error 13 \"held\""
                                          << "on pause: refuse; error 13 [held]";
    QTest::newRow("a quote and a backslash in a text")
        << renderer << "at 1s: log \"say \\\"hi\\\" \\\\ there\" # and a comment"
        << "at 1000: log [say \"hi\" \\ there]";
    // Inside quotes a colon, a semicolon and a hash are plain text. Splitting the line before
    // looking at the quotes would break this row.
    QTest::newRow("a colon inside quotes") << renderer << "at 1s: log \"a: b; c # d\""
                                           << "at 1000: log [a: b; c # d]";
    QTest::newRow("a source's sign-in") << source << "on sign-in: after 1s: signed-in yes"
                                        << "on sign-in: after 1000 signed-in yes";
    // A request to a source is answered by the same step as one to a renderer.
    QTest::newRow("a source's slow answer") << source << "on request modelName: answer after 2s"
                                            << "on request modelName: after 2000 answer";
    QTest::newRow("a source's property later")
        << source << "at 3s: property manufacturer \"Example\""
        << "at 3000: property manufacturer=Example(QString)";
}

void TestScriptParser::readsLines()
{
    QFETCH(QString, kind);
    QFETCH(QString, line);
    QFETCH(QString, reading);

    const UlvoScript script = UlvoScriptParser::parse(kind + QStringLiteral(" \"X\"\n") + line
                                                      + QLatin1Char('\n'));
    QVERIFY2(script.mistakes.isEmpty(), qPrintable(mistakesText(script)));
    // QCOMPARE leaves the function when it fails, so the calls of first() below are not reached
    // with an empty list.
    QCOMPARE(script.sections.size(), 1);
    QCOMPARE(script.sections.first().rules.size(), 1);
    QCOMPARE(ruleText(script.sections.first().rules.first()), reading);
    QCOMPARE(script.sections.first().rules.first().line, 2);
}

// The third column is only a part of the expected message, enough to tell the mistake from others.
// Long lists of permitted words are cut short, so a word added at their end does not break the
// row.
void TestScriptParser::tellsMistakes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("mistake");

    const QString renderer = QStringLiteral("renderer");
    const QString source = QStringLiteral("source");
    QTest::newRow("unknown action") << renderer << "on play: stat Playing"
                                    << "unknown action \"stat\" (a renderer has state, position";
    QTest::newRow("unknown event") << renderer << "on plya: state Playing"
                                   << "unknown event \"plya\" (a renderer has play, play-uri";
    QTest::newRow("unknown state") << renderer << "on play: state Running"
                                   << "state: one of Stopped, Playing, Paused, Transitioning";
    // A bare number is refused as a time, since nothing says whether seconds or milliseconds are
    // meant.
    QTest::newRow("a time without a unit") << renderer << "at 5: withdraw"
                                           << "a time like 1.5s or 800ms is expected, not \"5\"";
    QTest::newRow("a time too long") << renderer << "at 90000s: withdraw"
                                     << "90000s is longer than the longest time";
    // The shortest repeat is 10 ms, so 1 ms is refused.
    QTest::newRow("a repeat too fast") << renderer << "every 1ms: position +1"
                                       << "\"every\" needs at least 10 ms";
    // Zero must be refused as well and not pass as "no repeat", which is what a zero in the step
    // means.
    QTest::newRow("a repeat of nothing") << renderer << "on play: every 0s: position +1"
                                         << "\"every\" needs at least 10 ms";
    QTest::newRow("a wait without its colon") << renderer << "on play: after 1s state Playing"
                                              << "\"after\" needs a time, a colon and an action";
    QTest::newRow("on without a colon") << renderer << "on play state Playing"
                                        << "\"on\" needs an event and a colon";
    // The colon comes straight after "at", so there is no time to read.
    QTest::newRow("at without a time") << renderer << "at: withdraw"
                                       << "\"at\" needs a time and a colon";
    QTest::newRow("set without a name") << renderer << "on set: answer"
                                        << "\"set\" needs one name after it";
    QTest::newRow("play with a name") << renderer << "on play volume: state Playing"
                                      << "\"play\" takes nothing after it";
    // The semicolon at the end opens a further step with nothing in it.
    QTest::newRow("an empty step") << renderer << "on play: state Playing;"
                                   << "a step is empty";
    // A colon ends a trigger, a wait or a repeat. An action has none between its name and its
    // value.
    QTest::newRow("a stray colon") << renderer << "on play: state: Playing"
                                   << "a colon where none belongs";
    QTest::newRow("an unclosed quote") << renderer << "at 1s: rename \"Kitchen"
                                       << "a quote is not closed";
    // A name of blanks alone counts as empty.
    QTest::newRow("a rename to nothing") << renderer << "at 1s: rename \"  \""
                                         << "rename: the new name is empty";
    QTest::newRow("a name without quotes") << renderer << "at 1s: rename Kitchen"
                                           << "rename: one text in quotes is expected";
    // Single values are fractions from 0 to 1, unlike the ends of a range, so 20 is told as too
    // large instead of being read as 20 percent.
    QTest::newRow("percent as fractions") << renderer << "buffering 20 60 100"
                                          << "\"20\" is above 1: values are fractions";
    // The upper end of a range may be 100 at most.
    QTest::newRow("a range past 100") << renderer << "scanning 0..150"
                                      << "a range of whole percent like 0..100 is expected";
    QTest::newRow("no progress values") << renderer << "buffering over 2s"
                                        << "buffering: values like 0.2 0.6 1.0";
    QTest::newRow("a position in words") << renderer << "at 1s: position soon"
                                         << "a whole number is expected, not \"soon\"";
    // The lowest code is 0, and the message names both ends of the range.
    QTest::newRow("an error code out of range") << renderer << "at 1s: error -1"
                                                << "-1 is outside 0 to 1000000";
    QTest::newRow("an override of maybe") << renderer << "at 1s: policy-override maybe"
                                          << "on or off is expected, not \"maybe\"";
    QTest::newRow("withdraw with more") << renderer << "at 1s: withdraw now"
                                        << "withdraw: nothing may follow it, not \"now\"";
    // "play" is a command and asks for nothing back, so an answer has no place on its line.
    QTest::newRow("an answer to a command") << renderer << "on play: answer"
                                            << "\"answer\" belongs on an \"on set NAME:\"";
    QTest::newRow("two answers") << renderer << "on request volume: answer; answer"
                                 << "a request is answered once";
    // A refusal must be the first step of an "on" line: once another step has run, the command has
    // already had an effect.
    QTest::newRow("a late refusal") << renderer << "on play: state Playing; refuse"
                                    << "\"refuse\" comes first on an \"on\" line";
    // At a set time there is no command or request that could be refused.
    QTest::newRow("a refusal at a time") << renderer << "at 1s: refuse"
                                         << "\"refuse\" comes first on an \"on\" line";
    // Refusing and answering exclude each other, even with the refusal in its right place.
    QTest::newRow("a refused answer") << renderer << "on request volume: refuse; answer"
                                      << "a refused request gets no answer";
    // An action "announce" exists, but as a line of its own, run at the start, it would repeat
    // what happens anyway. "announce twice" and "announce later" are settings of the section
    // instead.
    QTest::newRow("a bare announce") << renderer << "announce"
                                     << "announce: every object is announced when the script";
    QTest::newRow("a renderer's sign-in") << renderer << "sign-in required"
                                          << "sign-in: a renderer has no sign-in";
    QTest::newRow("a renderer's password") << renderer << "password \"x\""
                                           << "password: a renderer has no sign-in";
    // Sources and renderers have separate lists of actions and events; this row and the next use
    // words that only a renderer knows.
    QTest::newRow("a source's state") << source << "on sign-in: state Playing"
                                      << "a source has no action \"state\"";
    QTest::newRow("a source's play") << source << "on play: log \"x\""
                                     << "unknown event \"play\" (a source has sign-in, sign-out";
    QTest::newRow("a source's set") << source << "on set signIn: log \"x\""
                                    << "unknown event \"set\"";
    // The word may be a password, so the message asks for quotes without this row expecting the
    // word itself in it.
    QTest::newRow("a password without quotes") << source << "password secret"
                                               << "password: one text in quotes is expected";
    QTest::newRow("sign-in without required") << source << "sign-in maybe"
                                              << "sign-in: \"required\" is expected";
}

// Exactly one mistake is required, so a parser that tells the same wrong line twice, or stumbles
// over the next one because of it, fails here.
void TestScriptParser::tellsMistakes()
{
    QFETCH(QString, kind);
    QFETCH(QString, line);
    QFETCH(QString, mistake);

    // The line with the mistake is left out; the one after it still counts.
    const UlvoScript script = UlvoScriptParser::parse(kind + QStringLiteral(" \"X\"\n") + line
                                                      + QStringLiteral("\nat 1s: log \"after\"\n"));
    QCOMPARE(script.mistakes.size(), 1);
    QCOMPARE(script.mistakes.first().line, 2);
    // Compared as a part, since the full message may go on after the words in the row.
    QVERIFY2(script.mistakes.first().message.contains(mistake),
             qPrintable(script.mistakes.first().message));
    QCOMPARE(script.sections.size(), 1);
    QCOMPARE(script.sections.first().rules.size(), 1);
    QCOMPARE(ruleText(script.sections.first().rules.first()),
             QStringLiteral("at 1000: log [after]"));
}

// Settings of a section, such as uuid or account, must land in its own fields and not among its
// rules, and must not leak into the next section.
void TestScriptParser::readsSections()
{
    const UlvoScript script = UlvoScriptParser::parse(
        QString::fromUtf8("\xef\xbb\xbf# a tester's script\r\n"
                          "renderer \"Kitchen\"\r\n"
                          "  announce twice\r\n"
                          "  property volume 30\r\n"
                          "  on play: state Playing\r\n"
                          "renderer \"Hall\"\n"
                          "  uuid hall-1\n"
                          "  announce later\n"
                          "source \"Cloud\"\n"
                          "  sign-in required\n"
                          "  account \"tester\"\n"
                          "  password \"secret\"\n"
                          "  signed-in no\n"
                          "  property modelName \"Cloud one\"\n"
                          "source \"Disk\"\n"));
    QVERIFY2(script.mistakes.isEmpty(), qPrintable(mistakesText(script)));
    QCOMPARE(script.sections.size(), 4);

    const UlvoScriptSection& kitchen = script.sections.at(0);
    QCOMPARE(kitchen.kind, UlvoScriptSection::Renderer);
    QCOMPARE(kitchen.name, QStringLiteral("Kitchen"));
    // A section without a uuid of its own gets one made from its kind and a number.
    QCOMPARE(kitchen.uuid, QStringLiteral("scripted-renderer-1"));
    QCOMPARE(kitchen.line, 2);
    QVERIFY(kitchen.announceTwice && !kitchen.announceLater);
    QCOMPARE(kitchen.properties.size(), 1);
    QCOMPARE(kitchen.properties.first().first, QStringLiteral("volume"));
    // The value has to be an int, as the unquoted 30 in the script is written as a number.
    QCOMPARE(kitchen.properties.first().second, QVariant(30));
    QCOMPARE(kitchen.rules.size(), 1);

    const UlvoScriptSection& hall = script.sections.at(1);
    QCOMPARE(hall.uuid, QStringLiteral("hall-1"));
    QVERIFY(hall.announceLater && !hall.announceTwice);

    const UlvoScriptSection& cloud = script.sections.at(2);
    QCOMPARE(cloud.kind, UlvoScriptSection::Source);
    QCOMPARE(cloud.uuid, QStringLiteral("scripted-source-1"));
    QVERIFY(cloud.signInRequired);
    QCOMPARE(cloud.account, QStringLiteral("tester"));
    QCOMPARE(cloud.password, QStringLiteral("secret"));
    // Signed in has three states: 0 for "no" here, and -1 for the last section, where the script
    // says nothing about it.
    QCOMPARE(cloud.signedIn, 0);
    // The second source gets number 2, although it is the fourth section: the renderers before it
    // do not count.
    QCOMPARE(script.sections.at(3).uuid, QStringLiteral("scripted-source-2"));
    QCOMPARE(script.sections.at(3).signedIn, -1);
}

// A header that cannot be used takes its lines with it, so they neither add mistakes nor end up in
// the section before or after.
void TestScriptParser::leavesOutWhatItCannotUse()
{
    const UlvoScript script = UlvoScriptParser::parse(
        QStringLiteral("at 1s: withdraw\n" // 1: before any section
                       "at 2s: withdraw\n" // 2: told once only
                       "renderer Kitchen\n" // 3: no quotes: the section is left out
                       "  on play: state Playing\n" // 4: left out with it, silently
                       "renderer \"Hall\"\n" // 5
                       "  uuid same\n"
                       "  on play: state Playing\n"
                       "source \"Cloud\"\n" // 8: the uuid is the hall's
                       "  uuid same\n"
                       "renderer \"Attic\n" // 10: an unclosed quote in a header
                       "  on play: state Playing\n" // 11: left out with it
                       "source \"Disk\"\n")); // 12
    // Messages are joined by line breaks, so three breaks stand for four mistakes.
    QCOMPARE(mistakesText(script).count(QLatin1Char('\n')) + 1, 4);
    QCOMPARE(script.mistakes.at(0).line, 1);
    QVERIFY(script.mistakes.at(0).message.contains(QStringLiteral("before the first section")));
    QCOMPARE(script.mistakes.at(1).line, 3);
    QVERIFY(script.mistakes.at(1).message.contains(QStringLiteral("needs a name in quotes")));
    QCOMPARE(script.mistakes.at(2).line, 8);
    QVERIFY(script.mistakes.at(2).message.contains(
        QStringLiteral("uuid \"same\" is already used by the section at line 5")));
    QCOMPARE(script.mistakes.at(3).line, 10);
    QVERIFY(script.mistakes.at(3).message.contains(QStringLiteral("a quote is not closed")));
    // Of five headers two remain: Kitchen has no quotes, Cloud repeats a uuid and Attic has an
    // open quote.
    QCOMPARE(script.sections.size(), 2);
    QCOMPARE(script.sections.at(0).name, QStringLiteral("Hall"));
    QCOMPARE(script.sections.at(0).rules.size(), 1);
    QCOMPARE(script.sections.at(1).name, QStringLiteral("Disk"));
}

void TestScriptParser::neverRepeatsAQuotedText()
{
    // Whatever is wrong around it, a quoted text (a password among them)
    // never appears in a mistake.
    const QString secret = QStringLiteral("hunter2-secret");
    // Each line puts the text where a name, a time, a value or nothing at all is expected, so that
    // messages which normally quote the wrong word are tried with a quoted one.
    const QStringList lines{
        QStringLiteral("password \"%1\" \"%1\""), QStringLiteral("refuse \"%1\""),
        QStringLiteral("at \"%1\": withdraw"),    QStringLiteral("at 1s: signed-in \"%1\""),
        QStringLiteral("on \"%1\": log \"x\""),   QStringLiteral("at 1s: property \"%1\" 1"),
        QStringLiteral("uuid \"%1\" more"),       QStringLiteral("every \"%1\": log \"x\""),
    };
    QString text = QStringLiteral("source \"Cloud\"\n");
    // One call of arg() fills both places in the line that holds the text twice.
    for (const QString& line : lines)
        text += line.arg(secret) + QLatin1Char('\n');
    const UlvoScript script = UlvoScriptParser::parse(text);
    // One mistake per line proves that every line was refused. Without this a line read without
    // complaint would pass the next check for nothing.
    QCOMPARE(script.mistakes.size(), lines.size());
    QVERIFY2(!mistakesText(script).contains(secret), qPrintable(mistakesText(script)));
}

// A long broken script must not fill memory with sections or messages: both lists stop at their
// maximum, and mistakes beyond it are only counted.
void TestScriptParser::boundsWhatItKeeps()
{
    QString text;
    // Five sections more than the limit, each with one wrong line. With a limit of 10 that would
    // be 15 headers, giving 10 mistakes for the wrong lines in kept sections and 5 for the headers
    // too many, 15 together.
    for (int i = 0; i < UlvoScriptParser::MaximumSections + 5; ++i)
        text += QStringLiteral("renderer \"R%1\"\nnonsense\n").arg(i);
    const UlvoScript script = UlvoScriptParser::parse(text);
    QCOMPARE(script.sections.size(), UlvoScriptParser::MaximumSections);
    QCOMPARE(script.mistakes.size(), UlvoScriptParser::MaximumMistakes);
    // One for each section's nonsense line, one for each section too many
    // (whose lines are left out unread).
    QCOMPARE(script.mistakes.size() + script.moreMistakes, UlvoScriptParser::MaximumSections + 5);
}

void TestScriptParser::readsEveryExampleScript_data()
{
    QTest::addColumn<QString>("path");
    const QDir examples(QStringLiteral(ULVO_EXAMPLE_SCRIPTS));
    const QStringList names = examples.entryList({ QStringLiteral("*.ulvo") }, QDir::Files);
    // A wrong or empty folder would give no rows and so no script would be read; the least number
    // makes that a failure.
    QVERIFY(names.size() >= 9);
    // The file name is the name of the row, so a failure tells which script is broken.
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << examples.filePath(name);
}

void TestScriptParser::readsEveryExampleScript()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const UlvoScript script = UlvoScriptParser::parse(QString::fromUtf8(file.readAll()));
    QVERIFY2(script.mistakes.isEmpty(), qPrintable(mistakesText(script)));
    // An empty file, or one with comments alone, has no mistakes either, so a section is asked for
    // as well.
    QVERIFY(!script.sections.isEmpty());
}

ULVO_TEST_MAIN(TestScriptParser)
#include "tst_scripted_parser.moc"
