/*
 * Formats Qt log messages as time, level and text, and writes them to a chosen stream or to
 * stderr. initUlvoLogging() stores the settings, then installs writeLine() as the process-wide
 * handler; it can be called again to change them.
 */
#include "UlvoMessageHandler.h"

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QTextStream>
#include <QTime>

#include <cstdio>

namespace {

// Messages come from any thread; the mutex keeps each line whole and guards
// the settings that initUlvoLogging may change.
QMutex g_mutex;
// Not owned: a stream given here must outlive its use by the handler. Null selects stderr.
QTextStream* g_stream = nullptr;
bool g_debugEnabled = true;

const char* levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "DEBUG";
    case QtInfoMsg:
        return "INFO";
    case QtWarningMsg:
        return "WARNING";
    case QtCriticalMsg:
        return "CRITICAL";
    case QtFatalMsg:
        return "FATAL";
    }
    return "DEBUG";
}

void writeLine(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    QMutexLocker lock(&g_mutex);
    // Only debug messages are filtered; info and above are written regardless.
    if (type == QtDebugMsg && !g_debugEnabled)
        return;
    const QString line = QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"))
        + QLatin1Char(' ') + QLatin1String(levelName(type)) + QLatin1Char(' ') + message;
    if (g_stream) {
        *g_stream << line << '\n';
        // Flushed per line so that a fatal message is out before Qt aborts the process.
        g_stream->flush();
    } else {
        std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
        std::fflush(stderr);
    }
}

} // namespace

void UlvoMessageHandler::initUlvoLogging(bool enabled, QTextStream* stream)
{
    {
        QMutexLocker lock(&g_mutex);
        g_debugEnabled = enabled;
        g_stream = stream;
    }
    qInstallMessageHandler(&writeLine);
}
