#pragma once

#include "OsGeometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class OsGestureRecognizer;

// Insets that follow the writing direction: leading and trailing instead of
// left and right.
struct EdgeInsets {
    double top { 0 };
    double leading { 0 };
    double bottom { 0 };
    double trailing { 0 };

    EdgeInsets() = default;
    EdgeInsets(OsEdgeInsets const& insets, bool isRTL)
        : top(insets.top)
        , leading(isRTL ? insets.right : insets.left)
        , bottom(insets.bottom)
        , trailing(isRTL ? insets.left : insets.right)
    {
    }
    bool operator==(EdgeInsets const&) const = default;
};

// Replaces the touch types the recogniser takes with these raw values
// (0 direct, 1 indirect, 2 stylus, 3 indirect pointer).
void restrictTouchTypes(OsGestureRecognizer&, std::vector<int64_t> const& rawTouchTypes);

// The class names of the platform's own text-interaction recognisers, so a
// web view's recognisers can be told apart; none when the platform has no
// such class (looked up once).
std::optional<std::string> const& textMultiTapRecognizerClass();
std::optional<std::string> const& textRefinementPanGestureRecognizerClass();
std::optional<std::string> const& variableDelayLoupeGestureClass();
std::optional<std::string> const& textLongPressGestureRecognizerClass();

// A value declared safe to hand between concurrency domains without checks.
template<class T> struct UnsafeSendable {
    T const wrapped;
};
