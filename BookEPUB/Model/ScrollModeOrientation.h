#pragma once

#include <optional>
#include <string_view>

// The axis of the scrolled presentation. Not coded.
enum class ScrollModeOrientation { horizontal, vertical };

// The raw value and the text form are both the case name.
std::string_view rawValueOf(ScrollModeOrientation);
std::string_view descriptionOf(ScrollModeOrientation);
// The case whose raw value equals the text exactly, else nothing.
std::optional<ScrollModeOrientation> ScrollModeOrientationFromRawValue(std::string_view);
