#pragma once

#include <compare>
#include <cstdint>
#include <ostream>

// A position in a sectioned list: a section and an item (row) within it.
struct OsIndexPath {
    int64_t section { 0 };
    int64_t item { 0 };

    static OsIndexPath indexPathForItem(int64_t item, int64_t section) { return { section, item }; }
    static OsIndexPath indexPathForRow(int64_t row, int64_t section) { return { section, row }; }
    int64_t row() const { return item; }

    auto operator<=>(OsIndexPath const&) const = default;
    bool operator==(OsIndexPath const&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, OsIndexPath const& path)
{
    return out << "[" << path.section << ", " << path.item << "]";
}
