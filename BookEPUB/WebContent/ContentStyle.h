#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The reading style of a layout configuration, as far as the web option
// factories read it; the plug-in readers' appearance settings fill it.
struct ContentStyle {
    uint64_t justification { 0 };
    std::optional<std::string> fontFamily;
    bool operator==(ContentStyle const&) const = default;
};
