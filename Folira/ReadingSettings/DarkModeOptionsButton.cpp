#include "DarkModeOptionsButton.h"

#include "ChromeStyle.h"
#include "OsAnyCancellable.h"
#include "OsDeclGraph.h"
#include "OsBundle.h"
#include "ReaderLayoutMetrics.h"
#include "ReadingSettingsLayout.h"
#include "ThemeAppearanceManager.h"

namespace DarkModeOptionsButtonDetail {

std::string appearanceText(std::string const& key)
{
    return OsBundle::mainBundle()->localizedString(key, "", "");
}

}

std::string DarkModeOptionsButton::title(ThemeAppearance appearance)
{
    switch (appearance) {
    case ThemeAppearance::light:
        return DarkModeOptionsButtonDetail::appearanceText("Light");
    case ThemeAppearance::dark:
        return DarkModeOptionsButtonDetail::appearanceText("Dark");
    case ThemeAppearance::matchDevice:
        return DarkModeOptionsButtonDetail::appearanceText("Match Device");
    default:
        return DarkModeOptionsButtonDetail::appearanceText("Match Surroundings");
    }
}

std::string DarkModeOptionsButton::imageName(ThemeAppearance appearance)
{
    // The platform may lack the preferred symbols: a symbol of the same
    // meaning stands in.
    switch (appearance) {
    case ThemeAppearance::light:
        return ReadingSettingsLayout::imageNameOr("sun.max.fill", "sun.max");
    case ThemeAppearance::dark:
        return ReadingSettingsLayout::imageNameOr("moon.stars.fill", "moon");
    case ThemeAppearance::matchDevice:
        return ReadingSettingsLayout::imageNameOr("appearance", "gearshape");
    default:
        return ReadingSettingsLayout::imageNameOr("appearance.luminosity", "sun.max");
    }
}

std::vector<ThemeAppearance> DarkModeOptionsButton::choices()
{
    return { ThemeAppearance::matchSurroundings, ThemeAppearance::matchDevice, ThemeAppearance::dark, ThemeAppearance::light };
}

OsDeclView DarkModeOptionsButton::body(OsDeclContext& context) const
{
    auto chrome = context.environmentObject<ChromeStyle>();
    context.observe(*chrome);
    // The face follows the manager's choice, whoever changes it.
    auto shown = context.state<int64_t>(-1);
    auto manager = themeAppearanceManager;
    auto& subscription = context.element().storage<std::shared_ptr<OsAnyCancellable>>();
    if (!subscription && manager) {
        subscription = std::make_shared<OsAnyCancellable>(manager->appearanceChanges().dropFirst().sink([shown](ThemeAppearance appearance) {
            if (shown.value() != int64_t(appearance))
                shown.set(int64_t(appearance));
        }));
    }
    auto appearance = manager ? manager->appearance() : ThemeAppearance::light;
    std::vector<OsDeclMenuItem> items;
    for (auto choice : choices()) {
        bool selected = choice == appearance;
        items.push_back(OsDeclMenuItem { title(choice), selected ? "checkmark" : imageName(choice),
            [manager, choice, shown] {
                if (manager && manager->appearance() != choice)
                    manager->setAppearance(choice);
                shown.set(int64_t(choice));
            },
            "", {} });
    }
    bool isDarkTheme = chrome->isDarkTheme.value();
    auto tint = isDarkTheme ? OsColor::blackColor() : chrome->accentColor();
    OsColor background = chrome->isLight() ? ReadingSettingsLayout::colorFromRGBAHex(0xE3E3E5FF)
        : isDarkTheme                      ? OsColor::whiteColor()
                                           : ReadingSettingsLayout::colorFromRGBAHex(0x454545FF);
    auto face = OsDeclImage(imageName(appearance))
                    .font(OsDeclFont::style(OsDeclTextStyle::Callout).weighted(OsDeclFontWeight::Semibold))
                    .accessibilityHidden(true)
                    .foregroundColor(tint)
                    .frame(width, std::nullopt)
                    .padding(OsDeclEdgeTop | OsDeclEdgeBottom, 6)
                    .background(background)
                    .cornerRadius(ReaderLayoutMetrics::readerCornerRadius);
    auto label = DarkModeOptionsButtonDetail::appearanceText("Appearance Options");
    return OsDeclMenu(face, std::move(items))
        .accessibilityLabel(label)
        .accessibilityValue(title(appearance))
        .accessibilityIdentifier("Appearance Options")
        .accessibilityShowsLargeContent(label);
}
