#pragma once

#include <cstdint>

// A selection in one document of the open book.
struct SelectionInfo {
    int64_t documentOrdinal { 0 };
    bool operator==(SelectionInfo const&) const = default;
};
