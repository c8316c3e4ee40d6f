#include "OptionControls.h"

#include "ChromeStyle.h"
#include "OsImage.h"
#include "ReaderLayoutMetrics.h"
#include "ReadingSettingsLayout.h"

#include <limits>

namespace OptionControlsDetail {

constexpr OsFloat optionRowUnboundedLength = std::numeric_limits<OsFloat>::infinity();

// Platform symbols that may be missing here give way to ones of the same meaning.
std::string symbolOr(std::string const& name, std::string const& fallback)
{
    return ReadingSettingsLayout::imageNameOr(name, fallback);
}

}

using namespace OptionControlsDetail;

int contentSizeCategoryRank(OsContentSizeCategory category)
{
    auto rank = int(category);
    if (rank < int(OsContentSizeCategory::ExtraSmall) || rank > int(OsContentSizeCategory::AccessibilityExtraExtraExtraLarge))
        return int(OsContentSizeCategory::Large);
    return rank;
}

bool optionsStackIsVertical(std::optional<OsDeclSizeClass> horizontalSizeClass, OsContentSizeCategory category)
{
    return horizontalSizeClass == OsDeclSizeClass::Compact
        && contentSizeCategoryRank(category) > int(OsContentSizeCategory::ExtraExtraExtraLarge);
}

OsDeclView OptionsAdaptiveStack::body(OsDeclContext& context) const
{
    auto sizeClass = context.environment(OsDeclEnvHorizontalSizeClass);
    auto category = context.environment(OsDeclEnvContentSizeCategory);
    auto children = content ? content() : OsDeclViews {};
    if (optionsStackIsVertical(sizeClass, category))
        return OsDeclVStack(std::move(children), horizontalAlignment, spacing).id("vertical");
    return OsDeclHStack(std::move(children), verticalAlignment, spacing).id("horizontal");
}

OsDeclView optionsAdaptiveStack(OsDeclHorizontalAlignment horizontal, OsDeclVerticalAlignment vertical, std::optional<OsFloat> spacing,
    std::function<OsDeclViews()> content)
{
    OptionsAdaptiveStack stack;
    stack.horizontalAlignment = horizontal;
    stack.verticalAlignment = vertical;
    stack.spacing = spacing;
    stack.content = std::move(content);
    return OsDeclMake<OptionsAdaptiveStack>(std::move(stack));
}

OsFloat OptionSlider::valueLabelWidth(OsContentSizeCategory category)
{
    return contentSizeCategoryRank(category) > int(OsContentSizeCategory::ExtraLarge) ? 120 : 50;
}

OsDeclView OptionSlider::body(OsDeclContext& context) const
{
    auto category = context.environment(OsDeclEnvContentSizeCategory);
    auto sliderValue = context.state(value);
    auto report = changeHandler;
    // Every value the slider takes is reported once; setting the same value
    // again is no change.
    OsDeclBinding<double> binding {
        [sliderValue] { return sliderValue.value(); },
        [sliderValue, report](double newValue) {
            if (newValue == sliderValue.value())
                return;
            sliderValue.set(newValue);
            if (report)
                report(newValue);
        },
    };
    auto caption = optionsAdaptiveStack(OsDeclHorizontalAlignment::Center, OsDeclVerticalAlignment::Center, std::nullopt, [t = title] {
        return OsDeclViews {
            OsDeclText(t)
                .lineLimit(2)
                .font(OsDeclFont::style(OsDeclTextStyle::Callout))
                .foregroundColor(OsColor::secondaryLabelColor())
                .accessibilityHidden(true)
                .layoutPriority(1),
            OsDeclSpacer(0),
        };
    });
    auto icon = ReadingSettingsLayout::isKnownImage(imageName)
        ? OsDeclResizable(OsDeclImage(imageName, OsImage::isSystemImageNameKnown(imageName)))
        : OsDeclResizable(OsDeclImage("textformat.size"));
    auto row = optionsAdaptiveStack(OsDeclHorizontalAlignment::Center, OsDeclVerticalAlignment::Center, 10,
        [icon, binding, min = minimum, max = maximum, step = step, t = title, v = localizedValue, category] {
            return OsDeclViews {
                icon.frame(optionIconSide, optionIconSide).padding(OsDeclEdgeTrailing, 10).accessibilityHidden(true),
                OsDeclSlider(binding, min, max, step)
                    .tint(OsColor::labelColor())
                    .accessibilityLabel(t)
                    .accessibilityValue(v),
                OsDeclText(v)
                    .lineLimit(1)
                    .font(OsDeclFont::style(OsDeclTextStyle::Body))
                    .foregroundColor(OsColor::secondaryLabelColor())
                    .frame(OptionSlider::valueLabelWidth(category), std::nullopt)
                    .accessibilityHidden(true),
            };
        });
    // Named for automation by its title, ahead of its caption.
    return OsDeclVStack({ caption, row }).padding().accessibilityIdentifier(title);
}

OsDeclView OptionToggle::body(OsDeclContext& context) const
{
    auto chrome = context.environmentObject<ChromeStyle>();
    context.observe(*chrome);
    OsDeclViews children { OsDeclSpacer().frame(12, std::nullopt) };
    if (systemImageName) {
        children.push_back(OsDeclImage(symbolOr(*systemImageName, "textformat"))
                               .frame(optionIconSide, optionIconSide)
                               .padding(OsDeclEdgeVertical, 8)
                               .padding(OsDeclEdgeTrailing, 10)
                               .accessibilityHidden(true));
    }
    children.push_back(OsDeclToggle(title, isOn)
                           .font(OsDeclFont::style(OsDeclTextStyle::Body))
                           .padding(OsDeclEdgeTrailing)
                           .accessibilityIdentifier(title));
    return OsDeclHStack(std::move(children), OsDeclVerticalAlignment::Center, 0)
        .frame(OsDeclView::FlexibleFrame { .maxWidth = optionRowUnboundedLength, .minHeight = minimumHeight(systemImageName.has_value()) })
        .background(optionCardColor(chrome->colorScheme.value()))
        .cornerRadius(10)
        .clipped();
}

OsDeclView themeOptionsHeading(OsDeclView text)
{
    return text.font(OsDeclFont::style(OsDeclTextStyle::Title3).bold()).accessibilityAddTraits({ "header" });
}

std::string ThemeDisclosureChevronView::symbolName(Direction direction)
{
    return direction == Direction::down ? "chevron.down" : "chevron.forward";
}

OsDeclView ThemeDisclosureChevronView::body(OsDeclContext& context) const
{
    // The forward chevron points to the trailing side in either direction.
    bool rightToLeft = context.environment(OsDeclEnvLayoutDirection) == OsDeclLayoutDirection::RightToLeft;
    std::string shown = direction == Direction::forward && rightToLeft ? "chevron.backward" : symbolName(direction);
    return OsDeclImage(shown)
        .foregroundColor(OsColor::tertiaryLabelColor())
        .font(OsDeclFont::style(OsDeclTextStyle::Body).weighted(OsDeclFontWeight::Semibold))
        .accessibilityIdentifier(symbolName(direction));
}

OsColor optionCardColor(OsDeclColorScheme chromeScheme)
{
    return chromeScheme == OsDeclColorScheme::Light ? OsColor::whiteColor() : ReadingSettingsLayout::colorFromRGBAHex(0x323232FF);
}
