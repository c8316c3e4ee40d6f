#pragma once

#include "OsColor.h"
#include "OsFont.h"
#include "OsGeometry.h"

#include <cmath>
#include <concepts>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

// Plain values of the declarative toolkit: proposals, alignments, axes,
// fonts, animations, and the type-erased boxes that environment values,
// preferences and change observers are carried in.

// What a parent offers a child: a missing dimension asks for the child's
// ideal size on that axis; 0 asks for its minimum and infinity for its
// maximum.
struct OsDeclProposedSize {
    std::optional<OsFloat> width;
    std::optional<OsFloat> height;

    static OsDeclProposedSize unspecified() { return {}; }
    static OsDeclProposedSize zero() { return { 0.0, 0.0 }; }
    static OsDeclProposedSize infinity() { return { INFINITY, INFINITY }; }
    static OsDeclProposedSize of(OsSize size) { return { size.width, size.height }; }
    // The proposal with missing dimensions replaced.
    OsSize replacingUnspecified(OsSize fallback) const { return { width.value_or(fallback.width), height.value_or(fallback.height) }; }
    bool operator==(OsDeclProposedSize const&) const = default;
};

enum class OsDeclAxis { Horizontal, Vertical };
enum class OsDeclLayoutDirection { LeftToRight, RightToLeft };
enum class OsDeclColorScheme { Light, Dark };
enum class OsDeclSizeClass { Compact, Regular };

struct OsDeclViewDimensions;
struct OsDeclHorizontalAlignment;
struct OsDeclVerticalAlignment;

// An alignment guide: its identity (its address: declare guides as inline
// constants), the axis it measures along, and the value a view has for it
// when the view sets none, computed from the view's dimensions. Horizontal
// values count from the view's leading edge, vertical ones from its top.
struct OsDeclAlignmentID {
    char const* name;
    OsDeclAxis axis;
    OsFloat (*defaultValue)(OsDeclViewDimensions const&);
};

// A view's size and its guide values: those it or its content sets with
// alignmentGuide, else each guide's default.
struct OsDeclViewDimensions {
    OsFloat width { 0 };
    OsFloat height { 0 };
    std::function<std::optional<OsFloat>(OsDeclAlignmentID const&)> explicitValue;

    OsFloat operator[](OsDeclAlignmentID const&) const;
    OsFloat operator[](OsDeclHorizontalAlignment) const;
    OsFloat operator[](OsDeclVerticalAlignment) const;
};

OsFloat OsDeclGuideZero(OsDeclViewDimensions const&);
OsFloat OsDeclGuideHalfWidth(OsDeclViewDimensions const&);
OsFloat OsDeclGuideWidth(OsDeclViewDimensions const&);
OsFloat OsDeclGuideHalfHeight(OsDeclViewDimensions const&);
OsFloat OsDeclGuideHeight(OsDeclViewDimensions const&);

inline constexpr OsDeclAlignmentID OsDeclGuideLeading { "leading", OsDeclAxis::Horizontal, &OsDeclGuideZero };
inline constexpr OsDeclAlignmentID OsDeclGuideHorizontalCenter { "center", OsDeclAxis::Horizontal, &OsDeclGuideHalfWidth };
inline constexpr OsDeclAlignmentID OsDeclGuideTrailing { "trailing", OsDeclAxis::Horizontal, &OsDeclGuideWidth };
inline constexpr OsDeclAlignmentID OsDeclGuideTop { "top", OsDeclAxis::Vertical, &OsDeclGuideZero };
inline constexpr OsDeclAlignmentID OsDeclGuideVerticalCenter { "center", OsDeclAxis::Vertical, &OsDeclGuideHalfHeight };
inline constexpr OsDeclAlignmentID OsDeclGuideBottom { "bottom", OsDeclAxis::Vertical, &OsDeclGuideHeight };
// Text sets its baselines; other views have theirs at the bottom.
inline constexpr OsDeclAlignmentID OsDeclGuideFirstTextBaseline { "firstTextBaseline", OsDeclAxis::Vertical, &OsDeclGuideHeight };
inline constexpr OsDeclAlignmentID OsDeclGuideLastTextBaseline { "lastTextBaseline", OsDeclAxis::Vertical, &OsDeclGuideHeight };

// Alignments name a guide of their axis: the built-in ones, or a custom
// guide (OsDeclHorizontalAlignment(myGuide)).
struct OsDeclHorizontalAlignment {
    OsDeclAlignmentID const* id { &OsDeclGuideHorizontalCenter };
    constexpr OsDeclHorizontalAlignment() = default;
    constexpr explicit OsDeclHorizontalAlignment(OsDeclAlignmentID const& guide) : id(&guide) { }
    static OsDeclHorizontalAlignment const Leading;
    static OsDeclHorizontalAlignment const Center;
    static OsDeclHorizontalAlignment const Trailing;
    bool operator==(OsDeclHorizontalAlignment const&) const = default;
};
inline constexpr OsDeclHorizontalAlignment OsDeclHorizontalAlignment::Leading { OsDeclGuideLeading };
inline constexpr OsDeclHorizontalAlignment OsDeclHorizontalAlignment::Center { OsDeclGuideHorizontalCenter };
inline constexpr OsDeclHorizontalAlignment OsDeclHorizontalAlignment::Trailing { OsDeclGuideTrailing };

struct OsDeclVerticalAlignment {
    OsDeclAlignmentID const* id { &OsDeclGuideVerticalCenter };
    constexpr OsDeclVerticalAlignment() = default;
    constexpr explicit OsDeclVerticalAlignment(OsDeclAlignmentID const& guide) : id(&guide) { }
    static OsDeclVerticalAlignment const Top;
    static OsDeclVerticalAlignment const Center;
    static OsDeclVerticalAlignment const Bottom;
    static OsDeclVerticalAlignment const FirstTextBaseline;
    static OsDeclVerticalAlignment const LastTextBaseline;
    bool operator==(OsDeclVerticalAlignment const&) const = default;
};
inline constexpr OsDeclVerticalAlignment OsDeclVerticalAlignment::Top { OsDeclGuideTop };
inline constexpr OsDeclVerticalAlignment OsDeclVerticalAlignment::Center { OsDeclGuideVerticalCenter };
inline constexpr OsDeclVerticalAlignment OsDeclVerticalAlignment::Bottom { OsDeclGuideBottom };
inline constexpr OsDeclVerticalAlignment OsDeclVerticalAlignment::FirstTextBaseline { OsDeclGuideFirstTextBaseline };
inline constexpr OsDeclVerticalAlignment OsDeclVerticalAlignment::LastTextBaseline { OsDeclGuideLastTextBaseline };

struct OsDeclAlignment {
    OsDeclHorizontalAlignment horizontal { OsDeclHorizontalAlignment::Center };
    OsDeclVerticalAlignment vertical { OsDeclVerticalAlignment::Center };
    bool operator==(OsDeclAlignment const&) const = default;

    static constexpr OsDeclAlignment center() { return {}; }
    static constexpr OsDeclAlignment leading() { return { OsDeclHorizontalAlignment::Leading, OsDeclVerticalAlignment::Center }; }
    static constexpr OsDeclAlignment trailing() { return { OsDeclHorizontalAlignment::Trailing, OsDeclVerticalAlignment::Center }; }
    static constexpr OsDeclAlignment top() { return { OsDeclHorizontalAlignment::Center, OsDeclVerticalAlignment::Top }; }
    static constexpr OsDeclAlignment bottom() { return { OsDeclHorizontalAlignment::Center, OsDeclVerticalAlignment::Bottom }; }
    static constexpr OsDeclAlignment topLeading() { return { OsDeclHorizontalAlignment::Leading, OsDeclVerticalAlignment::Top }; }
    static constexpr OsDeclAlignment topTrailing() { return { OsDeclHorizontalAlignment::Trailing, OsDeclVerticalAlignment::Top }; }
    static constexpr OsDeclAlignment bottomLeading() { return { OsDeclHorizontalAlignment::Leading, OsDeclVerticalAlignment::Bottom }; }
    static constexpr OsDeclAlignment bottomTrailing() { return { OsDeclHorizontalAlignment::Trailing, OsDeclVerticalAlignment::Bottom }; }
};

// Edges, as a set, for padding and safe-area rules.
enum OsDeclEdgeSet : unsigned {
    OsDeclEdgeTop = 1,
    OsDeclEdgeLeading = 2,
    OsDeclEdgeBottom = 4,
    OsDeclEdgeTrailing = 8,
    OsDeclEdgeHorizontal = OsDeclEdgeLeading | OsDeclEdgeTrailing,
    OsDeclEdgeVertical = OsDeclEdgeTop | OsDeclEdgeBottom,
    OsDeclEdgeAll = OsDeclEdgeHorizontal | OsDeclEdgeVertical,
};
constexpr OsDeclEdgeSet operator|(OsDeclEdgeSet a, OsDeclEdgeSet b) { return OsDeclEdgeSet(unsigned(a) | unsigned(b)); }

// Insets by reading direction: leading and trailing swap sides in a
// right-to-left environment.
struct OsDeclEdgeInsets {
    OsFloat top { 0 };
    OsFloat leading { 0 };
    OsFloat bottom { 0 };
    OsFloat trailing { 0 };
    bool operator==(OsDeclEdgeInsets const&) const = default;
    static OsDeclEdgeInsets uniform(OsFloat v) { return { v, v, v, v }; }
    static OsDeclEdgeInsets on(OsDeclEdgeSet edges, OsFloat length);
};

// The toolkit's default spacing between adjacent children of a stack, and
// the default padding.
inline constexpr OsFloat OsDeclDefaultSpacing = 8;
inline constexpr OsFloat OsDeclDefaultPadding = 16;
inline constexpr OsFloat OsDeclDefaultSpacerMinLength = 8;

enum class OsDeclFontWeight { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold, Heavy, Black };
enum class OsDeclFontDesign { Default, Serif, Rounded, Monospaced };
enum class OsDeclTextStyle { LargeTitle, Title, Title2, Title3, Headline, Subheadline, Body, Callout, Footnote, Caption, Caption2 };

// A font as a view asks for it: a text style (scaled with the content size
// category) or a fixed point size, with weight and design. Resolved against
// the font catalogue into the platform font that measures and draws it.
struct OsDeclFont {
    std::optional<OsDeclTextStyle> textStyle { OsDeclTextStyle::Body };
    OsFloat pointSize { 17 };
    OsDeclFontWeight weight { OsDeclFontWeight::Regular };
    OsDeclFontDesign design { OsDeclFontDesign::Default };
    std::string family; // empty: the system family
    bool italic { false };
    bool operator==(OsDeclFont const&) const = default;

    static OsDeclFont style(OsDeclTextStyle);
    static OsDeclFont system(OsFloat size, OsDeclFontWeight = OsDeclFontWeight::Regular, OsDeclFontDesign = OsDeclFontDesign::Default);
    static OsDeclFont custom(std::string family, OsFloat size);
    OsDeclFont weighted(OsDeclFontWeight w) const { auto f = *this; f.weight = w; return f; }
    OsDeclFont bold() const { return weighted(OsDeclFontWeight::Bold); }
    OsDeclFont italicized() const { auto f = *this; f.italic = true; return f; }
    // The point size at a content size category: text styles follow the
    // platform's type ramp, fixed sizes stay as they are.
    OsFloat resolvedPointSize(OsContentSizeCategory) const;
    // The platform font: the family by design (or the custom family when it
    // is installed), the size at the category, and the weight one step
    // heavier when the bold-text setting is on.
    OsFont resolved(OsContentSizeCategory, bool boldText = false) const;
};

// An animation curve with its duration. Springs carry their response and
// damping; their duration is the time they take to settle.
struct OsDeclAnimation {
    enum class Curve { Linear, EaseIn, EaseOut, EaseInOut, Spring };
    Curve curve { Curve::EaseInOut };
    double duration { 0.35 };
    double delay { 0 };
    double response { 0.55 };
    double dampingFraction { 0.825 };
    double speed { 1 };
    // How long a spring blends its velocity into a retargeting animation.
    double blendDuration { 0 };
    // Set on a transaction by the views it passes through: the frame
    // interval the changes would like to be drawn at (seconds; the host
    // draws its frames this often while they move), and a reason code the
    // animation system may use to tell animations apart.
    std::optional<double> preferredFrameInterval;
    std::optional<uint32_t> animationReason;
    bool operator==(OsDeclAnimation const&) const = default;

    static OsDeclAnimation linear(double duration = 0.35) { return { Curve::Linear, duration }; }
    static OsDeclAnimation easeIn(double duration = 0.35) { return { Curve::EaseIn, duration }; }
    static OsDeclAnimation easeOut(double duration = 0.35) { return { Curve::EaseOut, duration }; }
    static OsDeclAnimation easeInOut(double duration = 0.35) { return { Curve::EaseInOut, duration }; }
    static OsDeclAnimation spring(double response = 0.55, double dampingFraction = 0.825, double blendDuration = 0);
    // A spring given by its physical mass, stiffness and damping.
    static OsDeclAnimation interpolatingSpring(double mass, double stiffness, double damping, double initialVelocity = 0);
    OsDeclAnimation delayed(double d) const { auto a = *this; a.delay = d; return a; }

    // Seconds from start to rest, delay and speed included.
    double totalDuration() const;
    // Progress 0...1 (a spring may overshoot past 1) at a time since start.
    double progressAt(double elapsed) const;
};

enum class OsDeclEdge { Top, Leading, Bottom, Trailing };

// How a view enters and leaves the tree: effects applied in full when it is
// out of the tree and undone as it comes in (insertion), or applied as it
// goes (removal). Runs on the animation of the change that inserted or
// removed the view (or the transition's own); a view removed during one
// stays drawn until its removal ends.
struct OsDeclTransition {
    struct Effect {
        enum class Kind { Opacity, Scale, Move, Offset };
        Kind kind { Kind::Opacity };
        OsDeclEdge edge { OsDeclEdge::Leading };
        OsFloat scale { 0 };
        OsPoint offset {};
        bool operator==(Effect const&) const = default;
    };
    std::vector<Effect> insertion;
    std::vector<Effect> removal;
    std::optional<OsDeclAnimation> animation;
    bool operator==(OsDeclTransition const&) const = default;

    static OsDeclTransition identity() { return {}; }
    static OsDeclTransition opacity() { return symmetric({ Effect::Kind::Opacity }); }
    static OsDeclTransition scale(OsFloat from = 0) { return symmetric({ Effect::Kind::Scale, OsDeclEdge::Leading, from }); }
    static OsDeclTransition move(OsDeclEdge edge) { return symmetric({ Effect::Kind::Move, edge }); }
    static OsDeclTransition offset(OsFloat x, OsFloat y) { return symmetric({ Effect::Kind::Offset, OsDeclEdge::Leading, 0, { x, y } }); }
    // In from the leading edge, out to the trailing one.
    static OsDeclTransition slide() { return asymmetric(move(OsDeclEdge::Leading), move(OsDeclEdge::Trailing)); }
    static OsDeclTransition asymmetric(OsDeclTransition const& insertion, OsDeclTransition const& removal)
    {
        return { insertion.insertion, removal.removal, std::nullopt };
    }
    // Both transitions' effects at once.
    OsDeclTransition combined(OsDeclTransition const& other) const
    {
        auto t = *this;
        t.insertion.insert(t.insertion.end(), other.insertion.begin(), other.insertion.end());
        t.removal.insert(t.removal.end(), other.removal.begin(), other.removal.end());
        if (!t.animation)
            t.animation = other.animation;
        return t;
    }
    OsDeclTransition withAnimation(OsDeclAnimation a) const
    {
        auto t = *this;
        t.animation = a;
        return t;
    }

private:
    static OsDeclTransition symmetric(Effect e) { return { { e }, { e }, std::nullopt }; }
};

// What a transition does to a view at a moment: drawn at this opacity,
// scaled about its centre and moved by the offset.
struct OsDeclTransitionState {
    double opacity { 1 };
    OsFloat scale { 1 };
    OsPoint offset {};
    bool operator==(OsDeclTransitionState const&) const = default;
};
// The effects at an amount (0: the view as laid out, 1: fully out) for a
// view of the size; leading and trailing follow the direction.
OsDeclTransitionState OsDeclTransitionStateAt(std::vector<OsDeclTransition::Effect> const&, double amount, OsSize, bool rightToLeft);

// The time a damped spring of this response (its period, seconds) and
// damping fraction takes to come within a thousandth of rest.
double OsDeclSpringSettlingDuration(double response, double dampingFraction);

// Type-erased values. Equality uses the type's == when it has one; values
// of types without one never compare equal, so a change is always assumed.
struct OsDeclBoxBase {
    virtual ~OsDeclBoxBase() = default;
    virtual bool equals(OsDeclBoxBase const&) const = 0;
    virtual std::type_index type() const = 0;
};

template<class T> struct OsDeclBox final : OsDeclBoxBase {
    explicit OsDeclBox(T v) : value(std::move(v)) { }
    T value;
    bool equals(OsDeclBoxBase const& other) const override
    {
        if constexpr (std::equality_comparable<T>) {
            auto* o = dynamic_cast<OsDeclBox<T> const*>(&other);
            return o && o->value == value;
        } else {
            return false;
        }
    }
    std::type_index type() const override { return typeid(T); }
};

template<class T> std::shared_ptr<OsDeclBoxBase const> OsDeclMakeBox(T value)
{
    return std::make_shared<OsDeclBox<T>>(std::move(value));
}

// An environment key: its identity is its address, so declare keys as
// inline constants. Reads of a key nobody wrote answer its default.
template<class T> struct OsDeclEnvironmentKey {
    char const* name;
    T defaultValue;
};

// A preference key: values flow up from children; siblings' values are
// combined by `reduce` (value so far, next value) starting from the default.
template<class T> struct OsDeclPreferenceKey {
    char const* name;
    T defaultValue;
    std::function<void(T&, T const&)> reduce;
};

// Common combine rules.
template<class T> std::function<void(T&, T const&)> OsDeclPreferenceSum() { return [](T& a, T const& b) { a = a + b; }; }
template<class T> std::function<void(T&, T const&)> OsDeclPreferenceMax() { return [](T& a, T const& b) { if (b > a) a = b; }; }
template<class T> std::function<void(T&, T const&)> OsDeclPreferenceLast() { return [](T& a, T const& b) { a = b; }; }

// The environment a view sees: values by key, and objects by type.
class OsDeclEnvironment {
public:
    template<class T> T get(OsDeclEnvironmentKey<T> const& key) const
    {
        auto it = m_values.find(&key);
        if (it == m_values.end())
            return key.defaultValue;
        return static_cast<OsDeclBox<T> const&>(*it->second).value;
    }
    template<class T> void set(OsDeclEnvironmentKey<T> const& key, T value)
    {
        m_values[&key] = OsDeclMakeBox<T>(std::move(value));
    }
    void setBox(void const* key, std::shared_ptr<OsDeclBoxBase const> box) { m_values[key] = std::move(box); }

    template<class T> std::shared_ptr<T> object() const
    {
        auto it = m_objects.find(typeid(T));
        return it == m_objects.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }
    void setObject(std::type_index type, std::shared_ptr<void> object) { m_objects[type] = std::move(object); }

    // Same values (by their equality) and the same objects (by identity).
    bool operator==(OsDeclEnvironment const&) const;
    // Whether one key's value, or one object, is the same in both.
    bool sameValue(void const* key, OsDeclEnvironment const& other) const;
    bool sameObject(std::type_index type, OsDeclEnvironment const& other) const;
    // The values and objects set in other replace these.
    void merge(OsDeclEnvironment const& other);

private:
    std::map<void const*, std::shared_ptr<OsDeclBoxBase const>> m_values;
    std::map<std::type_index, std::shared_ptr<void>> m_objects;
};

// The environment values the toolkit itself reads.
inline OsDeclEnvironmentKey<OsDeclLayoutDirection> const OsDeclEnvLayoutDirection { "layoutDirection", OsDeclLayoutDirection::LeftToRight };
inline OsDeclEnvironmentKey<OsDeclColorScheme> const OsDeclEnvColorScheme { "colorScheme", OsDeclColorScheme::Light };
inline OsDeclEnvironmentKey<std::optional<OsColor>> const OsDeclEnvForegroundColor { "foregroundColor", std::nullopt };
inline OsDeclEnvironmentKey<OsColor> const OsDeclEnvTintColor { "tintColor", OsColor::tintColor() };
inline OsDeclEnvironmentKey<OsDeclFont> const OsDeclEnvFont { "font", OsDeclFont {} };
inline OsDeclEnvironmentKey<std::optional<int>> const OsDeclEnvLineLimit { "lineLimit", std::nullopt };
inline OsDeclEnvironmentKey<bool> const OsDeclEnvIsEnabled { "isEnabled", true };
inline OsDeclEnvironmentKey<bool> const OsDeclEnvReduceMotion { "accessibilityReduceMotion", false };
inline OsDeclEnvironmentKey<OsContentSizeCategory> const OsDeclEnvContentSizeCategory { "contentSizeCategory", OsContentSizeCategory::Large };
inline OsDeclEnvironmentKey<OsEdgeInsets> const OsDeclEnvSafeAreaInsets { "safeAreaInsets", OsEdgeInsets {} };
// Unset outside a host that knows its size classes.
inline OsDeclEnvironmentKey<std::optional<OsDeclSizeClass>> const OsDeclEnvHorizontalSizeClass { "horizontalSizeClass", std::nullopt };
inline OsDeclEnvironmentKey<std::optional<OsDeclSizeClass>> const OsDeclEnvVerticalSizeClass { "verticalSizeClass", std::nullopt };
inline OsDeclEnvironmentKey<double> const OsDeclEnvDisplayScale { "displayScale", 1 };
// The device's accessibility settings, as the host reads them.
inline OsDeclEnvironmentKey<bool> const OsDeclEnvReduceTransparency { "accessibilityReduceTransparency", false };
inline OsDeclEnvironmentKey<bool> const OsDeclEnvInvertColors { "accessibilityInvertColors", false };
inline OsDeclEnvironmentKey<bool> const OsDeclEnvBoldText { "accessibilityBoldText", false };
inline OsDeclEnvironmentKey<bool> const OsDeclEnvVoiceOverEnabled { "accessibilityVoiceOverEnabled", false };
