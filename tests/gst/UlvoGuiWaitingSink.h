#pragma once

// An audio sink for the suites ("ulvoguiwaitsink", a bin around a clock-synced
// fakesink) whose teardown waits on the GUI thread: on its way from PAUSED to
// READY it posts a request to the main context the GUI thread's event loop
// runs and waits until that loop has served it, as some of GStreamer's own
// threads now and then do. A teardown of it can only end while the GUI thread
// turns its event loop. Register before a renderer builds its sinks.
namespace UlvoGuiWaitingSink {

constexpr const char* Name = "ulvoguiwaitsink";

bool registerElement();
// Requests the GUI thread has served so far.
int served();

} // namespace UlvoGuiWaitingSink
