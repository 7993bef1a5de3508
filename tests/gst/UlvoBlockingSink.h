#pragma once

#include <thread>

// An audio sink for the suites ("ulvoblockingsink", a bin around a
// clock-synced fakesink) whose state changes can be held: while held, each
// change it makes waits until the suite releases it (or ten seconds pass),
// as a sink's teardown or set-up may take long. The suite sees on which
// thread the change waits, and that its own thread goes on meanwhile.
// Register before a renderer builds its sinks.
namespace UlvoBlockingSink {

constexpr const char* Name = "ulvoblockingsink";

bool registerElement();
// From now on state changes wait for release().
void hold();
void release();
// State changes waiting, or that waited, since hold().
int held();
// The thread of the first of them.
std::thread::id heldOn();

} // namespace UlvoBlockingSink
