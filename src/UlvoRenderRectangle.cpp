/*
 * Joins a rectangle's numbers with commas, for example "10,20,320,240".
 */
#include "UlvoRenderRectangle.h"

QString UlvoRenderRectangle::propertyText(const QRect& rectangle)
{
    return QStringLiteral("%1,%2,%3,%4")
        .arg(rectangle.x())
        .arg(rectangle.y())
        .arg(rectangle.width())
        .arg(rectangle.height());
}
