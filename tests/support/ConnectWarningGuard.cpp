#include "ConnectWarningGuard.h"

#include "LogCapture.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstdio>

namespace {

// Puts the handler back on top whenever another took its place; an
// application event filter, so it runs on every event the GUI thread
// delivers (the first child a new window makes included).
class HandlerKeeper : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

QMutex g_mutex;
QtMessageHandler g_next = nullptr;
bool g_installed = false;
QPointer<HandlerKeeper> g_keeper;
std::atomic<int> g_allowances{ 0 };
// Warnings that could not fail a test function at once.
QStringList g_fromOtherThreads;
QStringList g_outsideTests;

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// GUI thread.
void failCurrentTest(const QString& warning)
{
    if (!QTest::currentTestFunction()) {
        QMutexLocker lock(&g_mutex);
        g_outsideTests << warning;
        return;
    }
    const QByteArray why = "connect warning: " + warning.toLocal8Bit();
    QTest::qFail(why.constData(), __FILE__, __LINE__);
}

// GUI thread.
void reportOtherThreads()
{
    QStringList warnings;
    {
        QMutexLocker lock(&g_mutex);
        warnings.swap(g_fromOtherThreads);
    }
    for (const QString& warning : warnings)
        failCurrentTest(QStringLiteral("(from another thread) ") + warning);
}

void report(const QString& warning)
{
    if (onGuiThread()) {
        reportOtherThreads();
        failCurrentTest(warning);
        return;
    }
    {
        QMutexLocker lock(&g_mutex);
        g_fromOtherThreads << warning;
    }
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &reportOtherThreads, Qt::QueuedConnection);
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    LogCapture::record(type, message);
    QtMessageHandler next = nullptr;
    {
        QMutexLocker lock(&g_mutex);
        next = g_next;
    }
    if (next)
        next(type, context, message);
    if (type != QtDebugMsg && g_allowances == 0 && ConnectWarningGuard::isConnectWarning(message))
        report(message);
}

// Called with the mutex held.
void installLocked()
{
    g_next = qInstallMessageHandler(&handler);
    g_installed = true;
    QCoreApplication* app = QCoreApplication::instance();
    if (!g_keeper && app && onGuiThread()) {
        g_keeper = new HandlerKeeper;
        g_keeper->setParent(app);
        app->installEventFilter(g_keeper);
    }
}

void uninstall()
{
    QMutexLocker lock(&g_mutex);
    if (!g_installed)
        return;
    delete g_keeper.data();
    qInstallMessageHandler(g_next);
    g_next = nullptr;
    g_installed = false;
}

// The handler that took the guard's place, if any, is the next one now.
void putBackOnTop()
{
    const QtMessageHandler top = qInstallMessageHandler(&handler);
    if (top != &handler) {
        QMutexLocker lock(&g_mutex);
        g_next = top;
    }
}

bool HandlerKeeper::eventFilter(QObject* watched, QEvent* event)
{
    putBackOnTop();
    return QObject::eventFilter(watched, event);
}

} // namespace

bool ConnectWarningGuard::isConnectWarning(const QString& text)
{
    return text.contains(QLatin1String("QObject::connect"))
        || text.contains(QLatin1String("QMetaObject::invokeMethod"))
        || text.contains(QLatin1String("QObject::disconnect: No such"));
}

QStringList ConnectWarningGuard::connectWarningsIn(const QString& log)
{
    QStringList warnings;
    for (const QString& line : log.split(QLatin1Char('\n'))) {
        if (!line.contains(QLatin1String(" DEBUG ")) && isConnectWarning(line))
            warnings << line;
    }
    return warnings;
}

void ConnectWarningGuard::keepOnTop()
{
    {
        QMutexLocker lock(&g_mutex);
        if (!g_installed) {
            installLocked();
            return;
        }
    }
    putBackOnTop();
}

int ConnectWarningGuard::exec(QObject* testObject, int argc, char** argv)
{
    // QtTest puts its own handler in place at qInit and passes nothing on,
    // so the guard goes on top of it, and leaves before QtTest restores the
    // handler it displaced.
    QTest::qInit(testObject, argc, argv);
    {
        QMutexLocker lock(&g_mutex);
        installLocked();
    }
    const int failures = QTest::qRun();
    reportOtherThreads();
    uninstall();
    QTest::qCleanup();
    return resultAtExit(failures);
}

void ConnectWarningGuard::watchUntilExit()
{
    keepOnTop();
}

int ConnectWarningGuard::resultAtExit(int result)
{
    QStringList outside;
    {
        QMutexLocker lock(&g_mutex);
        outside = g_outsideTests + g_fromOtherThreads;
        g_outsideTests.clear();
        g_fromOtherThreads.clear();
    }
    for (const QString& warning : outside)
        std::fprintf(stderr, "FAIL!  : connect warning outside any test function: %s\n",
                     qPrintable(warning));
    return outside.isEmpty() ? result : qMax(result, 1);
}

ConnectWarningGuard::Allowance::Allowance()
{
    ++g_allowances;
}

ConnectWarningGuard::Allowance::~Allowance()
{
    --g_allowances;
}
