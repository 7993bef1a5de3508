/*
 * Translates a small part of SPARQL into a field query. tokenize() cuts the text into words,
 * brackets and dots, and Parser walks them once from front to back, keeping terms and variable
 * bindings as written. Terms become fields only after the whole text has been read, because SELECT
 * names variables that WHERE binds later. On failure the first reason stays in the result, whose
 * query may then be half filled, so callers check isValid() first.
 */
#include "UlvoSparqlTranslator.h"

#include <QHash>
#include <QMap>

namespace {

using Field = UlvoFieldQuery::Field;

// Brackets are tokens even when written against a word: "nfo:fileName(?v)" gives "nfo:fileName",
// "(", "?v" and ")". Quotes have no special meaning here.
QStringList tokenize(const QString& text)
{
    QStringList tokens;
    QString current;
    auto push = [&] {
        // Several separators in a row would otherwise leave empty tokens, which the parser takes
        // for the end of the text.
        if (!current.isEmpty())
            tokens << current;
        current.clear();
    };
    for (const QChar c : text) {
        if (c.isSpace()) {
            push();
        } else if (QStringLiteral("{}()").contains(c)) {
            push();
            tokens << QString(c);
        } else if (c == QLatin1Char('.') && current.isEmpty()) {
            // Only a dot with no word before it is cut here. One inside a word stays in it, and
            // one at the end is split off in the second pass.
            tokens << QString(c);
        } else {
            current += c;
        }
    }
    push();
    // A triple's closing dot written against its object ("?x a nmm:Video.").
    QStringList split;
    for (const QString& token : qAsConst(tokens)) {
        if (token.size() > 1 && token.endsWith(QLatin1Char('.'))) {
            split << token.chopped(1) << QStringLiteral(".");
        } else {
            split << token;
        }
    }
    return split;
}

bool isVariable(const QString& token)
{
    // A lone "?" or "$" is no variable. The sign stays part of the name, so "?x" and "$x" are two
    // different variables.
    return token.size() > 1
        && (token.startsWith(QLatin1Char('?')) || token.startsWith(QLatin1Char('$')));
}

// Names are matched exactly, case included. Whether the chosen class has the field is checked
// later, in resolve().
const QHash<QString, Field>& properties()
{
    static const QHash<QString, Field> map = { { "nfo:fileName", UlvoFieldQuery::FileName },
                                               { "nie:url", UlvoFieldQuery::Url },
                                               { "nfo:duration", UlvoFieldQuery::Duration },
                                               { "nfo:fileSize", UlvoFieldQuery::FileSize },
                                               { "nie:title", UlvoFieldQuery::Title },
                                               { "nmm:trackNumber", UlvoFieldQuery::Track },
                                               { "nie:usageCounter", UlvoFieldQuery::PlayCount } };
    return map;
}

// Good for one run, as the position only moves forward. Each parse method returns false once a
// reason is recorded, and its caller gives up at once.
class Parser
{
public:
    explicit Parser(const QString& text)
        : m_tokens(tokenize(text))
        , m_at(0)
    {
    }

    UlvoSparqlTranslator::Result run();

private:
    bool atKeyword(const char* keyword) const
    {
        // Ignores case, so "select" matches "SELECT"; punctuation goes through the same
        // comparison.
        return m_at < m_tokens.size()
            && m_tokens.at(m_at).compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
    }
    bool take(const char* keyword)
    {
        if (!atKeyword(keyword))
            return false;
        ++m_at;
        return true;
    }
    QString next()
    {
        // Past the end this gives an empty string and does not move, so callers test for empty
        // text instead of checking bounds.
        return m_at < m_tokens.size() ? m_tokens.at(m_at++) : QString();
    }
    QString peek() const
    {
        return m_at < m_tokens.size() ? m_tokens.at(m_at) : QString();
    }
    bool fail(const QString& why)
    {
        // The first reason wins, being nearest to the cause. The false returned lets callers fail
        // in a single statement.
        if (m_result.error.isEmpty())
            m_result.error = why;
        return false;
    }
    bool expect(const char* token)
    {
        if (take(token))
            return true;
        // The token that did not match is not consumed, so the message can quote it; at the end of
        // the text it is empty.
        return fail(
            QStringLiteral("expected \"%1\" but found \"%2\"").arg(QLatin1String(token), peek()));
    }

    bool parseTerm(QString* term);
    bool parseProjection();
    bool parseWhere();
    bool parseTriple(bool optional);
    bool parseOrder();
    bool parseNumber(qint64* value);
    bool resolve(const QString& term, Field* field);

    QStringList m_tokens;
    int m_at;
    UlvoSparqlTranslator::Result m_result;
    QStringList m_projection; // terms as written
    QString m_subject; // the variable of the type pattern
    QMap<QString, Field> m_bound; // variable -> property
    QMap<QString, bool> m_optional; // variable -> bound only optionally
    QVector<QPair<QString, bool>> m_ordering; // term, descending
};

// A variable, or a property function of one: "?x", "nfo:fileName(?x)".
bool Parser::parseTerm(QString* term)
{
    QString text = next();
    if (text.isEmpty())
        return fail(QStringLiteral("the query ends too early"));
    // Anything else must be a function call. Its tokens are joined again without spaces, so
    // "nfo:fileName ( ?v )" becomes "nfo:fileName(?v)", the form resolve() takes apart. The
    // argument is checked there, once the subject is known.
    if (!isVariable(text)) {
        if (!expect("("))
            return false;
        const QString argument = next();
        if (!expect(")"))
            return false;
        text += QLatin1Char('(') + argument + QLatin1Char(')');
    }
    *term = text;
    return true;
}

bool Parser::parseProjection()
{
    if (!expect("SELECT"))
        return false;
    take("DISTINCT");
    // Stops at "{" as well, because the word WHERE may be left out.
    while (m_at < m_tokens.size() && !atKeyword("WHERE") && peek() != QLatin1String("{")) {
        QString term;
        if (!parseTerm(&term))
            return false;
        m_projection << term;
    }
    if (m_projection.isEmpty())
        return fail(QStringLiteral("SELECT names nothing"));
    return true;
}

bool Parser::parseTriple(bool optional)
{
    // All three are read before any check, so the message can quote the whole pattern; words
    // missing at the end come out empty.
    const QString subject = next();
    const QString predicate = next();
    const QString object = next();
    take(".");
    if (!isVariable(subject) || object.isEmpty())
        return fail(
            QStringLiteral("cannot read the pattern \"%1 %2 %3\"").arg(subject, predicate, object));
    // The type pattern fixes both the class and the subject variable, so it may occur once and not
    // inside OPTIONAL.
    if (predicate == QLatin1String("a") || predicate == QLatin1String("rdf:type")) {
        if (optional || !m_subject.isEmpty())
            return fail(QStringLiteral("only one type pattern is supported"));
        if (object == QLatin1String("nmm:Video"))
            m_result.query.entity = UlvoFieldQuery::Videos;
        else if (object == QLatin1String("nmm:MusicPiece"))
            m_result.query.entity = UlvoFieldQuery::Songs;
        else
            return fail(QStringLiteral("unknown class %1").arg(object));
        m_subject = subject;
        return true;
    }
    if (!properties().contains(predicate))
        return fail(QStringLiteral("unknown property %1").arg(predicate));
    if (!isVariable(object))
        return fail(QStringLiteral("only variables are supported as objects, not %1").arg(object));
    m_bound.insert(object, properties().value(predicate));
    // Remembered for run(), which makes the variables bound outside OPTIONAL required.
    m_optional.insert(object, optional);
    return true;
}

bool Parser::parseWhere()
{
    take("WHERE");
    if (!expect("{"))
        return false;
    while (m_at < m_tokens.size() && peek() != QLatin1String("}")) {
        if (take("OPTIONAL")) {
            if (!expect("{"))
                return false;
            // One OPTIONAL block may hold several patterns; each binds its variable as optional on
            // its own.
            while (m_at < m_tokens.size() && peek() != QLatin1String("}")) {
                if (!parseTriple(true))
                    return false;
            }
            if (!expect("}"))
                return false;
            take(".");
        } else if (!parseTriple(false)) {
            return false;
        }
    }
    if (!expect("}"))
        return false;
    // Checked only after the closing brace, so the type pattern may follow the property patterns.
    // resolve() relies on the subject being set.
    if (m_subject.isEmpty())
        return fail(QStringLiteral("the query names no class (?x a nmm:Video)"));
    return true;
}

bool Parser::parseOrder()
{
    // ORDER BY may be absent, and that counts as success.
    if (!take("ORDER"))
        return true;
    if (!expect("BY"))
        return false;
    while (m_at < m_tokens.size() && !atKeyword("LIMIT") && !atKeyword("OFFSET")) {
        // Both are read before the position moves off the keyword. "DESC(?d) ?t" gives ?d
        // descending, then ?t ascending.
        const bool wrapped = atKeyword("ASC") || atKeyword("DESC");
        const bool descending = atKeyword("DESC");
        if (wrapped) {
            ++m_at;
            if (!expect("("))
                return false;
        }
        QString term;
        if (!parseTerm(&term) || (wrapped && !expect(")")))
            return false;
        m_ordering.append({ term, descending });
    }
    if (m_ordering.isEmpty())
        return fail(QStringLiteral("ORDER BY names nothing"));
    return true;
}

bool Parser::parseNumber(qint64* value)
{
    bool ok = false;
    *value = next().toLongLong(&ok);
    // Zero passes; a negative number, a word or the end of the text is refused.
    return ok && *value >= 0 ? true : fail(QStringLiteral("LIMIT and OFFSET take a number"));
}

bool Parser::resolve(const QString& term, Field* field)
{
    // The bare subject is bound by no property pattern, so it is answered before the lookup.
    if (term == m_subject) {
        *field = UlvoFieldQuery::Subject;
        return true;
    }
    if (isVariable(term)) {
        if (!m_bound.contains(term))
            return fail(QStringLiteral("variable %1 is not bound").arg(term));
        *field = m_bound.value(term);
    } else {
        // parseTerm() built this text, so the brackets are there. For "nfo:fileName(?v)" the open
        // one is at 12: the first 12 characters are the function, and the rest without its last
        // bracket is "?v".
        const int open = term.indexOf(QLatin1Char('('));
        const QString function = term.left(open);
        const QString argument = term.mid(open + 1).chopped(1);
        if (argument != m_subject)
            return fail(QStringLiteral("%1 must take the subject %2").arg(function, m_subject));
        if (!properties().contains(function))
            return fail(QStringLiteral("unknown property %1").arg(function));
        *field = properties().value(function);
    }
    // Needs the class from WHERE, one more reason to resolve terms late.
    if (!UlvoFieldQuery::hasField(m_result.query.entity, *field))
        return fail(QStringLiteral("%1 has no value for this class").arg(term));
    return true;
}

UlvoSparqlTranslator::Result Parser::run()
{
    if (!parseProjection() || !parseWhere() || !parseOrder())
        return m_result;
    UlvoFieldQuery& query = m_result.query;
    // Without the clause, the query keeps its default limit; the offset below works alike.
    if (take("LIMIT") && !parseNumber(&query.limit))
        return m_result;
    if (take("OFFSET") && !parseNumber(&query.offset))
        return m_result;
    // Leftover tokens mean part of the query was not understood, so it is refused rather than run
    // without that part.
    if (m_at < m_tokens.size()) {
        fail(QStringLiteral("unexpected \"%1\"").arg(peek()));
        return m_result;
    }
    for (const QString& term : qAsConst(m_projection)) {
        Field field;
        if (!resolve(term, &field))
            return m_result;
        query.select << field;
        // "?title" is headed "title", while a function term keeps its full text.
        m_result.headers << (isVariable(term) ? term.mid(1) : term);
    }
    // A plain pattern matches only items that have the property, so its field is required even
    // when SELECT does not name it.
    for (auto it = m_bound.cbegin(); it != m_bound.cend(); ++it) {
        if (!m_optional.value(it.key()) && UlvoFieldQuery::hasField(query.entity, it.value()))
            query.required << it.value();
    }
    // The order of the terms is kept, as the first is the main sort key. A term need not be
    // selected to sort by it.
    for (const auto& term : qAsConst(m_ordering)) {
        Field field;
        if (!resolve(term.first, &field))
            return m_result;
        query.order << UlvoFieldQuery::Order{ field, term.second };
    }
    return m_result;
}

} // namespace

UlvoSparqlTranslator::Result UlvoSparqlTranslator::translate(const QString& text)
{
    // Each call gets a new parser, so nothing carries over from one query to the next.
    return Parser(text).run();
}
