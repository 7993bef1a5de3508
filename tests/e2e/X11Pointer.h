#pragma once

#include <QPoint>

// A tester's mouse, through the X server (the XTEST extension): the press
// goes wherever the server finds a window at that spot, so what is on top
// there, under a window manager too, is what gets it.
namespace X11Pointer {

// Moves the pointer to `global` (root coordinates) and clicks the left
// button. False when the server has no XTEST extension.
bool click(const QPoint& global);

} // namespace X11Pointer
