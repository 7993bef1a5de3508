#pragma once

#include <functional>

#include <gst/gst.h>

// A sink bin that stands in for a sink the stream may never need. playbin
// takes both its sinks to READY for every item, and the desktop's video sink
// opens the display and its GL there, for a song as much as for a film. This
// bin builds the sink it stands for only on its way to PAUSED, which playbin
// takes it on only when the stream carries that kind of media, and keeps it
// from then on, through every later item. Until then it answers what playbin
// asks of a sink while it sets an item up (which caps it takes: the decoded
// kind it stands for) without building anything.
class UlvoGstDeferredSink
{
public:
    // Makes the sink (a floating reference), or null when there is none to
    // be had; called once, on whichever streaming or state-change thread
    // first needs it.
    using Factory = std::function<GstElement*()>;
    // Told of the sink just built, on the same thread, before it is used.
    using Built = std::function<void(GstElement* sink)>;

    // A floating reference, ready to give to playbin. `decoded` names the
    // caps it stands for ("audio/x-raw(ANY)").
    static GstElement* create(const char* name, const char* decoded, Factory factory,
                              Built built = Built());
    // A new reference to the sink built inside `deferred`, or null.
    static GstElement* builtSink(GstElement* deferred);
    static bool isDeferredSink(GstElement* element);
};
