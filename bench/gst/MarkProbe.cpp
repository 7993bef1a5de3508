/*
 * Times a child program from just before its start to a mark it prints on standard output, a line
 * of the mark's name and a nanosecond time. The child must take that time from CLOCK_MONOTONIC,
 * which processes on one machine share.
 */
#include "MarkProbe.h"

#include "FirstSampleProbe.h"

#include <QElapsedTimer>
#include <QProcess>

namespace {

constexpr int TimeoutMs = 30000;

qint64 markIn(const QByteArray& output, const QByteArray& mark)
{
    const QByteArray key = mark + ' ';
    const int at = output.indexOf(key);
    // A number may arrive in pieces, so it counts only once its line has ended.
    const int end = at < 0 ? -1 : output.indexOf('\n', at);
    return end < 0 ? -1 : output.mid(at + key.size(), end - at - key.size()).toLongLong();
}

} // namespace

MarkProbe::MarkProbe(const QString& program, const QStringList& arguments,
                     const QProcessEnvironment& environment, const QByteArray& mark)
    : m_program(program)
    , m_arguments(arguments)
    , m_environment(environment)
    , m_mark(mark)
{
}

double MarkProbe::run(QString* error) const
{
    QProcess child;
    child.setProcessEnvironment(m_environment);
    child.setStandardErrorFile(QProcess::nullDevice());
    const qint64 spawned = FirstSampleProbe::nowNs();
    child.start(m_program, m_arguments);
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    while (markIn(output, m_mark) < 0) {
        // The limit covers the whole wait: after 12 seconds of output, 18 remain.
        const int left = TimeoutMs - int(waited.elapsed());
        if (left <= 0 || !child.waitForReadyRead(left))
            break;
        output += child.readAll();
    }
    // The child is stopped whether or not the mark came.
    child.kill();
    child.waitForFinished(TimeoutMs);
    const qint64 marked = markIn(output, m_mark);
    if (marked < 0) {
        *error = QStringLiteral("%1 wrote no \"%2\" mark: %3")
                     .arg(m_program, QString::fromLatin1(m_mark), child.errorString());
        return -1;
    }
    return (marked - spawned) / 1e6;
}
