#include "OsDeclCore.h"

#include "OsTimingParameters.h"

#include <algorithm>
#include <cmath>

OsDeclEdgeInsets OsDeclEdgeInsets::on(OsDeclEdgeSet edges, OsFloat length)
{
    return { (edges & OsDeclEdgeTop) ? length : 0, (edges & OsDeclEdgeLeading) ? length : 0,
        (edges & OsDeclEdgeBottom) ? length : 0, (edges & OsDeclEdgeTrailing) ? length : 0 };
}

namespace {

// Point sizes of the text styles at the default category, the category
// ladder, and how much each step adds (large styles grow less).
struct StyleSize {
    OsDeclTextStyle style;
    OsFloat base;
};
constexpr StyleSize kDeclStyleSizes[] = {
    { OsDeclTextStyle::LargeTitle, 34 }, { OsDeclTextStyle::Title, 28 }, { OsDeclTextStyle::Title2, 22 },
    { OsDeclTextStyle::Title3, 20 }, { OsDeclTextStyle::Headline, 17 }, { OsDeclTextStyle::Subheadline, 15 },
    { OsDeclTextStyle::Body, 17 }, { OsDeclTextStyle::Callout, 16 }, { OsDeclTextStyle::Footnote, 13 },
    { OsDeclTextStyle::Caption, 12 }, { OsDeclTextStyle::Caption2, 11 },
};
constexpr char const* kDeclCategories[] = { "XS", "S", "M", "L", "XL", "XXL", "XXXL", "AX1", "AX2", "AX3", "AX4", "AX5" };

int declCategoryStep(std::string const& category)
{
    for (int i = 0; i < int(std::size(kDeclCategories)); ++i) {
        if (category == kDeclCategories[i])
            return i - 2;
    }
    return 0;
}

} // namespace

OsDeclFont OsDeclFont::style(OsDeclTextStyle s)
{
    OsDeclFont font;
    font.textStyle = s;
    for (auto const& entry : kDeclStyleSizes) {
        if (entry.style == s)
            font.pointSize = entry.base;
    }
    if (s == OsDeclTextStyle::Headline)
        font.weight = OsDeclFontWeight::Semibold;
    return font;
}

OsDeclFont OsDeclFont::system(OsFloat size, OsDeclFontWeight weight, OsDeclFontDesign design)
{
    OsDeclFont font;
    font.textStyle = std::nullopt;
    font.pointSize = size;
    font.weight = weight;
    font.design = design;
    return font;
}

OsDeclFont OsDeclFont::custom(std::string family, OsFloat size)
{
    OsDeclFont font = system(size);
    font.family = std::move(family);
    return font;
}

OsFloat OsDeclFont::resolvedPointSize(std::string const& contentSizeCategory) const
{
    if (!textStyle)
        return pointSize;
    int step = declCategoryStep(contentSizeCategory);
    // Below the accessibility categories each step is a point or two; the
    // accessibility steps grow the text by a fifth of its size each.
    if (step <= 4)
        return std::max<OsFloat>(pointSize + step * (pointSize >= 20 ? 2 : 1), 9);
    OsFloat atXXXL = pointSize + 4 * (pointSize >= 20 ? 2 : 1);
    return std::round(atXXXL * (1 + 0.2 * (step - 4)));
}

OsDeclAnimation OsDeclAnimation::spring(double response, double dampingFraction)
{
    OsDeclAnimation animation;
    animation.curve = Curve::Spring;
    animation.response = response;
    animation.dampingFraction = dampingFraction;
    animation.duration = OsDeclSpringSettlingDuration(response, dampingFraction);
    return animation;
}

double OsDeclSpringSettlingDuration(double response, double dampingFraction)
{
    if (!(response > 0))
        return 0;
    return OsSpringTimingParameters::withDampingRatio(dampingFraction, response).settlingDuration();
}

double OsDeclAnimation::totalDuration() const
{
    double s = speed > 0 ? speed : 1;
    return (delay + duration) / s;
}

double OsDeclAnimation::progressAt(double elapsed) const
{
    double s = speed > 0 ? speed : 1;
    double t = elapsed * s - delay;
    if (t <= 0)
        return 0;
    if (duration <= 0 || t >= duration)
        return 1;
    switch (curve) {
    case Curve::Linear:
        return OsCubicTimingParameters::forCurve(OsViewAnimationCurve::Linear).progressAt(t / duration);
    case Curve::EaseIn:
        return OsCubicTimingParameters::forCurve(OsViewAnimationCurve::EaseIn).progressAt(t / duration);
    case Curve::EaseOut:
        return OsCubicTimingParameters::forCurve(OsViewAnimationCurve::EaseOut).progressAt(t / duration);
    case Curve::EaseInOut:
        return OsCubicTimingParameters::forCurve(OsViewAnimationCurve::EaseInOut).progressAt(t / duration);
    case Curve::Spring:
        return OsSpringTimingParameters::withDampingRatio(dampingFraction, response).progressAt(t);
    }
    return t / duration;
}

bool OsDeclEnvironment::operator==(OsDeclEnvironment const& other) const
{
    if (m_values.size() != other.m_values.size() || m_objects != other.m_objects)
        return false;
    for (auto const& [key, box] : m_values) {
        auto it = other.m_values.find(key);
        if (it == other.m_values.end())
            return false;
        if (it->second != box && !box->equals(*it->second))
            return false;
    }
    return true;
}
