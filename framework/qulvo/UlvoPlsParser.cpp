/*
 * Reads a PLS text in two steps: each line is filed under the number in its key, then the
 * collected items are resolved and appended in the order of those numbers. The split is needed
 * because "Title1" may come before "File1", so finish() may run only after the last line. Gaps
 * between numbers cost nothing, as only numbers that occur are stored.
 */
#include "UlvoPlsParser.h"

#include "UlvoPlaylistEntryUri.h"
#include "UlvoPlaylistText.h"

#include <QMap>

namespace {

// What the lines said about one number. An item may lack its file, when only a title or length was
// given; finish() then drops it.
struct Item
{
    QString file;
    QString title;
    int seconds = -1;
};

// N of "fileN" and the like; -1 when the key is not `name` followed by a
// number (a key the format does not know is passed over).
qint64 indexAfter(const QStringRef& key, const QLatin1String& name)
{
    if (!key.startsWith(name, Qt::CaseInsensitive))
        return -1;
    const QStringRef digits = key.mid(name.size());
    // 18 digits always fit a qint64, whose largest value has 19, so the conversion can't overflow.
    if (digits.isEmpty() || digits.size() > 18)
        return -1;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    }
    return digits.toLongLong();
}

class Reading
{
public:
    // The result is borrowed and must outlive this object.
    explicit Reading(UlvoPlaylistFile::Result* result)
        : m_result(result)
    {
    }

    void line(const QStringRef& text)
    {
        const QStringRef line = text.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';'))
            || line.startsWith(QLatin1Char('[')))
            return;
        // Split at the first "=", so "File1=a=b.mp3" keeps the value "a=b.mp3".
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            return;
        const QStringRef key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed().toString();
        qint64 index = indexAfter(key, QLatin1String("file"));
        if (index >= 0) {
            // Creates the item when its number is new. An empty "File1=" leaves the place open for
            // a later "File1=a.mp3".
            Item& item = m_items[index];
            // The first of two "File1" lines counts.
            if (item.file.isEmpty())
                item.file = value;
        } else if ((index = indexAfter(key, QLatin1String("title"))) >= 0) {
            // Unlike the file, the last title given for a number counts.
            m_items[index].title = value;
        } else if ((index = indexAfter(key, QLatin1String("length"))) >= 0) {
            bool ok = false;
            const int seconds = value.toInt(&ok);
            // A negative number, text that is no number and an overflow all become -1, length
            // unknown.
            m_items[index].seconds = ok && seconds >= 0 ? seconds : -1;
        } else if (key.compare(QLatin1String("x-gnome-title"), Qt::CaseInsensitive) == 0) {
            m_result->title = value;
        }
    }

    void finish(const QUrl& base)
    {
        // QMap iterates by ascending key, and the keys are numbers: File2 comes before File10.
        for (const Item& item : qAsConst(m_items)) {
            const QUrl uri = UlvoPlaylistEntryUri::resolve(item.file, base,
                                                           UlvoPlaylistEntryUri::PathOrUrl);
            // An entry without a URL is skipped and doesn't count towards the limit; a refused
            // append ends the loop.
            if (!uri.isEmpty() && !m_result->append({ uri, item.title, item.seconds }))
                break;
        }
    }

private:
    UlvoPlaylistFile::Result* m_result;
    QMap<qint64, Item> m_items;
};

} // namespace

UlvoPlaylistFile::Result UlvoPlsParser::parse(const QString& text, const QUrl& base)
{
    UlvoPlaylistFile::Result result;
    result.outcome = UlvoPlaylistFile::Read;
    Reading reading(&result);
    UlvoPlaylistText::Lines lines(text);
    QStringRef line;
    while (lines.next(&line))
        reading.line(line);
    reading.finish(base);
    return result;
}
