/*
 * Drops one kind of X error before Qt handles it. nativeEventFilter unpacks the event, and
 * isFrameRace decides from plain numbers, without needing an X connection.
 */
#include "UlvoX11ErrorFilter.h"

#include <QWidget>

#include <xcb/xcb.h>

namespace {
const int BadWindow = 3;
const int TranslateCoords = 40;
} // namespace

bool UlvoX11ErrorFilter::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // XCB delivers errors among the events with response type 0; only then may the message be read
    // as an error structure.
    if (event->response_type != 0)
        return false;
    const auto* error = static_cast<const xcb_generic_error_t*>(message);
    const bool own = QWidget::find(WId(error->resource_id)) != nullptr;
    return isFrameRace(error->error_code, error->major_code, own);
}

bool UlvoX11ErrorFilter::isFrameRace(int errorCode, int majorCode, bool ownWindow)
{
    return errorCode == BadWindow && majorCode == TranslateCoords && !ownWindow;
}
