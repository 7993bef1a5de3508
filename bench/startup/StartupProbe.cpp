/*
 * Launches a program afresh for each call, reads its piped output until a wanted mark or log line
 * is there, then kills it. The timed calls take the monotonic clock just before the spawn and
 * subtract that from either the child's own first-paint stamp or the moment the log line arrived
 * here. One reading loop serves every call and differs only in the condition it is given; no state
 * passes from one start to the next.
 */
#include "StartupProbe.h"

#include <QElapsedTimer>
#include <QProcess>

#include <ctime>

namespace {

constexpr int TimeoutMs = 30000;

// CLOCK_MONOTONIC is shared by all processes of the machine, so a stamp the child prints can be
// set against one taken here.
qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Reads the child's output into `seen` until `done` holds or time runs out.
template <typename Done> bool readUntil(QProcess& child, QByteArray* seen, Done done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done(*seen)) {
        // The limit covers the whole wait, not each piece: after 29,000 ms of steady output, 1,000
        // ms are left.
        const int left = TimeoutMs - int(waited.elapsed());
        if (left <= 0 || !child.waitForReadyRead(left))
            return false;
        *seen += child.readAll();
    }
    return true;
}

qint64 firstPaintMark(const QByteArray& output)
{
    const QByteArray key("first-paint ");
    const int at = output.indexOf(key);
    // Without the newline the number may still be cut short by a piece boundary: "first-paint 123"
    // gives -1, "first-paint 123\n" gives 123.
    const int end = at < 0 ? -1 : output.indexOf('\n', at);
    return end < 0 ? -1 : output.mid(at + key.size(), end - at - key.size()).toLongLong();
}

bool holdsAll(const QByteArray& line, const QList<QByteArray>& parts)
{
    for (const QByteArray& part : parts) {
        if (!line.contains(part))
            return false;
    }
    return true;
}

// Whether a complete line of `output` holds every one of `parts`.
bool logged(const QByteArray& output, const QList<QByteArray>& parts)
{
    // Drops the unfinished tail: of "a b\nc" only "a b" is searched. With no newline yet, nothing
    // is.
    const int end = output.lastIndexOf('\n');
    for (const QByteArray& line : output.left(end + 1).split('\n')) {
        if (holdsAll(line, parts))
            return true;
    }
    return false;
}

void finish(QProcess& child)
{
    child.kill();
    child.waitForFinished(TimeoutMs);
}

} // namespace

StartupProbe::StartupProbe(const QString& program, const QProcessEnvironment& environment)
    : m_program(program)
    , m_environment(environment)
{
}

double StartupProbe::run(QString* error) const
{
    QProcess child;
    child.setProcessEnvironment(m_environment);
    // Discarded rather than piped, as only standard output is read here.
    child.setStandardErrorFile(QProcess::nullDevice());
    const qint64 spawned = monotonicNs();
    child.start(m_program, QStringList());
    QByteArray output;
    const bool marked = readUntil(child, &output,
                                  [](const QByteArray& seen) { return firstPaintMark(seen) >= 0; });
    finish(child);
    if (!marked) {
        *error = QStringLiteral("%1 showed no first paint: %2").arg(m_program, child.errorString());
        return -1;
    }
    // Nanoseconds to milliseconds: a mark 120,000,000 ns after the spawn gives 120.
    return (firstPaintMark(output) - spawned) / 1e6;
}

double StartupProbe::timeToLogLine(const QList<QByteArray>& parts, QString* error) const
{
    QProcess child;
    child.setProcessEnvironment(m_environment);
    child.setStandardOutputFile(QProcess::nullDevice());
    // Makes the shared reading loop wait on and read the log instead of standard output.
    child.setReadChannel(QProcess::StandardError);
    const qint64 spawned = monotonicNs();
    child.start(m_program, QStringList());
    QByteArray output;
    qint64 arrived = -1;
    // Stamped as the piece of the log that completes the line arrives.
    const bool found = readUntil(child, &output, [&](const QByteArray& seen) {
        if (arrived < 0 && logged(seen, parts))
            arrived = monotonicNs();
        return arrived >= 0;
    });
    finish(child);
    if (!found) {
        *error = QStringLiteral("%1 did not log a line with \"%2\": %3")
                     .arg(m_program, QString::fromUtf8(parts.value(0)), child.errorString());
        return -1;
    }
    return (arrived - spawned) / 1e6;
}

bool StartupProbe::runUntilLogged(const QByteArray& logLine, int count, QString* error) const
{
    QProcess child;
    child.setProcessEnvironment(m_environment);
    // The mark comes on standard output and the log on standard error; merged, one buffer answers
    // both conditions.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(m_program, QStringList());
    QByteArray output;
    const bool logged = readUntil(child, &output, [&](const QByteArray& seen) {
        // Occurrences count wherever they stand, also ahead of the mark.
        return firstPaintMark(seen) >= 0 && seen.count(logLine) >= count;
    });
    finish(child);
    if (!logged)
        *error = QStringLiteral("%1 did not log \"%2\" %3 times after its first paint")
                     .arg(m_program, QString::fromUtf8(logLine))
                     .arg(count);
    return logged;
}
