#pragma once

#include <QSize>
#include <QtGlobal>

// Sizes of X11 windows, asked of the X server on a connection of the
// renderer's own (the GUI's windows belong to the toolkit's connection).
// Any thread; the connection opens at the first question and stays.
class UlvoGstX11Geometry
{
public:
    // Empty when there is no X server or no such window.
    static QSize windowSize(quintptr window);
};
