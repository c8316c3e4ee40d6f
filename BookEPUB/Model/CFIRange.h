#pragma once

#include <iosfwd>
#include <string>

// The pair of CFIs that bounds what is visible.
struct CFIRange {
    std::string start;
    std::string end;

    bool operator==(CFIRange const&) const = default;

    // Only when both CFIs are empty strings.
    bool isEmpty() const { return start.empty() && end.empty(); }
    // "start: <redacted start> | end: <redacted end>".
    std::string description() const;
};

std::ostream& operator<<(std::ostream&, CFIRange const&);
