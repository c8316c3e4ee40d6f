#include "ChromeStyle.h"

#include "HXColors.h"
#include "OsDevice.h"
#include "OsLog.h"
#include "OsScreen.h"
#include "OsTraitCollection.h"
#include "OsUserDefaults.h"

OsColor colorWithRGBAHex(uint32_t rgba)
{
    return OsColor::colorWithRGBA(double((rgba >> 24) & 0xFF) / 255.0, double((rgba >> 16) & 0xFF) / 255.0,
        double((rgba >> 8) & 0xFF) / 255.0, double(rgba & 0xFF) / 255.0);
}

namespace {
constexpr char const* kChromeStyleMenuOnLeftKey = "RDMenuOnLeft";
}

std::shared_ptr<ChromeStyle> ChromeStyle::create()
{
    auto style = std::shared_ptr<ChromeStyle>(new ChromeStyle());
    style->isLeftMenu = OsUserDefaults::standardUserDefaults()->boolForKey(kChromeStyleMenuOnLeftKey);
    style->startObservingMenuPosition();
    return style;
}

ChromeStyle::~ChromeStyle()
{
    if (m_menuPositionObserver)
        m_menuPositionObserver->invalidate();
}

OsLog const& ChromeStyle::logger() const
{
    static OsLog const* log = new OsLog("com.kestrane.Folira", "ChromeStyle");
    return *log;
}

void ChromeStyle::startObservingMenuPosition()
{
    // New values only: the current one was read just before.
    std::weak_ptr<ChromeStyle> weakSelf = std::static_pointer_cast<ChromeStyle>(shared_from_this());
    m_menuPositionObserver = OsUserDefaults::standardUserDefaults()->addObserver(kChromeStyleMenuOnLeftKey, false,
        [weakSelf](std::string const&, OsValue const& newValue, OsValue const&) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            // A removed key reads as the default side, the right.
            self->isLeftMenu = newValue.isNull() ? false : newValue.boolValue();
        });
}

void ChromeStyle::update(BookThemeEntity const& theme, PageColors const& viewModel)
{
    colorScheme = viewModel.themeColorScheme;
    pageBackgroundColor = viewModel.backgroundColor;
    pageTextColor = viewModel.textColor;
    auto traits = OsScreen::mainScreen()->traitCollection();
    verticalSizeClass = traits.verticalSizeClass == OsUserInterfaceSizeClass::Regular ? OsDeclSizeClass::Regular : OsDeclSizeClass::Compact;
    themeSeparatorColor = theme.themeSeparatorColor();
    themeSecondaryLabel = theme.secondaryLabel();
    auto secondary = theme.secondaryButtonStyle();
    secondaryButtonLabelColor = secondary.label;
    secondaryButtonFillColor = secondary.fill;
    buttonStyle = theme.buttonStyle();
    buttonDisabledStyle = theme.buttonDisabledStyle();
    secondaryButtonStyle = secondary;
    downloadProgressStyle = theme.downloadProgressStyle();
    downloadSpinnerStyle = theme.downloadSpinnerStyle();
    isDarkTheme = theme.isDarkMode;
}

OsColor ChromeStyle::accentColor() const
{
    return isLight() ? hx_foliraKeyColor() : OsColor::whiteColor();
}

OsFloat ChromeStyle::menuBottomInset() const
{
    return verticalSizeClass.value() == OsDeclSizeClass::Compact ? 17 : 20;
}

OsFloat ChromeStyle::floatingButtonTapMargin(OsFloat targetSize) const
{
    OsFloat margin = (targetSize - floatingButtonHeight()) * 0.5;
    return margin >= 0 ? margin : 0;
}

OsColor ChromeStyle::labelColor() const { return isLight() ? OsColor::blackColor() : OsColor::whiteColor(); }
OsColor ChromeStyle::secondaryLabelColor() const { return labelColor().withAlphaComponent(0.6); }
OsColor ChromeStyle::inverseLabelColor() const { return isLight() ? OsColor::whiteColor() : OsColor::blackColor(); }
OsBlendMode ChromeStyle::labelBlendMode() const { return isLight() ? OsBlendMode::PlusDarker : OsBlendMode::PlusLighter; }
OsColor ChromeStyle::secondaryColor() const { return OsColor::secondaryLabelColor(); }
OsColor ChromeStyle::primaryBackgroundColor() const { return OsColor::systemBackgroundColor(); }
OsColor ChromeStyle::controlBackgroundColor() const { return colorWithRGBAHex(isLight() ? 0xFFFFFFFF : 0x979597FF); }
OsColor ChromeStyle::disabledMaskColor() const { return colorWithRGBAHex(isLight() ? 0x3C3C43FF : 0xEBEBF5FF); }
OsColor ChromeStyle::controlContrastForegroundColor() const { return colorWithRGBAHex(isLight() ? 0xA1A1A5FF : 0xEFEFF4FF); }
OsColor ChromeStyle::floatingButtonColor() const { return colorWithRGBAHex(0xF2F2F6FF); }
OsColor ChromeStyle::contentFloatingTextColor() const { return labelColor(); }
OsColor ChromeStyle::contentFloatingSecondaryTextColor() const { return colorWithRGBAHex(isLight() ? 0x8C8C90FF : 0xA1A1A5FF); }
OsColor ChromeStyle::controlContrastBackgroundColor() const { return colorWithRGBAHex(isLight() ? 0x5B5B5DFF : 0xEFEFF4FF); }
OsColor ChromeStyle::activeControlBackgroundColor() const { return colorWithRGBAHex(0x6361D3FF); }

OsColor ChromeStyle::orientationLockHintForegroundColor(bool locked) const
{
    return locked ? OsColor::whiteColor() : labelColor();
}

OsColor ChromeStyle::orientationLockHintBackgroundColor() const { return colorWithRGBAHex(isLight() ? 0x48484AFF : 0x636366FF); }
OsColor ChromeStyle::secondaryBackgroundColor() const { return OsColor::secondarySystemBackgroundColor(); }

OsColor ChromeStyle::materialColor(bool primary) const
{
    return primary && isLight() ? OsColor::colorWithWhite(1, 0.6) : OsColor::clearColor();
}

OsBlurEffectStyle ChromeStyle::materialBlurStyle(bool primary) const
{
    switch (colorScheme.value()) {
    case OsDeclColorScheme::Light:
        return primary ? OsBlurEffectStyleSystemThinMaterialLight : OsBlurEffectStyleSystemThinMaterialDark;
    case OsDeclColorScheme::Dark:
        return primary ? OsBlurEffectStyleSystemThinMaterialDark : OsBlurEffectStyleSystemThinMaterialLight;
    }
    logger().error("unknown material environment");
    return OsBlurEffectStyle::SystemThinMaterial;
}

OsColor ChromeStyle::formElementColor() const { return isLight() ? OsColor::whiteColor() : colorWithRGBAHex(0x323232FF); }
OsColor ChromeStyle::checkmarkIconColor() const { return colorWithRGBAHex(isLight() ? 0x009DDCFF : 0x2E7CB8FF); }
