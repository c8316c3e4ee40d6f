#pragma once

#include "OsDeclView.h"
#include "OsFont.h"

#include <functional>
#include <optional>
#include <string>

// The small controls the theme options editor is built from: titled
// sliders, switch cards, a stack that turns vertical at accessibility text
// sizes in a compact width, section headings and the disclosure chevron.

// Side of the icon frame at the leading end of option rows.
inline constexpr OsFloat optionIconSide = 34;

// Content size categories in their order, small to large; a category not on
// the list counts as large.
int contentSizeCategoryRank(OsContentSizeCategory);

// Children one under the other only in a compact width at one of the
// accessibility sizes; side by side otherwise (also with no size class).
bool optionsStackIsVertical(std::optional<OsDeclSizeClass> horizontalSizeClass, OsContentSizeCategory);

// Lays its children side by side, or one under the other when the width is
// compact and the text is at an accessibility size. The two arrangements
// are different branches, so switching rebuilds the children.
struct OptionsAdaptiveStack : OsDeclComponentOf<OptionsAdaptiveStack> {
    OsDeclHorizontalAlignment horizontalAlignment { OsDeclHorizontalAlignment::Center };
    OsDeclVerticalAlignment verticalAlignment { OsDeclVerticalAlignment::Center };
    std::optional<OsFloat> spacing;
    std::function<OsDeclViews()> content;

    OsDeclView body(OsDeclContext&) const override;
};
OsDeclView optionsAdaptiveStack(OsDeclHorizontalAlignment, OsDeclVerticalAlignment, std::optional<OsFloat> spacing,
    std::function<OsDeclViews()> content);

// A titled slider row: the caption above, then the icon, the slider and the
// value text. It reports each value the slider takes (every step of a drag,
// every accessibility increment), never its first showing nor the end of a
// drag. Its position is its own once shown: a later `value` does not move it.
struct OptionSlider : OsDeclComponentOf<OptionSlider> {
    std::string title;
    std::string imageName;
    double minimum { 0 };
    double maximum { 1 };
    double step { 0.01 };
    double value { 0 };
    std::function<void(double)> changeHandler;
    std::string localizedValue;

    // Width of the value text at a text size.
    static OsFloat valueLabelWidth(OsContentSizeCategory);
    OsDeclView body(OsDeclContext&) const override;
};

// A switch on a rounded card, with an optional symbol at its leading end.
// The card is white on a light reader chrome and dark grey on a dark one,
// whatever the system's own appearance.
struct OptionToggle : OsDeclComponentOf<OptionToggle> {
    std::string title;
    std::optional<std::string> systemImageName;
    OsDeclBinding<bool> isOn;

    static OsFloat minimumHeight(bool hasSymbol) { return hasSymbol ? 52 : 48; }
    OsDeclView body(OsDeclContext&) const override;
};

// A section heading: bold title-3 text with the header trait.
OsDeclView themeOptionsHeading(OsDeclView text);

// The chevron at the end of a disclosure row: forward (towards the
// trailing side in either direction) or down.
struct ThemeDisclosureChevronView : OsDeclComponentOf<ThemeDisclosureChevronView> {
    enum class Direction { forward, down };
    Direction direction { Direction::forward };

    static std::string symbolName(Direction);
    bool operator==(ThemeDisclosureChevronView const&) const = default;
    OsDeclView body(OsDeclContext&) const override;
};

// The card colour of the options screens after the reader chrome's scheme.
OsColor optionCardColor(OsDeclColorScheme chromeScheme);
