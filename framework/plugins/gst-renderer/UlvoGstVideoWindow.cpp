#include "UlvoGstVideoWindow.h"

#include "UlvoGstPipeline.h"

UlvoGstVideoWindow::UlvoGstVideoWindow(UlvoGstPipeline* pipeline)
    : m_pipeline(pipeline)
    , m_window(0)
{
}

// The rectangle goes first: the sink may ask for the handle at any moment,
// and must then find the rectangle of the window it is given.
void UlvoGstVideoWindow::setWindow(quintptr id)
{
    m_window = id;
    m_pipeline->videoOutput()->setRenderRectangle(m_rectangles.value(id));
    m_pipeline->videoOutput()->setWindowHandle(id);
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
