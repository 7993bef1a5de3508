#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <glib.h>

// Records every critical message logged through GLib (GLib, GIO, GObject,
// GStreamer, ...) while alive, from any thread, and still prints it. GLib's
// criticals never reach Qt's message handler, so LogCapture misses them.
// Header-only: for the suites that link GLib. One at a time.
class GLibCriticalLog
{
public:
    GLibCriticalLog()
    {
        {
            QMutexLocker lock(&mutex());
            current() = this;
        }
        g_log_set_default_handler(&GLibCriticalLog::handler, nullptr);
    }
    ~GLibCriticalLog()
    {
        g_log_set_default_handler(g_log_default_handler, nullptr);
        QMutexLocker lock(&mutex());
        current() = nullptr;
    }
    GLibCriticalLog(const GLibCriticalLog&) = delete;
    GLibCriticalLog& operator=(const GLibCriticalLog&) = delete;

    QStringList criticals() const
    {
        QMutexLocker lock(&mutex());
        return m_criticals;
    }

private:
    static void handler(const gchar* domain, GLogLevelFlags level, const gchar* message,
                        gpointer data)
    {
        if (level & G_LOG_LEVEL_CRITICAL) {
            QMutexLocker lock(&mutex());
            if (current()) {
                current()->m_criticals.append(
                    QStringLiteral("%1-CRITICAL: %2")
                        .arg(QString::fromUtf8(domain ? domain : ""), QString::fromUtf8(message)));
            }
        }
        g_log_default_handler(domain, level, message, data);
    }

    static GLibCriticalLog*& current()
    {
        static GLibCriticalLog* log = nullptr;
        return log;
    }
    static QMutex& mutex()
    {
        static QMutex lock;
        return lock;
    }

    QStringList m_criticals;
};

// Fails the current test when GLib logged a critical.
#define ULVO_VERIFY_NO_GLIB_CRITICALS(log)                                                         \
    QVERIFY2((log).criticals().isEmpty(), qPrintable((log).criticals().join(QLatin1Char('\n'))))
