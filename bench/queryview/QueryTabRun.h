#pragma once

#include <QString>

class GuiSession;
class StallMeter;

// One "All songs" on the query tab as a tester runs it: "Execute\nquery",
// then "Fetch\nrest" as soon as the first block shows, until the button reads
// "Execute\nquery" again, the count label names every row and the event loop
// is idle (the query view laid out and repainted). Times run from the first
// click. GUI thread only.
struct QueryTabRun
{
    double firstBlockMs = -1; // the first block in the view and the label, idle
    double completeMs = -1; // every row in the view and the label, idle
    QString error;

    // `meter`, when given, runs from "Fetch\nrest" to the end.
    static QueryTabRun run(GuiSession& gui, int songs, StallMeter* meter = nullptr);
};
