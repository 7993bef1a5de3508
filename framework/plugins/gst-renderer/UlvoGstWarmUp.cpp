#include "UlvoGstWarmUp.h"

#include "UlvoGstSinkChooser.h"

#include <gst/gst.h>

namespace {

// The GStreamer plug-ins a local song plays through: playbin and its parts,
// the type finders, Ogg Vorbis and WAV and the parsers of the other usual
// formats, the converters in front of the sink. The larger libraries of
// video and of the other codecs are left to the first item that needs them:
// mapped now, they would hold the window's own loading up. A name this
// machine lacks is passed over.
const char* const PlaybackPlugins[] = {
    "coreelements", "playback", "typefindfunctions", "audioconvert", "audioresample", "volume",
    "ogg",          "vorbis",   "audioparsers",      "wavparse",
};

} // namespace

void UlvoGstWarmUp::run()
{
    for (const char* name : PlaybackPlugins) {
        if (GstPlugin* plugin = gst_plugin_load_by_name(name))
            gst_object_unref(plugin);
    }
    // Its classes (and those of the bins it makes) are set up at the first
    // instance.
    if (GstElement* playbin = gst_element_factory_make("playbin", nullptr))
        gst_object_unref(gst_object_ref_sink(playbin));
    UlvoGstSinkChooser::chooseDeviceAudio();
}
