#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// A request to move through the book by steps: a direction, a magnitude (a
// spread or a chapter) and a count. A chapter movement of count 0 means the
// edge of the current chapter: its first page going backward, its last page
// going forward.
struct LocationMovement {
    enum class Direction { forward = 0, backward = 1 };
    enum class Magnitude { spread = 0, chapter = 1 };

    Direction direction { Direction::forward };
    Magnitude magnitude { Magnitude::spread };
    int64_t count { 1 };

    static LocationMovement const spreadBackward;
    static LocationMovement const spreadForward;
    static LocationMovement const chapterBackward;
    static LocationMovement const chapterForward;
    static LocationMovement const chapterStart;
    static LocationMovement const chapterEnd;

    bool operator==(LocationMovement const&) const = default;

    // "<LocationMovement direction: forward count: 1 magnitude: spread"
    // (no closing bracket).
    std::string description() const;
};

// "forward", "backward"; "spread", "chapter".
std::string_view descriptionOf(LocationMovement::Direction);
std::string_view descriptionOf(LocationMovement::Magnitude);

template<> struct std::hash<LocationMovement> {
    size_t operator()(LocationMovement const& m) const
    {
        return std::hash<int64_t> {}(m.count) * 4 + size_t(m.direction) * 2 + size_t(m.magnitude);
    }
};
