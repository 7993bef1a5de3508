/*
 * Implements a GStreamer bin that starts empty and gets its real sink on the first change from
 * READY to PAUSED. Its ghost pad exists from the start and answers caps queries from the stored
 * caps until the sink is there, then passes queries on to it. One mutex guards the sink pointer
 * and the build, since queries, state changes and builtSink() may come from different threads.
 * create() must fill in the caps and callbacks before the element is used.
 */
#include "UlvoGstDeferredSink.h"

namespace {

// GObject allocates this as plain memory and runs no C++ constructors, so the two std::function
// members are held by pointer. The parent instance must stay first for GObject's casts to work.
struct DeferredSinkBin
{
    GstBin parent;
    GstPad* pad;
    GMutex lock;
    GstElement* sink;
    GstCaps* decoded;
    gboolean failed;
    UlvoGstDeferredSink::Factory* factory;
    UlvoGstDeferredSink::Built* built;
};

struct DeferredSinkBinClass
{
    GstBinClass parent;
};

GType deferredSinkBinType();
GstElementClass* parentClass = nullptr;

DeferredSinkBin* asDeferred(gpointer object)
{
    return G_TYPE_CHECK_INSTANCE_CAST(object, deferredSinkBinType(), DeferredSinkBin);
}

bool isBuilt(DeferredSinkBin* self)
{
    g_mutex_lock(&self->lock);
    const bool built = self->sink != nullptr;
    g_mutex_unlock(&self->lock);
    return built;
}

// State-change thread; the first time builds, later times find it built.
bool ensureBuilt(DeferredSinkBin* self)
{
    // The lock is held through both callbacks, so a second caller waits for the finished sink.
    // GMutex is not recursive: neither callback may call builtSink() on this bin.
    g_mutex_lock(&self->lock);
    if (!self->sink && !self->failed) {
        GstElement* sink = (*self->factory)();
        if (sink) {
            // The extra reference is the bin's own, released in finalize(); gst_bin_add() takes
            // over the floating one.
            self->sink = GST_ELEMENT(gst_object_ref(sink));
            gst_bin_add(GST_BIN(self), sink);
            GstPad* target = gst_element_get_static_pad(self->sink, "sink");
            gst_ghost_pad_set_target(GST_GHOST_PAD(self->pad), target);
            if (target)
                gst_object_unref(target);
            // Runs while the new sink hasn't yet been taken through any state by this bin, so
            // settings made here apply before it starts.
            if (*self->built)
                (*self->built)(self->sink);
        } else {
            // Failure is final: the factory isn't asked again, and later attempts to reach PAUSED
            // fail at once.
            self->failed = TRUE;
        }
    }
    const bool built = self->sink != nullptr;
    g_mutex_unlock(&self->lock);
    return built;
}

// Not built yet, the bin takes any caps of the decoded kind: what it will
// build does (the desktop's sinks convert). playbin asks for caps while it
// sets up any item, of every sink, a song's included, so asking builds
// nothing.
gboolean answerUnbuilt(DeferredSinkBin* self, GstQuery* query)
{
    if (GST_QUERY_TYPE(query) == GST_QUERY_CAPS) {
        GstCaps* filter = nullptr;
        gst_query_parse_caps(query, &filter);
        // INTERSECT_FIRST keeps the order of preference of the filter, which comes from the asker.
        GstCaps* caps = filter
            ? gst_caps_intersect_full(filter, self->decoded, GST_CAPS_INTERSECT_FIRST)
            : gst_caps_ref(self->decoded);
        gst_query_set_caps_result(query, caps);
        gst_caps_unref(caps);
        return TRUE;
    }
    if (GST_QUERY_TYPE(query) == GST_QUERY_ACCEPT_CAPS) {
        GstCaps* caps = nullptr;
        gst_query_parse_accept_caps(query, &caps);
        gst_query_set_accept_caps_result(query, gst_caps_can_intersect(caps, self->decoded));
        return TRUE;
    }
    // Other queries count as unanswered, for there is no sink to pass them to.
    return FALSE;
}

gboolean padQuery(GstPad* pad, GstObject* parent, GstQuery* query)
{
    DeferredSinkBin* self = asDeferred(parent);
    if (!isBuilt(self))
        return answerUnbuilt(self, query);
    return gst_pad_query_default(pad, parent, query);
}

GstStateChangeReturn changeState(GstElement* element, GstStateChange transition)
{
    DeferredSinkBin* self = asDeferred(element);
    // The bin takes what it holds to PAUSED along with itself.
    if (transition == GST_STATE_CHANGE_READY_TO_PAUSED && !ensureBuilt(self)) {
        // Posts the reason on the bus, as the return value alone would tell the application only
        // that the change failed.
        GST_ELEMENT_ERROR(element, RESOURCE, NOT_FOUND, ("No sink could be made"), (nullptr));
        return GST_STATE_CHANGE_FAILURE;
    }
    // Must come after the build, so that the parent class finds the new child and changes its
    // state in the same pass.
    return parentClass->change_state(element, transition);
}

void finalize(GObject* object)
{
    // No lock is needed: finalize runs once the last reference is gone. The parent's finalize
    // comes last, after this type's own fields are released.
    DeferredSinkBin* self = asDeferred(object);
    if (self->sink)
        gst_object_unref(self->sink);
    if (self->decoded)
        gst_caps_unref(self->decoded);
    delete self->factory;
    delete self->built;
    g_mutex_clear(&self->lock);
    G_OBJECT_CLASS(parentClass)->finalize(object);
}

void classInit(gpointer klass, gpointer)
{
    parentClass = GST_ELEMENT_CLASS(g_type_class_peek_parent(klass));
    G_OBJECT_CLASS(klass)->finalize = finalize;
    GST_ELEMENT_CLASS(klass)->change_state = changeState;
    gst_element_class_set_static_metadata(GST_ELEMENT_CLASS(klass), "Deferred sink", "Sink",
                                          "Builds its sink when the stream needs one", "ULVO");
}

void instanceInit(GTypeInstance* instance, gpointer)
{
    DeferredSinkBin* self = reinterpret_cast<DeferredSinkBin*>(instance);
    g_mutex_init(&self->lock);
    self->sink = nullptr;
    self->decoded = nullptr;
    self->failed = FALSE;
    // Both start as empty functions, so finalize() can delete them even if create() never filled
    // them.
    self->factory = new UlvoGstDeferredSink::Factory();
    self->built = new UlvoGstDeferredSink::Built();
    // With no target yet, the pad can still be linked upstream; ensureBuilt() supplies the target
    // later without changing that link.
    self->pad = gst_ghost_pad_new_no_target("sink", GST_PAD_SINK);
    gst_pad_set_query_function(self->pad, padQuery);
    gst_element_add_pad(GST_ELEMENT(self), self->pad);
    // A bin normally gets this flag from a sink child. This one is empty at first, so it is set by
    // hand to have the bin treated as a sink.
    GST_OBJECT_FLAG_SET(self, GST_ELEMENT_FLAG_SINK);
}

GType deferredSinkBinType()
{
    static GType type = 0;
    // Several threads may ask at once; one registers the type and the rest wait for its result.
    if (g_once_init_enter(&type)) {
        const GType registered = g_type_register_static_simple(
            GST_TYPE_BIN, "UlvoDeferredSinkBin", sizeof(DeferredSinkBinClass), classInit,
            sizeof(DeferredSinkBin), instanceInit, GTypeFlags(0));
        g_once_init_leave(&type, registered);
    }
    return type;
}

} // namespace

GstElement* UlvoGstDeferredSink::create(const char* name, const char* decoded, Factory factory,
                                        Built built)
{
    auto* element = GST_ELEMENT(g_object_new(deferredSinkBinType(), "name", name, nullptr));
    DeferredSinkBin* self = asDeferred(element);
    self->decoded = gst_caps_from_string(decoded);
    *self->factory = std::move(factory);
    *self->built = std::move(built);
    return element;
}

GstElement* UlvoGstDeferredSink::builtSink(GstElement* deferred)
{
    if (!isDeferredSink(deferred))
        return nullptr;
    DeferredSinkBin* self = asDeferred(deferred);
    g_mutex_lock(&self->lock);
    // The reference is taken under the lock and belongs to the caller, who must release it.
    GstElement* sink = self->sink ? GST_ELEMENT(gst_object_ref(self->sink)) : nullptr;
    g_mutex_unlock(&self->lock);
    return sink;
}

bool UlvoGstDeferredSink::isDeferredSink(GstElement* element)
{
    return element && G_TYPE_CHECK_INSTANCE_TYPE(element, deferredSinkBinType());
}
