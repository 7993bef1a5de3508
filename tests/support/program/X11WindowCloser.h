#pragma once

#include <QString>

// Asks a top-level window of another process to close, as a window manager
// does: finds the window by its title and the _NET_WM_PID the toolkit sets,
// and sends it WM_DELETE_WINDOW. Several programs may share the X server while
// the suite runs in parallel, hence the process id.
class X11WindowCloser
{
public:
    // True when a mapped window of `pid` titled `title` exists now.
    static bool hasWindow(qint64 pid, const QString& title);
    // True when the message was sent.
    static bool requestClose(qint64 pid, const QString& title);
};
