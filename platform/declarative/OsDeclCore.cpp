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

OsFontTextStyle declPlatformTextStyle(OsDeclTextStyle style)
{
    switch (style) {
    case OsDeclTextStyle::LargeTitle: return OsFontTextStyle::LargeTitle;
    case OsDeclTextStyle::Title: return OsFontTextStyle::Title1;
    case OsDeclTextStyle::Title2: return OsFontTextStyle::Title2;
    case OsDeclTextStyle::Title3: return OsFontTextStyle::Title3;
    case OsDeclTextStyle::Headline: return OsFontTextStyle::Headline;
    case OsDeclTextStyle::Subheadline: return OsFontTextStyle::Subheadline;
    case OsDeclTextStyle::Body: return OsFontTextStyle::Body;
    case OsDeclTextStyle::Callout: return OsFontTextStyle::Callout;
    case OsDeclTextStyle::Footnote: return OsFontTextStyle::Footnote;
    case OsDeclTextStyle::Caption: return OsFontTextStyle::Caption1;
    case OsDeclTextStyle::Caption2: return OsFontTextStyle::Caption2;
    }
    return OsFontTextStyle::Body;
}

OsFontWeight declPlatformWeight(OsDeclFontWeight weight)
{
    switch (weight) {
    case OsDeclFontWeight::UltraLight: return OsFontWeightUltraLight;
    case OsDeclFontWeight::Thin: return OsFontWeightThin;
    case OsDeclFontWeight::Light: return OsFontWeightLight;
    case OsDeclFontWeight::Regular: return OsFontWeightRegular;
    case OsDeclFontWeight::Medium: return OsFontWeightMedium;
    case OsDeclFontWeight::Semibold: return OsFontWeightSemibold;
    case OsDeclFontWeight::Bold: return OsFontWeightBold;
    case OsDeclFontWeight::Heavy: return OsFontWeightHeavy;
    case OsDeclFontWeight::Black: return OsFontWeightBlack;
    }
    return OsFontWeightRegular;
}

std::string const& declSerifFamily()
{
    static std::string const family = OsFontCatalog::isFamilyAvailable("DejaVu Serif") ? std::string("DejaVu Serif") : std::string("serif");
    return family;
}

} // namespace

OsDeclFont OsDeclFont::style(OsDeclTextStyle s)
{
    OsDeclFont font;
    font.textStyle = s;
    font.pointSize = OsFont::pointSizeForTextStyle(declPlatformTextStyle(s), OsContentSizeCategory::Large);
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

OsFloat OsDeclFont::resolvedPointSize(OsContentSizeCategory category) const
{
    if (!textStyle)
        return pointSize;
    return OsFont::pointSizeForTextStyle(declPlatformTextStyle(*textStyle), category);
}

OsFont OsDeclFont::resolved(OsContentSizeCategory category, bool boldText) const
{
    OsFont font;
    if (!family.empty() && OsFontCatalog::isFamilyAvailable(family))
        font.familyName = family;
    else if (design == OsDeclFontDesign::Monospaced)
        font.familyName = OsFontCatalog::monospacedFamilyName();
    else if (design == OsDeclFontDesign::Serif)
        font.familyName = declSerifFamily();
    else
        font.familyName = OsFontCatalog::systemFamilyName();
    font.pointSize = resolvedPointSize(category);
    auto w = weight;
    if (boldText && w < OsDeclFontWeight::Black)
        w = OsDeclFontWeight(int(w) + (w < OsDeclFontWeight::Semibold ? 2 : 1));
    font.weight = declPlatformWeight(w);
    font.italic = italic;
    return font;
}

OsDeclAnimation OsDeclAnimation::spring(double response, double dampingFraction, double blendDuration)
{
    OsDeclAnimation animation;
    animation.curve = Curve::Spring;
    animation.response = response;
    animation.dampingFraction = dampingFraction;
    animation.blendDuration = blendDuration;
    animation.duration = OsDeclSpringSettlingDuration(response, dampingFraction);
    return animation;
}

OsDeclAnimation OsDeclAnimation::interpolatingSpring(double mass, double stiffness, double damping, double initialVelocity)
{
    // The same spring told by its period and damping ratio.
    double m = mass > 0 ? mass : 1;
    double k = stiffness > 0 ? stiffness : 1;
    auto animation = spring(2 * M_PI * std::sqrt(m / k), damping / (2 * std::sqrt(k * m)));
    (void)initialVelocity;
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

OsFloat OsDeclGuideZero(OsDeclViewDimensions const&) { return 0; }
OsFloat OsDeclGuideHalfWidth(OsDeclViewDimensions const& d) { return d.width / 2; }
OsFloat OsDeclGuideWidth(OsDeclViewDimensions const& d) { return d.width; }
OsFloat OsDeclGuideHalfHeight(OsDeclViewDimensions const& d) { return d.height / 2; }
OsFloat OsDeclGuideHeight(OsDeclViewDimensions const& d) { return d.height; }

OsFloat OsDeclViewDimensions::operator[](OsDeclAlignmentID const& guide) const
{
    if (explicitValue) {
        if (auto value = explicitValue(guide))
            return *value;
    }
    return guide.defaultValue ? guide.defaultValue(*this) : 0;
}

OsFloat OsDeclViewDimensions::operator[](OsDeclHorizontalAlignment alignment) const
{
    return (*this)[*alignment.id];
}

OsFloat OsDeclViewDimensions::operator[](OsDeclVerticalAlignment alignment) const
{
    return (*this)[*alignment.id];
}

bool OsDeclEnvironment::sameValue(void const* key, OsDeclEnvironment const& other) const
{
    auto a = m_values.find(key);
    auto b = other.m_values.find(key);
    if (a == m_values.end() || b == other.m_values.end())
        return (a == m_values.end()) == (b == other.m_values.end());
    return a->second == b->second || a->second->equals(*b->second);
}

bool OsDeclEnvironment::sameObject(std::type_index type, OsDeclEnvironment const& other) const
{
    auto a = m_objects.find(type);
    auto b = other.m_objects.find(type);
    if (a == m_objects.end() || b == other.m_objects.end())
        return (a == m_objects.end()) == (b == other.m_objects.end());
    return a->second == b->second;
}

void OsDeclEnvironment::merge(OsDeclEnvironment const& other)
{
    for (auto const& [key, box] : other.m_values)
        m_values[key] = box;
    for (auto const& [type, object] : other.m_objects)
        m_objects[type] = object;
}

OsDeclTransitionState OsDeclTransitionStateAt(std::vector<OsDeclTransition::Effect> const& effects, double amount, OsSize size, bool rightToLeft)
{
    OsDeclTransitionState state;
    double a = std::clamp(amount, 0.0, 1.5);
    for (auto const& effect : effects) {
        switch (effect.kind) {
        case OsDeclTransition::Effect::Kind::Opacity:
            state.opacity *= std::clamp(1 - a, 0.0, 1.0);
            break;
        case OsDeclTransition::Effect::Kind::Scale:
            state.scale *= 1 + (effect.scale - 1) * a;
            break;
        case OsDeclTransition::Effect::Kind::Move: {
            OsFloat leadingSign = rightToLeft ? 1 : -1;
            switch (effect.edge) {
            case OsDeclEdge::Leading: state.offset.x += leadingSign * size.width * a; break;
            case OsDeclEdge::Trailing: state.offset.x -= leadingSign * size.width * a; break;
            case OsDeclEdge::Top: state.offset.y -= size.height * a; break;
            case OsDeclEdge::Bottom: state.offset.y += size.height * a; break;
            }
            break;
        }
        case OsDeclTransition::Effect::Kind::Offset:
            state.offset.x += (rightToLeft ? -effect.offset.x : effect.offset.x) * a;
            state.offset.y += effect.offset.y * a;
            break;
        }
    }
    return state;
}
