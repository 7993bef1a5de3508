#pragma once

#include "UlvoScriptAction.h"

// One step of a script line: an action after a wait, once or repeated. The
// wait counts from the end of the step before it on the same line.
struct UlvoScriptStep
{
    int afterMs = 0;
    // Above 0: the action repeats with this period, in the background, and
    // the line goes on at once.
    int everyMs = 0;
    UlvoScriptAction action;
};
