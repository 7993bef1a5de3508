#pragma once

#include "UlvoScriptAction.h"

// What a running script line acts on. Called on the GUI thread, from a turn
// of the event loop of the line's own (never inside a command of the object).
class UlvoScriptPerformer
{
public:
    virtual ~UlvoScriptPerformer() = default;
    virtual void perform(const UlvoScriptAction& action) = 0;
    // One value of a buffering or scanning run.
    virtual void performProgress(UlvoScriptAction::Kind kind, float value) = 0;
};
