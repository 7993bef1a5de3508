#pragma once

#include <QString>

#include <functional>

// One thing a tester does, described well enough to be found again in the
// action log. `run` may open a modal dialog and so return only when it closes.
struct MonkeyAction
{
    // The kind of thing done ("menu", "row", ...), for the slowest answer
    // per kind.
    QString kind;
    QString description;
    std::function<void()> run;
    // A press held this long before `release` lifts it (0: no hold).
    int holdMs = 0;
    std::function<void()> release;
    // Idle time after the action before the next one.
    int idleMs = 0;
};
