/*
 * Sends one click over a short-lived X connection of its own, opened and closed within the call.
 */
#include "X11Pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace X11Pointer {

bool click(const QPoint& global)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    const bool available = XTestQueryExtension(display, &event, &error, &major, &minor);
    if (available) {
        // Screen -1 is the one the pointer is on now.
        XTestFakeMotionEvent(display, -1, global.x(), global.y(), CurrentTime);
        XTestFakeButtonEvent(display, Button1, True, CurrentTime);
        XTestFakeButtonEvent(display, Button1, False, CurrentTime);
        // Sends the buffered requests and waits until the server has processed them.
        XSync(display, False);
    }
    XCloseDisplay(display);
    return available;
}

} // namespace X11Pointer
