/*
 * Builds and takes down the renderer, watcher and log capture around each test function, and gives
 * suites ways to wait on them. The waits turn the Qt event loop, so reports can reach the watcher
 * meanwhile; pipelineIs() only looks.
 */
#include "UlvoRendererTestCase.h"

#include "UlvoGstTestSupport.h"

#include <QElapsedTimer>
#include <QtTest>

void UlvoRendererTestCase::startRenderer()
{
    m_log.reset(new LogCapture);
    m_renderer.reset(new UlvoGstRenderer);
    m_watcher.reset(new UlvoRendererWatcher(m_renderer.data()));
}

void UlvoRendererTestCase::finishRenderer()
{
    // The watcher holds a plain pointer to the renderer, so it goes first. The log outlives both,
    // so that warnings from the renderer's destruction are checked too.
    m_watcher.reset();
    m_renderer.reset();
    ULVO_VERIFY_NO_CONNECT_WARNINGS(*m_log);
    m_log.reset();
}

bool UlvoRendererTestCase::settle()
{
    // The outcome of a state change comes after the bus messages it caused.
    const bool steady = QTest::qWaitFor(
        [this] { return !m_renderer->playbin() || m_renderer->isSettled(); }, WaitMs);
    bool handled = false;
    // A queued call lands behind the events already posted to this thread, so once it has run,
    // those have been delivered.
    QMetaObject::invokeMethod(
        this, [&handled] { handled = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&handled] { return handled; }, WaitMs) && steady;
}

bool UlvoRendererTestCase::pipelineIs(GstState state) const
{
    GstElement* playbin = m_renderer->playbin();
    GstState current = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    return playbin
        && gst_element_get_state(playbin, &current, &pending, 0) == GST_STATE_CHANGE_SUCCESS
        && current == state && pending == GST_STATE_VOID_PENDING;
}

bool UlvoRendererTestCase::playAndWait(const QString& path)
{
    if (!m_renderer->playUri(QUrl::fromLocalFile(path), 0))
        return false;
    QElapsedTimer waited;
    waited.start();
    while (m_watcher->state() != UlvoRenderer::Playing && waited.elapsed() < WaitMs)
        QTest::qWait(20);
    return m_watcher->state() == UlvoRenderer::Playing;
}

void UlvoRendererTestCase::init()
{
    startRenderer();
}

void UlvoRendererTestCase::cleanup()
{
    finishRenderer();
}
