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
    // Waits until every state change asked of the pipeline has had its
    // outcome handled (those come after the bus messages they caused) and
    // then until every event posted to this thread so far has been handled:
    // whatever the renderer reports in answer to them has been reported when
    // this returns. For a check that nothing more follows.
    bool settle();
    // The pipeline is in `state` with no change pending (at once, no wait).
    bool pipelineIs(GstState state) const;

    QScopedPointer<UlvoGstRenderer> m_renderer;
    QScopedPointer<UlvoRendererWatcher> m_watcher;
    QScopedPointer<LogCapture> m_log;

private slots:
    void init();
    void cleanup();
};
