#pragma once

#include <QRect>
#include <QString>

// The "render-rectangle" renderer property carries the video rectangle as
// text: left, top, width and height in decimal, comma-separated.
class UlvoRenderRectangle
{
public:
    static QString propertyText(const QRect& rectangle);
};
