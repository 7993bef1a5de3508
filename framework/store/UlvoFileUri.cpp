#include "UlvoFileUri_p.h"

#include <QUrl>

#include <algorithm>
#include <array>

namespace {

const QString FileScheme = QStringLiteral("file://");
constexpr char Hex[] = "0123456789ABCDEF";

// Which ASCII characters QUrl keeps as they are in the path of a file URL.
struct KeptCharacters
{
    std::array<bool, 128> kept{};
    bool usable = false;
};

QChar* escaped(QChar* out, uchar byte)
{
    *out++ = QLatin1Char('%');
    *out++ = QLatin1Char(Hex[byte >> 4]);
    *out++ = QLatin1Char(Hex[byte & 0xF]);
    return out;
}

// Percent-encodes a local path into a file URL; false for a lone surrogate,
// which only QUrl knows how to treat.
bool encodeWith(const KeptCharacters& table, const QString& path, QString* uri)
{
    // At most three escapes (nine characters) for each UTF-16 unit.
    QString text(FileScheme.size() + 9 * path.size(), Qt::Uninitialized);
    QChar* out = std::copy(FileScheme.cbegin(), FileScheme.cend(), text.data());
    const QChar* in = path.constData();
    const QChar* end = in + path.size();
    while (in < end) {
        const ushort unit = in->unicode();
        if (unit < 128) {
            if (unit != 0 && table.kept[unit])
                *out++ = *in;
            else
                out = escaped(out, uchar(unit));
            ++in;
            continue;
        }
        uint code = unit;
        if (in->isHighSurrogate() && in + 1 < end && in[1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(in[0], in[1]);
            ++in;
        } else if (in->isSurrogate()) {
            return false;
        }
        ++in;
        if (code < 0x800) {
            out = escaped(out, uchar(0xC0 | (code >> 6)));
        } else if (code < 0x10000) {
            out = escaped(out, uchar(0xE0 | (code >> 12)));
            out = escaped(out, uchar(0x80 | ((code >> 6) & 0x3F)));
        } else {
            out = escaped(out, uchar(0xF0 | (code >> 18)));
            out = escaped(out, uchar(0x80 | ((code >> 12) & 0x3F)));
            out = escaped(out, uchar(0x80 | ((code >> 6) & 0x3F)));
        }
        out = escaped(out, uchar(0x80 | (code & 0x3F)));
    }
    text.truncate(int(out - text.constData()));
    *uri = std::move(text);
    return true;
}

int hexValue(ushort unit)
{
    if (unit >= '0' && unit <= '9')
        return unit - '0';
    if (unit >= 'A' && unit <= 'F')
        return unit - 'A' + 10;
    return -1; // lower-case digits are not the encoder's
}

// Whether a "file:///" URL is exactly what encodeWith() makes of its path:
// kept characters as they are, every other byte escaped with upper-case
// digits, and the escaped bytes well-formed UTF-8 (RFC 3629: no overlong
// forms, no surrogates, nothing past U+10FFFF).
bool isEncodedForm(const KeptCharacters& table, const QString& uri)
{
    const QChar* in = uri.constData() + FileScheme.size();
    const QChar* end = uri.constData() + uri.size();
    int continuation = 0; // bytes still owed by the current sequence
    uchar low = 0x80; // the range the next continuation byte must fall in
    uchar high = 0xBF;
    while (in < end) {
        const ushort unit = in->unicode();
        if (unit != '%') {
            if (continuation > 0 || unit >= 128 || !table.kept[unit])
                return false;
            ++in;
            continue;
        }
        const int hi = end - in > 2 ? hexValue(in[1].unicode()) : -1;
        const int lo = hi >= 0 ? hexValue(in[2].unicode()) : -1;
        if (lo < 0)
            return false;
        in += 3;
        const uchar byte = uchar(hi << 4 | lo);
        if (continuation > 0) {
            if (byte < low || byte > high)
                return false;
            --continuation;
            low = 0x80;
            high = 0xBF;
        } else if (byte < 0x80) {
            if (byte != 0 && table.kept[byte])
                return false;
        } else if (byte >= 0xC2 && byte <= 0xDF) {
            continuation = 1;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            continuation = 2;
            low = byte == 0xE0 ? 0xA0 : 0x80;
            high = byte == 0xED ? 0x9F : 0xBF;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            continuation = 3;
            low = byte == 0xF0 ? 0x90 : 0x80;
            high = byte == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
    }
    return continuation == 0;
}

KeptCharacters learnFromQUrl()
{
    KeptCharacters table;
    const QString probe = QStringLiteral("/p");
    const QString prefix = QUrl::fromLocalFile(probe).toString(QUrl::FullyEncoded);
    for (int c = 1; c < 128; ++c) {
        const QString encoded = QUrl::fromLocalFile(probe + QChar(c)).toString(QUrl::FullyEncoded);
        table.kept[c] = encoded == prefix + QChar(c);
    }
    // A sample with every kind of character, non-ASCII ones among them, must
    // come out exactly as QUrl makes it; otherwise QUrl does it all.
    QString sample = QStringLiteral("/a b/\u00e9\u4e2d/\U0001F3B5 ");
    for (int c = 1; c < 128; ++c)
        sample.append(QChar(c));
    QString mine;
    table.usable = encodeWith(table, sample, &mine)
        && mine == QUrl::fromLocalFile(sample).toString(QUrl::FullyEncoded);
    return table;
}

const KeptCharacters& keptCharacters()
{
    static const KeptCharacters table = learnFromQUrl();
    return table;
}

} // namespace

QString UlvoFileUri::throughQUrl(const QString& location)
{
    if (location.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(location).toString(QUrl::FullyEncoded);
    const QUrl url(location);
    if (url.isLocalFile())
        return QUrl::fromLocalFile(url.toLocalFile()).toString(QUrl::FullyEncoded);
    return location;
}

bool UlvoFileUri::encodeLocalPath(const QString& path, QString* uri)
{
    const KeptCharacters& table = keptCharacters();
    // Only QUrl knows what to do with "//host/share" paths.
    if (!table.usable || path.startsWith(QLatin1String("//")))
        return false;
    return encodeWith(table, path, uri);
}

bool UlvoFileUri::isCanonicalFileUrl(const QString& location)
{
    const KeptCharacters& table = keptCharacters();
    // The "//" test is the one encodeLocalPath() makes of the decoded path.
    return table.usable && location.startsWith(QLatin1String("file:///"))
        && !location.startsWith(QLatin1String("file:////")) && isEncodedForm(table, location);
}

QString UlvoFileUri::canonical(const QString& location)
{
    QString uri;
    if (location.startsWith(QLatin1Char('/'))) {
        if (encodeLocalPath(location, &uri))
            return uri;
    } else if (isCanonicalFileUrl(location)) {
        // Mostly the index's own URIs, given back to it: kept as they are.
        return location;
    } else if (location.startsWith(QLatin1String("file:///"))
               && !location.contains(QLatin1Char('?')) && !location.contains(QLatin1Char('#'))) {
        // The path of a file URL with no host, query or fragment, decoded.
        const QString path = QString::fromUtf8(
            QByteArray::fromPercentEncoding(location.midRef(FileScheme.size()).toUtf8()));
        if (!path.contains(QChar::ReplacementCharacter) && encodeLocalPath(path, &uri))
            return uri;
    }
    return throughQUrl(location);
}

QString UlvoFileUri::fileName(const QString& uri)
{
    // Up to a query or fragment, which the index's own file URIs never have
    // (their paths escape '?' and '#').
    int end = uri.size();
    for (const QChar mark : { QLatin1Char('?'), QLatin1Char('#') }) {
        const int at = uri.indexOf(mark);
        if (at >= 0 && at < end)
            end = at;
    }
    if (end == 0)
        return QString();
    const int slash = uri.lastIndexOf(QLatin1Char('/'), end - 1);
    const QStringRef segment = uri.midRef(slash + 1, end - slash - 1);
    return QString::fromUtf8(QByteArray::fromPercentEncoding(segment.toUtf8()));
}
