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
    m_watcher.reset();
    m_renderer.reset();
    ULVO_VERIFY_NO_CONNECT_WARNINGS(*m_log);
    m_log.reset();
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
