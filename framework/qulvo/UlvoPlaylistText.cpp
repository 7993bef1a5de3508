/*
 * Decodes playlist bytes to text and splits text into lines. Decoding goes from the surest sign to
 * the weakest: a byte-order mark, then UTF-8 without a single error, then the legacy code page.
 * The lines are references into the text, so it must outlive both the walker and the lines it gave
 * out.
 */
#include "UlvoPlaylistText.h"

#include <QTextCodec>

QString UlvoPlaylistText::decode(const QByteArray& bytes)
{
    // The mark is dropped, or it would stand before "#EXTM3U" or "[playlist]" and hide them from a
    // test of the line's start.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3);
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const char* order = bytes.startsWith("\xFF\xFE") ? "UTF-16LE" : "UTF-16BE";
        return QTextCodec::codecForName(order)->toUnicode(bytes.constData() + 2, bytes.size() - 2);
    }
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    const QString utf8 = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(),
                                                                      bytes.size(), &state);
    // One invalid sequence sends the whole file to the legacy code page, never just a part of it.
    if (state.invalidChars == 0)
        return utf8;
    if (QTextCodec* legacy = QTextCodec::codecForName("windows-1252"))
        return legacy->toUnicode(bytes);
    return QString::fromLatin1(bytes);
}

QString UlvoPlaylistText::firstLine(const QString& text)
{
    Lines lines(text);
    QStringRef line;
    while (lines.next(&line)) {
        const QStringRef trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            return trimmed.toString();
    }
    return QString();
}

UlvoPlaylistText::Lines::Lines(const QString& text)
    : m_text(text)
    , m_position(0)
{
}

bool UlvoPlaylistText::Lines::next(QStringRef* line)
{
    const int size = m_text.size();
    // "a\n" gives one line, not a second empty one: the position is then 2, the size of the text.
    if (m_position >= size)
        return false;
    const QChar* data = m_text.constData();
    int end = m_position;
    while (end < size && data[end] != QLatin1Char('\n') && data[end] != QLatin1Char('\r'))
        ++end;
    *line = m_text.midRef(m_position, end - m_position);
    // "\r\n" is passed as one line end: in "a\r\nb" the position goes from 0 to 3.
    if (end < size && data[end] == QLatin1Char('\r') && end + 1 < size
        && data[end + 1] == QLatin1Char('\n'))
        ++end;
    m_position = end + 1;
    return true;
}
