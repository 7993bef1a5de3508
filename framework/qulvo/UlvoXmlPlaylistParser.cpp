/*
 * Reads an XML playlist in one forward pass, the root element's name choosing the dialect. Start
 * elements go to took(), which either reads the element whole or leaves it to be pushed on m_path,
 * so the path mirrors the open elements. A track or entry gathers its fields in m_entry and is
 * added by ended() when it closes, while a smil media element is added at once. A root of another
 * name, or none, leaves the result as constructed.
 */
#include "UlvoXmlPlaylistParser.h"

#include "UlvoPlaylistEntryUri.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <climits>

namespace {

enum Kind { Xspf, Asx, Smil, Unknown };

Kind kindOf(const QString& root)
{
    if (root == QLatin1String("playlist"))
        return Xspf;
    if (root == QLatin1String("asx"))
        return Asx;
    if (root == QLatin1String("smil"))
        return Smil;
    return Unknown;
}

class Reading
{
public:
    Reading(const QByteArray& bytes, const QUrl& base, UlvoPlaylistFile::Result* result)
        : m_xml(bytes)
        , m_base(base)
        , m_result(result)
        , m_kind(Unknown)
        , m_inEntry(false)
        , m_full(false)
    {
    }

    void run()
    {
        if (!m_xml.readNextStartElement())
            return;
        m_path.append(m_xml.name().toString().toLower());
        m_kind = kindOf(m_path.first());
        if (m_kind == Unknown)
            return;
        m_result->outcome = UlvoPlaylistFile::Read;
        while (!m_full && !m_xml.atEnd()) {
            const QXmlStreamReader::TokenType token = m_xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                const QString name = m_xml.name().toString().toLower();
                // An element read whole has had its end tag consumed too, so pushing its name
                // would leave a stale one for the next end tag to pop in place of its own.
                if (!took(name))
                    m_path.append(name);
            } else if (token == QXmlStreamReader::EndElement && !m_path.isEmpty()) {
                ended(m_path.takeLast());
            }
        }
        // An XML error, such as a file cut short, drops the entries already gathered, while a
        // title already read stays. Stopping because the result is full is no error.
        if (m_xml.hasError() && !m_full) {
            m_result->outcome = UlvoPlaylistFile::Malformed;
            m_result->problem =
                QStringLiteral("%1 on line %2").arg(m_xml.errorString()).arg(m_xml.lineNumber());
            m_result->entries.clear();
        }
    }

private:
    QString text()
    {
        // Leaves the reader on the element's end tag; text inside child elements is left out.
        return m_xml.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
    }

    QString attribute(const QString& name) const
    {
        for (const QXmlStreamAttribute& attribute : m_xml.attributes()) {
            if (attribute.name().compare(name, Qt::CaseInsensitive) == 0)
                return attribute.value().toString();
        }
        return QString();
    }

    QUrl resolved(const QString& reference) const
    {
        return UlvoPlaylistEntryUri::resolve(reference, m_base, UlvoPlaylistEntryUri::UriReference);
    }

    bool isUnder(const char* parent) const
    {
        return !m_path.isEmpty() && m_path.last() == QLatin1String(parent);
    }

    // True when the element was read whole (its text taken).
    bool took(const QString& name)
    {
        const char* entryElement = m_kind == Xspf ? "track" : "entry";
        if (name == QLatin1String("title")) {
            // Outside an entry, only a title directly under the root, or in a smil head, names the
            // playlist.
            if (m_inEntry)
                m_entry.title = text();
            else if (m_path.size() == 1 || (m_kind == Smil && isUnder("head")))
                m_result->title = text();
            else
                return false;
            return true;
        }
        if (m_kind != Smil && name == QLatin1String(entryElement)) {
            m_entry = UlvoPlaylistFile::Entry();
            m_inEntry = true;
        } else if (m_kind == Xspf && m_inEntry && name == QLatin1String("location")) {
            // The text is taken even when a URI is already held, since returning true promises
            // that the end tag was consumed; the first non-empty URI wins.
            const QUrl uri = resolved(text());
            if (m_entry.uri.isEmpty())
                m_entry.uri = uri;
            return true;
        } else if (m_kind == Xspf && m_inEntry && name == QLatin1String("duration")) {
            bool ok = false;
            const qint64 ms = text().toLongLong(&ok);
            // Rounds to the nearest second: 1499 ms gives 1, 1500 gives 2. Text that isn't a
            // number, or a negative one, gives -1.
            m_entry.seconds = ok && ms >= 0 ? int(qMin<qint64>((ms + 500) / 1000, INT_MAX)) : -1;
            return true;
        } else if (m_kind == Asx && m_inEntry && name == QLatin1String("ref")
                   && m_entry.uri.isEmpty()) {
            // Only an attribute is read, so the ref still goes on the path and its end tag pops
            // it.
            m_entry.uri = resolved(attribute(QStringLiteral("href")));
        } else if (m_kind == Smil && name == QLatin1String("media")) {
            // Windows Media Player writes paths here, backslashes and all.
            UlvoPlaylistFile::Entry media;
            media.uri = UlvoPlaylistEntryUri::resolve(attribute(QStringLiteral("src")), m_base,
                                                      UlvoPlaylistEntryUri::PathOrUrl);
            add(media);
        }
        return false;
    }

    void ended(const QString& name)
    {
        const char* entryElement = m_kind == Xspf ? "track" : "entry";
        if (m_kind == Smil || !m_inEntry || name != QLatin1String(entryElement))
            return;
        m_inEntry = false;
        add(m_entry);
    }

    void add(const UlvoPlaylistFile::Entry& entry)
    {
        // An entry without a URI is dropped; append() returning false ends the loop in run().
        if (!entry.uri.isEmpty() && !m_result->append(entry))
            m_full = true;
    }

    QXmlStreamReader m_xml;
    const QUrl m_base;
    UlvoPlaylistFile::Result* m_result;
    Kind m_kind;
    QStringList m_path; // the open elements, lower case, the root first
    UlvoPlaylistFile::Entry m_entry;
    bool m_inEntry;
    bool m_full;
};

} // namespace

UlvoPlaylistFile::Result UlvoXmlPlaylistParser::parse(const QByteArray& bytes, const QUrl& base)
{
    UlvoPlaylistFile::Result result;
    Reading(bytes, base, &result).run();
    return result;
}
