#pragma once

#include <QString>

// The texts of the duration labels. Times are whole seconds, shown as minutes
// without leading zeros, a colon and two-digit seconds. The labels hold two
// lines: the position line ("m:ss /") and the duration line ("m:ss").
class UlvoTimeText
{
public:
    // "m:ss" for a time.
    static QString minutesAndSeconds(int seconds);
    // "m:ss /" for a position.
    static QString positionLine(int seconds);
    // A fresh display for a duration: position 0:00 on the first line.
    static QString durationText(int seconds);
    // `text` with every position line in it replaced by that of `seconds`; a
    // text without one (a progress text) comes back unchanged.
    static QString withPosition(const QString& text, int seconds);
};
