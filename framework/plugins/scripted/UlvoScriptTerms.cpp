/*
 * Turns tokens of a script line into typed values and words the mistakes when one does not fit.
 * The parsers keep no state: those that can fail return false with `mistake` set, and a caller
 * must not use the result then. Bare words and quoted texts are kept apart throughout, so a quoted
 * "on" or "40" is never read as a switch or a number. Messages name the token through shown(),
 * which hides quoted content, or quote a word through quoted(), which shortens it.
 */
#include "UlvoScriptTerms.h"

#include <cmath>

namespace {

// Digits with at most one decimal point, nothing else.
bool isDecimal(const QString& text)
{
    // At least one digit is needed: "5", "5." and ".5" pass, while "" and "." do not. Signs and
    // exponents are refused, so whatever passes is never negative.
    bool digit = false;
    bool point = false;
    for (const QChar c : text) {
        // isDigit() also accepts digits of other scripts; the limit below 128 keeps to 0 to 9.
        if (c.isDigit() && c.unicode() < 128) {
            digit = true;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digit;
}

} // namespace

bool UlvoScriptTerms::time(const UlvoScriptToken& token, int* ms, QString* mistake)
{
    // A token that is not a bare word becomes an empty string here, matches no unit and ends in
    // the common mistake below.
    const QString word = token.type == UlvoScriptToken::Word ? token.text.toLower() : QString();
    double scale = 0;
    QString number;
    // "ms" has to be tried before "s", since "800ms" ends with both; the other order would leave
    // "800m", which is no number.
    if (word.endsWith(QLatin1String("ms"))) {
        scale = 1;
        number = word.left(word.size() - 2);
    } else if (word.endsWith(QLatin1Char('s'))) {
        scale = 1000;
        number = word.left(word.size() - 1);
    }
    // A scale still at 0 means no unit was found, so a plain "5" is refused instead of being taken
    // as seconds or milliseconds.
    if (scale == 0 || !isDecimal(number)) {
        *mistake = QStringLiteral("a time like 1.5s or 800ms is expected, not %1")
                       .arg(shown(token));
        return false;
    }
    const double value = number.toDouble() * scale;
    // Compared as a double, before rounding, so the conversion to int below cannot overflow.
    // "86400s" is exactly the maximum and passes; "1.5s" gives 1500.
    if (value > MaximumMs) {
        *mistake = QStringLiteral("%1 is longer than the longest time a script may name (24 h)")
                       .arg(word);
        return false;
    }
    *ms = int(std::lround(value));
    return true;
}

bool UlvoScriptTerms::wholeNumber(const UlvoScriptToken& token, int minimum, int maximum,
                                  int* number, QString* mistake)
{
    bool ok = false;
    // Read as 64 bits so that a number too large for an int, such as 3000000000, is reported as
    // out of range and not as something other than a number.
    const qlonglong value = token.type == UlvoScriptToken::Word ? token.text.toLongLong(&ok) : 0;
    if (!ok) {
        *mistake = QStringLiteral("a whole number is expected, not %1").arg(shown(token));
        return false;
    }
    if (value < minimum || value > maximum) {
        *mistake = QStringLiteral("%1 is outside %2 to %3").arg(value).arg(minimum).arg(maximum);
        return false;
    }
    *number = int(value);
    return true;
}

bool UlvoScriptTerms::onOff(const UlvoScriptToken& token, bool* on, QString* mistake)
{
    // isWord() ignores case and matches bare words alone, so ON is accepted and a quoted "on" is
    // not.
    for (const char* word : { "on", "yes", "true" }) {
        if (token.isWord(word)) {
            *on = true;
            return true;
        }
    }
    for (const char* word : { "off", "no", "false" }) {
        if (token.isWord(word)) {
            *on = false;
            return true;
        }
    }
    *mistake = QStringLiteral("on or off is expected, not %1").arg(shown(token));
    return false;
}

QVariant UlvoScriptTerms::value(const UlvoScriptToken& token)
{
    if (token.type != UlvoScriptToken::Word)
        return token.text;
    // Fewer words count as a switch here than in onOff(): "on" and "yes" stay text.
    if (token.isWord("true") || token.isWord("false"))
        return token.isWord("true");
    bool ok = false;
    // The prefix is cut off before parsing: "0xff" leaves "ff", read in base 16 as 255. Other
    // words are read in base 10 even with leading zeros, so "010" is 10.
    const bool hex = token.text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive);
    const int number = hex ? token.text.mid(2).toInt(&ok, 16) : token.text.toInt(&ok, 10);
    if (ok)
        return number;
    // Reached by fractions and also by whole numbers beyond int, so 3000000000 becomes a double.
    const double decimal = token.text.toDouble(&ok);
    if (ok && std::isfinite(decimal))
        return decimal;
    return token.text;
}

bool UlvoScriptTerms::progress(const QVector<UlvoScriptToken>& tokens, QVector<float>* values,
                               bool* range, QString* mistake)
{
    // Cleared first so that nothing from an earlier call remains. After a failure the list may
    // still hold the fractions read before the bad one.
    values->clear();
    *range = tokens.size() == 1 && tokens.first().type == UlvoScriptToken::Word
        && tokens.first().text.contains(QLatin1String(".."));
    if (*range)
        return percentRange(tokens.first().text, values, mistake);
    if (tokens.isEmpty()) {
        *mistake = QStringLiteral("values like 0.2 0.6 1.0 or a range like 0..100 are expected");
        return false;
    }
    for (const UlvoScriptToken& token : tokens) {
        // isDecimal() admits no sign, which is why only the upper bound is checked below.
        if (token.type != UlvoScriptToken::Word || !isDecimal(token.text)) {
            *mistake = QStringLiteral("%1 is not a fraction like 0.5").arg(shown(token));
            return false;
        }
        const double value = token.text.toDouble();
        if (value > 1.0) {
            *mistake = QStringLiteral("%1 is above 1: values are fractions (0.5 is half); "
                                      "write a range like 0..100 for percent")
                           .arg(quoted(token.text));
            return false;
        }
        values->append(float(value));
    }
    return true;
}

bool UlvoScriptTerms::percentRange(const QString& word, QVector<float>* values, QString* mistake)
{
    // For "20..80" the dots are at 2, so the parts are "20" and "80" and the result is 0.2 and
    // 0.8. An open end such as "..100" leaves an empty part, which fails to parse. The order is
    // not checked: "80..20" is a valid falling range.
    const int dots = word.indexOf(QLatin1String(".."));
    bool firstOk = false;
    bool lastOk = false;
    const int first = word.left(dots).toInt(&firstOk);
    const int last = word.mid(dots + 2).toInt(&lastOk);
    if (!firstOk || !lastOk || first < 0 || last < 0 || first > 100 || last > 100) {
        *mistake = QStringLiteral("a range of whole percent like 0..100 is expected, not %1")
                       .arg(quoted(word));
        return false;
    }
    *values = { float(first) / 100.0f, float(last) / 100.0f };
    return true;
}

QString UlvoScriptTerms::shown(const UlvoScriptToken& token)
{
    // A quoted text may be anything, a password among them: never repeated.
    if (token.type == UlvoScriptToken::Text)
        return QStringLiteral("a text in quotes");
    return quoted(token.text);
}

QString UlvoScriptTerms::quoted(const QString& word)
{
    // Mistakes quote what the tester wrote; a word runs to the end of a long
    // line at most, and the log line stays readable.
    constexpr int Shown = 40;
    // The limit counts the word alone; the dots and the quotes come on top of it.
    const QString shown = word.size() > Shown ? word.left(Shown) + QStringLiteral("...") : word;
    return QLatin1Char('"') + shown + QLatin1Char('"');
}
