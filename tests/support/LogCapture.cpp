/*
 * Keeps the live captures in a linked list, newest first, and adds each message to all of them.
 * Messages arrive through the guard's handler, which calls record() on whatever thread logged
 * them, so one mutex covers the list and the recorded lines. The searches work on a copy taken by
 * lines() and run without the lock.
 */
#include "LogCapture.h"

#include "ConnectWarningGuard.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

LogCapture* g_current = nullptr;
QMutex g_mutex;

} // namespace

LogCapture::LogCapture()
{
    // A handler installed since the guard last took its place would otherwise get the messages
    // first, and record() might miss them.
    ConnectWarningGuard::keepOnTop();
    QMutexLocker lock(&g_mutex);
    m_outer = g_current;
    g_current = this;
}

LogCapture::~LogCapture()
{
    QMutexLocker lock(&g_mutex);
    // Unlinked wherever it sits: one replaced by a new capture
    // (reset(new LogCapture)) ends after the new one began.
    for (LogCapture** link = &g_current; *link; link = &(*link)->m_outer) {
        // link points at the pointer that leads here, so the head and an inner capture are removed
        // alike: with B on top of A, ending A makes B's m_outer skip to A's.
        if (*link == this) {
            *link = m_outer;
            break;
        }
    }
}

void LogCapture::record(QtMsgType type, const QString& text)
{
    // Messages may come from worker threads; only the lists need the lock.
    QMutexLocker lock(&g_mutex);
    for (LogCapture* capture = g_current; capture; capture = capture->m_outer)
        capture->m_lines.append({ type, text });
}

QList<LogCapture::Line> LogCapture::lines() const
{
    QMutexLocker lock(&g_mutex);
    return m_lines;
}

QStringList LogCapture::texts() const
{
    QStringList out;
    for (const Line& line : lines())
        out << line.text;
    return out;
}

QStringList LogCapture::texts(QtMsgType type) const
{
    QStringList out;
    for (const Line& line : lines()) {
        if (line.type == type)
            out << line.text;
    }
    return out;
}

void LogCapture::clear()
{
    QMutexLocker lock(&g_mutex);
    m_lines.clear();
}

// A negative start counts as 0, and one past the end finds nothing.
int LogCapture::indexOf(const QString& text, int from) const
{
    const QList<Line> all = lines();
    for (int i = qMax(0, from); i < all.size(); ++i) {
        if (all.at(i).text.contains(text))
            return i;
    }
    return -1;
}

bool LogCapture::contains(const QString& text) const
{
    return indexOf(text) >= 0;
}

// Counts lines, not occurrences: a line holding the text twice adds one.
int LogCapture::count(const QString& text) const
{
    int n = 0;
    for (const Line& line : lines()) {
        if (line.text.contains(text))
            ++n;
    }
    return n;
}

bool LogCapture::containsInOrder(const QStringList& texts) const
{
    int from = 0;
    for (const QString& text : texts) {
        const int at = indexOf(text, from);
        if (at < 0)
            return false;
        // The next search starts one line further, so two texts on the same line don't count as in
        // order. An empty list passes.
        from = at + 1;
    }
    return true;
}

// Warnings logged under an Allowance appear here too, since the guard's handler records before it
// looks at allowances.
QStringList LogCapture::connectWarnings() const
{
    QStringList out;
    for (const Line& line : lines()) {
        if (line.type != QtDebugMsg && ConnectWarningGuard::isConnectWarning(line.text))
            out << line.text;
    }
    return out;
}

LogCapture* LogCapture::current()
{
    return g_current;
}
