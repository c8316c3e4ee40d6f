#include "AnnotationStyle.h"

#include "BookEPUBLocalizedString.h"

namespace AnnotationStyleDetail {

struct Row {
    AnnotationStyle style;
    char const* raw;
    char const* comment;
};

constexpr Row rows[] = {
    { AnnotationStyle::green, "green", "An accessibility string describing that content is green" },
    { AnnotationStyle::blue, "blue", "An accessibility string describing that content is blue" },
    { AnnotationStyle::yellow, "yellow", "An accessibility string describing that content is yellow" },
    { AnnotationStyle::pink, "pink", "An accessibility string describing that content is pink" },
    { AnnotationStyle::purple, "purple", "An accessibility string describing that content is purple" },
    { AnnotationStyle::underline, "underline", "An accessibility string describing that content is underlined" },
};

Row const& row(AnnotationStyle style)
{
    for (auto const& r : rows) {
        if (r.style == style)
            return r;
    }
    return rows[0];
}

} // namespace AnnotationStyleDetail

std::string_view rawValueOf(AnnotationStyle style)
{
    return AnnotationStyleDetail::row(style).raw;
}

std::optional<AnnotationStyle> AnnotationStyleFromRawValue(std::string_view text)
{
    for (auto const& r : AnnotationStyleDetail::rows) {
        if (text == r.raw)
            return r.style;
    }
    return std::nullopt;
}

OsColor colorOf(AnnotationStyle style)
{
    switch (style) {
    case AnnotationStyle::green:
        return OsColor::colorWithRGBA(0, 1, 0);
    case AnnotationStyle::blue:
        return OsColor::colorWithRGBA(0, 0, 1);
    case AnnotationStyle::yellow:
        return OsColor::colorWithRGBA(1, 1, 0);
    case AnnotationStyle::pink:
        return OsColor::colorWithRGBA(1.0, 80.0 / 255.0, 1.0, 1.0);
    case AnnotationStyle::purple:
        return OsColor::colorWithRGBA(0.5, 0, 0.5);
    case AnnotationStyle::underline:
        return OsColor::blackColor();
    }
    return OsColor::blackColor();
}

std::string accessibilityDescriptionOf(AnnotationStyle style)
{
    auto const& r = AnnotationStyleDetail::row(style);
    return bookEPUBLocalizedString(r.raw, r.comment);
}
