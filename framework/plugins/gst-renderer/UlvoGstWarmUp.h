#pragma once

// Readies the process for its first item, so that it starts as fast as the
// later ones: the code of the GStreamer elements local playback uses is
// mapped, and the sound device is chosen. Any thread; meant for one that is
// not the GUI's, while the window is being built.
class UlvoGstWarmUp
{
public:
    static void run();
};
