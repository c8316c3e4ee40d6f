#pragma once

#include "OsColor.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The style of a highlight. Equality and hashing go by the raw value.
enum class AnnotationStyle : uint8_t { green, blue, yellow, pink, purple, underline };

// "green", "blue", "yellow", "pink", "purple", "underline".
std::string_view rawValueOf(AnnotationStyle);
// Exact, case-sensitive, whole-string match; else nothing.
std::optional<AnnotationStyle> AnnotationStyleFromRawValue(std::string_view);
// The display colour (underline: black; pink is (1, 80/255, 1)).
OsColor colorOf(AnnotationStyle);
// The spoken description, from the engine's string table by the raw value.
std::string accessibilityDescriptionOf(AnnotationStyle);

template<> struct std::hash<AnnotationStyle> {
    size_t operator()(AnnotationStyle style) const { return std::hash<std::string_view> {}(rawValueOf(style)); }
};
