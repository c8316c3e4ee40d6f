#pragma once

#include "Location.h"
#include "OsUUID.h"

#include <iosfwd>
#include <optional>
#include <string>

// The state of back and forward navigation.
struct HistorySnapshot {
    // One history entry.
    struct Info {
        OsUUID uuid;
        Location location;
        bool operator==(Info const&) const = default;
        std::string description() const;
    };

    std::optional<Info> next;
    std::optional<Info> previous;

    bool operator==(HistorySnapshot const&) const = default;

    // "HistorySnapshot(\n    previous: ...\n    next: ...\n)"; absent entries print nil.
    std::string description() const;
};

std::ostream& operator<<(std::ostream&, HistorySnapshot const&);
