#pragma once

#include <optional>
#include <string>

// Formats a time interval as hours, minutes and seconds in words, in the
// current locale: "1 hour, 2 minutes" (full) or "1 hr, 2 min" (short). Only
// the allowed units are used, the largest first; leading zero units are
// dropped and at most maximumUnitCount units are shown (0: no limit), the
// last one cut down to a whole number.
class OsDurationFormatter {
public:
    enum Unit : unsigned { Hours = 1, Minutes = 2, Seconds = 4 };
    enum class UnitsStyle { Full, Short };

    unsigned allowedUnits { Hours | Minutes | Seconds };
    UnitsStyle unitsStyle { UnitsStyle::Full };
    int maximumUnitCount { 0 };
    // For the middle of a sentence (no sentence-initial capital).
    bool middleOfSentence { false };

    // Nothing for a negative, infinite or not-a-number interval.
    std::optional<std::string> stringFromTimeInterval(double seconds) const;
};
