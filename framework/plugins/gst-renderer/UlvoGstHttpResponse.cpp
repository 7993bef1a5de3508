/*
 * Parses an HTTP/1.x answer in whatever pieces it arrives. feed() gathers bytes in m_pending; once
 * the blank line is there, readHead() takes the headers and startBody() picks how the body ends:
 * by length, by chunks or by the close of the connection. Body bytes reach m_body through
 * append(), which holds the size cap. Once m_state has left Incomplete, further bytes are ignored.
 * The caller must report the close through finish(), as a body without a length has no other end.
 */
#include "UlvoGstHttpResponse.h"

#include "UlvoRegularFile_p.h"

#include <QList>

namespace {

// For the lines of the chunked framing, trailers included; the headers have MaximumHeaderSize.
constexpr int MaximumLine = 1024;

int endOfHead(const QByteArray& bytes)
{
    const int crlf = bytes.indexOf("\r\n\r\n");
    const int lf = bytes.indexOf("\n\n");
    // The blank line that ends first wins, so crlf + 4 is compared with lf + 2. "A\r\n\r\n" gives
    // 5, "A\n\n" gives 3.
    if (crlf >= 0 && (lf < 0 || crlf + 2 <= lf))
        return crlf + 4;
    return lf >= 0 ? lf + 2 : -1;
}

} // namespace

UlvoGstHttpResponse::UlvoGstHttpResponse(qint64 maximumBody)
    : m_maximumBody(maximumBody)
    , m_state(Incomplete)
    , m_problem(NoProblem)
    , m_phase(Head)
    , m_status(0)
    , m_remaining(0)
{
}

QString UlvoGstHttpResponse::problemText() const
{
    switch (m_problem) {
    case NoProblem:
        break;
    case Malformed:
        return QStringLiteral("the server's answer is not HTTP");
    case HeadersTooLarge:
        return QStringLiteral("the server sent more than %1 of headers")
            .arg(UlvoRegularFile::sizeText(MaximumHeaderSize));
    case TooLarge:
        return QStringLiteral("larger than %1").arg(UlvoRegularFile::sizeText(m_maximumBody));
    case CutShort:
        return QStringLiteral("the server closed the connection before the end of its answer");
    }
    return QString();
}

UlvoGstHttpResponse::State UlvoGstHttpResponse::feed(const QByteArray& bytes)
{
    if (m_state != Incomplete)
        return m_state;
    m_pending += bytes;
    if (m_phase == Head)
        readHead();
    // Not an else: the bytes that end the headers may already hold some of the body. It also runs
    // with nothing pending, which is how a Content-Length of 0 completes.
    if (m_state == Incomplete && m_phase != Head)
        readBody();
    return m_state;
}

UlvoGstHttpResponse::State UlvoGstHttpResponse::finish()
{
    if (m_state != Incomplete)
        return m_state;
    // A body with a length or chunks would have completed in feed(), so here it is cut short, as
    // are unfinished headers.
    if (m_phase != BodyToClose)
        return fail(CutShort);
    m_phase = Done;
    m_state = Complete;
    return m_state;
}

void UlvoGstHttpResponse::readHead()
{
    // Loops because an interim answer and the final one may arrive in the same bytes.
    for (;;) {
        const int end = endOfHead(m_pending);
        if (end < 0) {
            if (m_pending.size() > MaximumHeaderSize)
                fail(HeadersTooLarge);
            return;
        }
        // A head that arrives whole in one piece never met the test above. Exactly 65536 bytes
        // still pass.
        if (end > MaximumHeaderSize) {
            fail(HeadersTooLarge);
            return;
        }
        const QByteArray head = m_pending.left(end);
        m_pending.remove(0, end);
        if (!parseHead(head)) {
            fail(Malformed);
            return;
        }
        // "100 Continue" and the like come before the answer itself.
        if (m_status >= 200)
            break;
        m_headers.clear();
    }
    startBody();
}

bool UlvoGstHttpResponse::parseHead(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    // Shoutcast servers answer "ICY 200 OK".
    const QByteArray protocol = statusLine.first();
    if (statusLine.size() < 2 || (!protocol.startsWith("HTTP/1.") && protocol != "ICY"))
        return false;
    bool ok = false;
    m_status = statusLine.at(1).toInt(&ok);
    if (!ok || m_status < 100 || m_status > 999)
        return false;
    // "HTTP/1.1 404 Not Found" was split at each space, so the parts from the third on are joined
    // again to "Not Found".
    m_reason = QString::fromLatin1(statusLine.mid(2).join(' '));
    QByteArray name;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i);
        if (line.trimmed().isEmpty())
            continue;
        // A folded line continues the header before it, and is joined to its value with one space.
        if ((line.startsWith(' ') || line.startsWith('\t')) && !name.isEmpty()) {
            m_headers[name] += ' ' + line.trimmed();
            continue;
        }
        const int colon = line.indexOf(':');
        if (colon <= 0)
            return false;
        // Lower case, as header() looks names up that way. A repeated header replaces the earlier
        // value.
        name = line.left(colon).trimmed().toLower();
        m_headers[name] = line.mid(colon + 1).trimmed();
    }
    return true;
}

void UlvoGstHttpResponse::startBody()
{
    // Tested first, so chunked framing wins over a Content-Length sent with it.
    if (header("transfer-encoding").toLower().contains("chunked")) {
        m_phase = ChunkSize;
        return;
    }
    if (m_status == 204 || m_status == 304) {
        m_phase = Done;
        m_state = Complete;
        return;
    }
    const QByteArray length = header("content-length");
    if (length.isEmpty()) {
        m_phase = BodyToClose;
        return;
    }
    bool ok = false;
    m_remaining = length.toLongLong(&ok);
    if (!ok || m_remaining < 0) {
        fail(Malformed);
        return;
    }
    // A declared length over the cap fails here, before any of the body is stored.
    m_phase = LengthBody;
    if (m_remaining > m_maximumBody)
        fail(TooLarge);
}

void UlvoGstHttpResponse::readBody()
{
    if (m_phase == BodyToClose) {
        append(m_pending);
        m_pending.clear();
        return;
    }
    if (m_phase == LengthBody) {
        // Bytes beyond the declared length are dropped: with 5 remaining and 8 pending, 5 are
        // kept.
        const QByteArray part = m_pending.left(int(qMin<qint64>(m_remaining, m_pending.size())));
        m_pending.clear();
        m_remaining -= part.size();
        if (append(part) && m_remaining == 0) {
            m_phase = Done;
            m_state = Complete;
        }
        return;
    }
    readChunked();
}

void UlvoGstHttpResponse::readChunked()
{
    // Bytes are taken from the front by a read position, so that a body of
    // a million one-byte chunks is not moved a million times.
    int read = 0;
    QByteArray line;
    // Goes round ChunkSize, ChunkData and ChunkEnd until a size of 0 leads to Trailer, which an
    // empty line ends. When bytes run out, m_phase and m_remaining carry over to the next feed():
    // "5\r\nhel" leaves 2 remaining in ChunkData.
    while (m_state == Incomplete) {
        if (m_phase == ChunkData) {
            const int size = int(qMin<qint64>(m_remaining, m_pending.size() - read));
            m_remaining -= size;
            const bool kept = append(m_pending.mid(read, size));
            read += size;
            if (!kept || m_remaining > 0)
                break;
            m_phase = ChunkEnd;
        }
        if (!takeLine(&read, &line))
            break;
        if (m_phase == ChunkEnd) {
            m_phase = ChunkSize;
        } else if (m_phase == ChunkSize) {
            bool ok = false;
            // The size is hexadecimal and anything after a semicolon is ignored: "1a;x=y" gives
            // 26.
            m_remaining = line.split(';').first().trimmed().toLongLong(&ok, 16);
            // The size is compared with the room left; added to m_body.size() instead, one near
            // the limit of qint64 would overflow.
            if (!ok || m_remaining < 0)
                fail(Malformed);
            else if (m_remaining > m_maximumBody - m_body.size())
                fail(TooLarge);
            else
                m_phase = m_remaining == 0 ? Trailer : ChunkData;
        } else if (line.trimmed().isEmpty()) {
            m_phase = Done;
            m_state = Complete;
        }
    }
    // After a failure m_pending is already empty, and this removes nothing.
    m_pending.remove(0, read);
}

// A line of the chunked framing from `*read` on, without its ending; false
// until a whole one is there.
bool UlvoGstHttpResponse::takeLine(int* read, QByteArray* line)
{
    const int end = m_pending.indexOf('\n', *read);
    // An unfinished line counts too, or a server could grow m_pending by never ending it.
    if (end < 0 ? m_pending.size() - *read > MaximumLine : end - *read > MaximumLine) {
        fail(Malformed);
        return false;
    }
    if (end < 0)
        return false;
    *line = m_pending.mid(*read, end - *read);
    if (line->endsWith('\r'))
        line->chop(1);
    *read = end + 1;
    return true;
}

bool UlvoGstHttpResponse::append(const QByteArray& bytes)
{
    // With a cap of 100 and 60 bytes held, 40 more fit; 41 fail and none of them is kept.
    if (m_body.size() + qint64(bytes.size()) > m_maximumBody) {
        fail(TooLarge);
        return false;
    }
    m_body += bytes;
    return true;
}

UlvoGstHttpResponse::State UlvoGstHttpResponse::fail(Problem problem)
{
    m_problem = problem;
    m_state = Failed;
    m_pending.clear();
    return m_state;
}
