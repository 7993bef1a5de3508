#pragma once

#include <QString>

// Renderers report their overlay colour key as a 24-bit RGB number.
class UlvoColorKey
{
public:
    // "#rrggbb" (lower-case hex) for a key up to 0xffffff; an empty string for
    // a larger value, which names no colour.
    static QString colorName(uint key);
};
