/*
 * Finds a visible window of another process on the X server and asks it to close. Both public
 * calls open their own display connection and walk the window tree from the root, matching process
 * id, title and visibility; requestClose() then sends the window a client message.
 */
#include "X11WindowCloser.h"

#include <QByteArray>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Owns one connection and closes it on every return path; the pointer is null when no X server can
// be reached.
struct DisplayHandle
{
    Display* display = XOpenDisplay(nullptr);
    ~DisplayHandle()
    {
        if (display)
            XCloseDisplay(display);
    }
};

long windowPid(Display* display, Window window)
{
    // With True the atom is only looked up, not created; if it does not exist, no window can carry
    // the property.
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
    if (pidAtom == None)
        return -1;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &remaining, &data)
            == Success
        && data) {
        // Xlib hands out format 32 items as an array of long, even where long has 64 bits, hence
        // the cast.
        if (type == XA_CARDINAL && format == 32 && items == 1)
            pid = *reinterpret_cast<long*>(data);
        XFree(data);
    }
    return pid;
}

bool isViewable(Display* display, Window window)
{
    XWindowAttributes attributes;
    // A mapped window inside an unmapped parent does not count as viewable.
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

QString windowTitle(Display* display, Window window)
{
    char* name = nullptr;
    QString title;
    if (XFetchName(display, window, &name) && name) {
        title = QString::fromLocal8Bit(name);
        XFree(name);
    }
    return title;
}

// Searches depth first, because a window manager may put a program's window inside a frame of its
// own, below the root's direct children. Returns 0 when nothing matches.
Window findWindow(Display* display, Window parent, qint64 pid, const QString& title)
{
    Window root = 0;
    Window parentOut = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &parentOut, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        const Window child = children[i];
        if (windowPid(display, child) == pid && windowTitle(display, child) == title
            && isViewable(display, child))
            found = child;
        else
            found = findWindow(display, child, pid, title);
    }
    if (children)
        XFree(children);
    return found;
}

} // namespace

bool X11WindowCloser::hasWindow(qint64 pid, const QString& title)
{
    DisplayHandle handle;
    if (!handle.display)
        return false;
    return findWindow(handle.display, DefaultRootWindow(handle.display), pid, title) != 0;
}

bool X11WindowCloser::requestClose(qint64 pid, const QString& title)
{
    DisplayHandle handle;
    if (!handle.display)
        return false;
    Display* display = handle.display;
    const Window window = findWindow(display, DefaultRootWindow(display), pid, title);
    if (!window)
        return false;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    // Asks the program to close the window itself, so it can run its normal close handling.
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window. The result
    // tells that the event was sent, not that the window closed.
    const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
    XFlush(display);
    return sent;
}
