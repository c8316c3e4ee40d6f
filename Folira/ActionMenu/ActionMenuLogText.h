#pragma once

#include <cstdio>
#include <string>

// Scrub positions and deltas in the menu's log lines: four decimals, so the
// lines of one drag line up.
inline std::string actionMenuFixed4(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4f", value);
    return buffer;
}
