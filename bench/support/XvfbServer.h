#pragma once

#include <QProcess>
#include <QString>

// A private X server for a bench program's figures under X11 (the xcb
// platform, as on a tester's desktop): Xvfb on a display it picks itself,
// with the GLX extension the GL video sink needs. Stopped when destroyed.
class XvfbServer
{
public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // False, with `error` set, when no server came up.
    bool start(QString* error);
    // ":N", for DISPLAY.
    QString display() const;

private:
    QProcess m_server;
    QString m_display;
};
