#pragma once

#include <QHash>
#include <QRect>
#include <QtGlobal>

class UlvoGstPipeline;

// The window video is drawn into and the rectangle inside it. Rectangles are
// remembered per window: the full-screen window, which is never given one, is
// filled whole, and going back to the main window restores its rectangle.
class UlvoGstVideoWindow
{
public:
    explicit UlvoGstVideoWindow(UlvoGstPipeline* pipeline);

    void setWindow(quintptr id);
    quintptr window() const;
    void setRectangle(const QRect& rectangle);
    // Null when the current window has none.
    QRect rectangle() const;

private:
    UlvoGstPipeline* m_pipeline;
    quintptr m_window;
    QHash<quintptr, QRect> m_rectangles;
};
