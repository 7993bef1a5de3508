#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

// An HTTP/1.x answer read as its bytes arrive, with a bound on everything a
// server can make it hold: the status line and headers, each chunk-size
// line and the body. Framework-internal.
class UlvoGstHttpResponse
{
public:
    enum State { Incomplete, Complete, Failed };
    enum Problem { NoProblem, Malformed, HeadersTooLarge, TooLarge, CutShort };

    static constexpr int MaximumHeaderSize = 64 * 1024;

    explicit UlvoGstHttpResponse(qint64 maximumBody);

    State feed(const QByteArray& bytes);
    // The connection was closed: a body without a length ends there.
    State finish();

    State state() const
    {
        return m_state;
    }
    Problem problem() const
    {
        return m_problem;
    }
    QString problemText() const;
    int status() const
    {
        return m_status;
    }
    QString reason() const
    {
        return m_reason;
    }
    // The value of a header, by its name in lower case; empty when missing.
    QByteArray header(const QByteArray& name) const
    {
        return m_headers.value(name);
    }
    QByteArray body() const
    {
        return m_body;
    }

private:
    enum Phase { Head, LengthBody, BodyToClose, ChunkSize, ChunkData, ChunkEnd, Trailer, Done };

    void readHead();
    bool parseHead(const QByteArray& head);
    void startBody();
    void readBody();
    void readChunked();
    bool takeLine(int* read, QByteArray* line);
    bool append(const QByteArray& bytes);
    State fail(Problem problem);

    const qint64 m_maximumBody;
    State m_state;
    Problem m_problem;
    Phase m_phase;
    QByteArray m_pending;
    int m_status;
    QString m_reason;
    QHash<QByteArray, QByteArray> m_headers;
    QByteArray m_body;
    qint64 m_remaining; // of the declared length or of the current chunk
};
