#include "YQTChromeEditingMenuView.h"

#include "DebugOptions.h"
#include "OsBundle.h"

#include <cmath>
#include <cstdio>

namespace YQTChromeEditingMenuViewDetail {

std::string editingMenuLocalized(std::string const& key)
{
    return OsBundle::mainBundle()->localizedString(key, "");
}

// "Title: value", the title looked up in the string tables.
std::string editingMenuCaption(std::string const& title, std::string const& value)
{
    return editingMenuLocalized(title) + ": " + value;
}

OsDeclView editingMenuButton(std::string title, std::function<void()> action)
{
    return OsDeclButtonStyled(OsDeclButton(title, std::move(action)), [](OsDeclButtonStyleConfiguration const& c) {
        return c.label.padding(OsDeclEdgeInsets { 6, 12, 6, 12 })
            .background(OsDeclRoundedRectangle(6, OsColor::systemFillColor()))
            .opacity(c.isPressed ? 0.6 : 1);
    });
}

using Number = DebugOptions::CurlNumber;

} // namespace YQTChromeEditingMenuViewDetail

using namespace YQTChromeEditingMenuViewDetail;

std::string YQTChromeEditingMenuView::sixDecimals(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%lf", value);
    return buffer;
}

OsDeclView YQTChromeEditingMenuView::body(OsDeclContext& context) const
{
    auto fullyFade = context.state<bool>(DebugOptions::fullyFadeChrome());
    auto mostlyFade = context.state<bool>(DebugOptions::mostlyFadeChrome());
    auto alpha = context.state<double>(DebugOptions::mostlyFadeChromeAlpha());
    auto tapToggles = context.state<bool>(DebugOptions::tapTogglesChrome());
    auto margin = context.state<double>(DebugOptions::pageTurnMarginWidth());
    auto tapDuration = context.state<double>(DebugOptions::pageCurlTapAnimationDuration());
    auto interactiveDuration = context.state<double>(DebugOptions::pageCurlInteractiveAnimationDuration());
    Number const numbers[] = { Number::frontOpacity, Number::back0Opacity, Number::back1Opacity, Number::shadowOpacity, Number::frontStrength,
        Number::back0Strength, Number::back1Strength, Number::shadowStrength };
    std::vector<OsDeclState<double>> shading;
    for (auto number : numbers)
        shading.push_back(context.state<double>(DebugOptions::curlNumber(number)));
    auto showOptions = context.state<bool>(DebugOptions::showPageCurlOptions());

    OsDeclViews items;
    items.push_back(OsDeclSpacer().frame(std::nullopt, 10));
    items.push_back(editingMenuButton(editingMenuLocalized("Tap to ") + editingMenuLocalized(showOptions.value() ? "HIDE" : "SHOW") + editingMenuLocalized(" editor in menu"), [showOptions] {
        showOptions.set(!showOptions.value());
        DebugOptions::setShowPageCurlOptions(showOptions.value());
    }));

    // A slider that stores every change at once.
    auto storingSlider = [](OsDeclState<double> state, double maximum, std::function<void(double)> store) {
        OsDeclBinding<double> binding { [state] { return state.value(); },
            [state, store](double value) {
                state.set(value);
                store(value);
            } };
        return OsDeclSlider(binding, 0, maximum, 0.05);
    };
    items.push_back(OsDeclHStack({ storingSlider(tapDuration, 0.5, [](double v) { DebugOptions::setPageCurlTapAnimationDuration(v); })
                                       .accessibilityIdentifier("Tap Curl Duration"),
        OsDeclText(editingMenuCaption("Tap Curl Duration", sixDecimals(tapDuration.value()))), OsDeclSpacer() }));
    items.push_back(OsDeclHStack({ storingSlider(interactiveDuration, 0.5, [](double v) { DebugOptions::setPageCurlInteractiveAnimationDuration(v); })
                                       .accessibilityIdentifier("Interactive Curl Duration"),
        OsDeclText(editingMenuCaption("Interactive Curl Duration", sixDecimals(interactiveDuration.value()))), OsDeclSpacer() }));

    char const* titles[] = { "Opacity Front", "Opacity Back0", "Opacity Back1", "Opacity Shadow", "Strength Front", "Strength Back0", "Strength Back1",
        "Strength Shadow" };
    OsDeclViews shadingRows;
    for (size_t i = 0; i < 8; ++i) {
        Number number = numbers[i];
        shadingRows.push_back(OsDeclVStack({ storingSlider(shading[i], 1, [number](double v) { DebugOptions::setCurlNumber(number, v); })
                                                   .accessibilityIdentifier(titles[i]),
            OsDeclText(editingMenuCaption(titles[i], sixDecimals(shading[i].value()))), OsDeclSpacer() }));
    }
    items.push_back(OsDeclVStack(shadingRows, OsDeclHorizontalAlignment::Leading));

    items.push_back(editingMenuButton(editingMenuLocalized("Tap anywhere to turn page? ") + editingMenuLocalized(tapToggles.value() ? "No, Show Chrome." : "Yes"), [tapToggles] {
        tapToggles.set(!tapToggles.value());
        DebugOptions::setTapTogglesChrome(tapToggles.value());
    }));

    if (tapToggles.value()) {
        items.push_back(editingMenuButton(editingMenuLocalized("Fully fade chrome? ") + editingMenuLocalized(fullyFade.value() ? "Yes" : "No"), [fullyFade, mostlyFade] {
            fullyFade.set(!fullyFade.value());
            DebugOptions::setFullyFadeChrome(fullyFade.value());
            mostlyFade.set(false);
        }));
        items.push_back(editingMenuButton(editingMenuLocalized("Mostly fade chrome? ") + editingMenuLocalized(mostlyFade.value() ? "Yes" : "No"), [fullyFade, mostlyFade] {
            mostlyFade.set(!mostlyFade.value());
            DebugOptions::setMostlyFadeChrome(mostlyFade.value());
            fullyFade.set(false);
        }));
        if (mostlyFade.value()) {
            // Stored when a drag begins and when it ends.
            auto alphaSlider = OsDeclSlider(alpha.binding(), 0, 1, 0.05, [alpha](bool) { DebugOptions::setMostlyFadeChromeAlpha(alpha.value()); })
                                   .accessibilityLabel(editingMenuLocalized("Alpha"));
            items.push_back(OsDeclVStack({ OsDeclText(editingMenuLocalized("Mostly Faded Chrome Alpha")),
                OsDeclHStack({ OsDeclText(sixDecimals(0)), alphaSlider, OsDeclText(sixDecimals(1)) }),
                OsDeclHStack({ OsDeclSpacer(), OsDeclText(sixDecimals(alpha.value())), OsDeclSpacer() }) }));
        }
        items.push_back(OsDeclRectangle(OsColor::separatorColor()).frame(std::nullopt, 0.5).accessibilityIdentifier("Divider"));
        auto marginSlider = OsDeclSlider(margin.binding(), 44, 200, 1, [margin](bool) { DebugOptions::setPageTurnMarginWidth(margin.value()); })
                                .accessibilityLabel(editingMenuLocalized("Width"));
        items.push_back(OsDeclVStack({ OsDeclText(editingMenuLocalized("Page turn margin")), OsDeclHStack({ OsDeclText("44"), marginSlider, OsDeclText("200") }),
            OsDeclHStack({ OsDeclSpacer(), OsDeclText(std::to_string(static_cast<long long>(std::trunc(margin.value())))).accessibilityIdentifier("Margin Value"),
                OsDeclSpacer() }) }));
        items.push_back(OsDeclHStack({ OsDeclRectangle(OsColor::grayColor()).frame(margin.value(), std::nullopt), OsDeclSpacer(),
            OsDeclRectangle(OsColor::grayColor()).frame(margin.value(), std::nullopt) }));
        items.push_back(OsDeclRectangle(OsColor::separatorColor()).frame(std::nullopt, 0.5));
    }
    return OsDeclScrollView(OsDeclVStack(items), OsDeclAxis::Vertical, true);
}
