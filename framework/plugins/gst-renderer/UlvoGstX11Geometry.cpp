#include "UlvoGstX11Geometry.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdlib>

#include <xcb/xcb.h>

namespace {

QMutex connectionMutex;
xcb_connection_t* connection = nullptr;

// Called with the mutex held. A connection the server closed is opened again.
xcb_connection_t* openConnection()
{
    if (connection && xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        connection = nullptr;
    }
    if (!connection) {
        connection = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            connection = nullptr;
        }
    }
    return connection;
}

} // namespace

QSize UlvoGstX11Geometry::windowSize(quintptr window)
{
    if (window == 0)
        return QSize();
    QMutexLocker lock(&connectionMutex);
    xcb_connection_t* server = openConnection();
    if (!server)
        return QSize();
    // A window gone meanwhile answers with an error, which xcb hands back
    // here rather than to any handler: nothing else hears of it.
    xcb_generic_error_t* error = nullptr;
    xcb_get_geometry_reply_t* reply = xcb_get_geometry_reply(
        server, xcb_get_geometry(server, xcb_drawable_t(window)), &error);
    std::free(error);
    if (!reply)
        return QSize();
    const QSize size(reply->width, reply->height);
    std::free(reply);
    return size;
}
