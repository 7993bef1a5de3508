#pragma once

#include "LogCapture.h"
#include "UlvoGstRenderer.h"
#include "UlvoRendererWatcher.h"

#include <QObject>
#include <QScopedPointer>

// Base of the suites that drive one renderer per test function: a fresh
// renderer, its watcher and a log capture (which fails the test on a connect
// warning). A suite that needs more declares its own init() and cleanup()
// and calls these.
class UlvoRendererTestCase : public QObject
{
    Q_OBJECT

protected:
    void startRenderer();
    void finishRenderer();
    // playUri, then waits until Playing is reported.
    bool playAndWait(const QString& path);

    QScopedPointer<UlvoGstRenderer> m_renderer;
    QScopedPointer<UlvoRendererWatcher> m_watcher;
    QScopedPointer<LogCapture> m_log;

private slots:
    void init();
    void cleanup();
};
