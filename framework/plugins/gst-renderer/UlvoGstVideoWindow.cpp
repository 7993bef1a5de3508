/*
 * Keeps a rectangle for each window id, hands every change to the pipeline's video output and then
 * asks the pipeline to expose.
 */
#include "UlvoGstVideoWindow.h"

#include "UlvoGstPipeline.h"

UlvoGstVideoWindow::UlvoGstVideoWindow(UlvoGstPipeline* pipeline)
    : m_pipeline(pipeline)
    , m_window(0)
{
}

void UlvoGstVideoWindow::setWindow(quintptr id)
{
    m_window = id;
    // value() yields a null rectangle for an unknown id and adds no entry.
    m_pipeline->videoOutput()->setWindow(id, m_rectangles.value(id));
    m_pipeline->expose();
}

quintptr UlvoGstVideoWindow::window() const
{
    return m_window;
}

void UlvoGstVideoWindow::setRectangle(const QRect& rectangle)
{
    m_rectangles.insert(m_window, rectangle);
    m_pipeline->videoOutput()->setRenderRectangle(rectangle);
    m_pipeline->expose();
}

QRect UlvoGstVideoWindow::rectangle() const
{
    return m_rectangles.value(m_window);
}
