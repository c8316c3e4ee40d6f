#pragma once

#include <cstdint>
#include <string>
#include <variant>

struct OsColor;

// How the reader moves through the book, as the action menu and the
// scrubbers describe it.
struct BookMovementState {
    struct Flipping {
        int64_t startPage { 0 };
        int64_t endPage { 0 };
        bool operator==(Flipping const&) const = default;
    };
    struct PageScrubbing {
        int64_t startPage { 0 };
        int64_t endPage { 0 };
        bool showOverlay { false };
        bool operator==(PageScrubbing const&) const = default;
    };
    struct ChapterScrubbing {
        int64_t startPage { 0 };
        int64_t endPage { 0 };
        bool showOverlay { false };
        bool operator==(ChapterScrubbing const&) const = default;
    };
    struct Idle {
        bool operator==(Idle const&) const = default;
    };
    std::variant<Flipping, PageScrubbing, ChapterScrubbing, Idle> value { Idle {} };

    bool operator==(BookMovementState const&) const = default;
    // "<BookMovementState pageScrubbing from 3 to 7. showOverlay? true>".
    std::string description() const;
};

// Whether a colour is dark: its relative luminance is below 0.18.
bool isDark(OsColor const&);
