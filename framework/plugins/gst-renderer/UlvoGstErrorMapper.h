#pragma once

#include "UlvoError.h"

#include <QUrl>

#include <gst/gst.h>

// Turns a GStreamer error into the framework's error codes. Where the error
// came from matters as much as its domain: a failing sink means no output,
// a failing source on a network URI means the network, whatever domain the
// error names (a connection that breaks off mid-way ends the source's
// streaming with a plain stream error).
class UlvoGstErrorMapper
{
public:
    enum Origin { FromStream, FromAudioSink, FromVideoSink, FromSource };

    static UlvoError map(const GError* error, Origin origin, const QUrl& uri);
    static bool isNetworkUri(const QUrl& uri);
    // `text` about `uri` (a GStreamer message, a network reply's error) without
    // the password the address may carry: both write the address out whole.
    static QString withoutPassword(const QString& text, const QUrl& uri);

private:
    static int resourceCode(int code, const QUrl& uri);
    static int streamCode(int code);
    static int coreCode(int code);
};
