#pragma once

#include "BookThemeEntity.h"
#include "OsBlurEffectStyleThin.h"
#include "OsColor.h"
#include "OsDeclCore.h"
#include "OsGraphicsContext.h"
#include "OsObject.h"
#include "OsObservableObject.h"
#include "OsPublished.h"
#include "OsUserDefaultsObservation.h"

#include <cstdint>
#include <memory>

class OsLog;

// A colour from a 32-bit value read as red, green, blue and opacity bytes,
// most significant first (sRGB).
OsColor colorWithRGBAHex(uint32_t rgba);

// The reader chrome's colours, fonts, materials and metrics, taken from the
// current reading theme rather than the system appearance. One per open
// book; every chrome view reads it from the environment.
class ChromeStyle : public OsObject, public OsObservableObject {
public:
    // Reads the menu side from the defaults and follows its changes.
    static std::shared_ptr<ChromeStyle> create();
    ~ChromeStyle() override;
    std::string className() const override { return "REChromeStyle"; }

    OsPublished<OsDeclColorScheme> colorScheme { this, OsDeclColorScheme::Light };
    OsPublished<OsDeclSizeClass> verticalSizeClass { this, OsDeclSizeClass::Regular };
    OsPublished<OsFloat> statusBarHeight { this, 44.0 };
    OsPublished<OsColor> pageBackgroundColor { this, OsColor::whiteColor() };
    OsPublished<OsColor> pageTextColor { this, OsColor::blackColor() };
    OsPublished<OsColor> themeSeparatorColor { this, OsColor::grayColor() };
    OsPublished<OsColor> themeSecondaryLabel { this, OsColor::grayColor() };
    OsPublished<OsColor> secondaryButtonLabelColor { this, OsColor::blackColor() };
    OsPublished<OsColor> secondaryButtonFillColor { this, OsColor::grayColor() };
    OsPublished<BookThemeEntity::ButtonStyle> buttonStyle { this, BookThemeEntity::defaultButtonStyle() };
    OsPublished<BookThemeEntity::ButtonStyle> buttonDisabledStyle { this, BookThemeEntity::defaultButtonStyle() };
    OsPublished<BookThemeEntity::ButtonStyle> secondaryButtonStyle { this, BookThemeEntity::defaultButtonStyle() };
    OsPublished<BookThemeEntity::ProgressStyle> downloadProgressStyle { this, BookThemeEntity::defaultProgressStyle() };
    OsPublished<BookThemeEntity::ProgressStyle> downloadSpinnerStyle { this, BookThemeEntity::defaultProgressStyle() };
    OsPublished<bool> isLeftMenu { this, false };
    OsPublished<bool> isDarkTheme { this, false };

    OsLog const& logger() const;
    // The system font of the body and of the caption text style.
    OsDeclFont controlFont() const { return OsDeclFont::style(OsDeclTextStyle::Body); }
    OsDeclFont controlSubtitleFont() const { return OsDeclFont::style(OsDeclTextStyle::Caption); }

    // Refreshes the published values from a theme: the scheme and page
    // colours the presenter derived from it, then the theme's own colours
    // and button styles. The menu side and the status-bar height stay.
    struct PageColors {
        OsDeclColorScheme themeColorScheme { OsDeclColorScheme::Light };
        OsColor backgroundColor { OsColor::whiteColor() };
        OsColor textColor { OsColor::blackColor() };
    };
    void update(BookThemeEntity const& theme, PageColors const& viewModel);

    // Derived from the published values on every read.
    bool isLight() const { return colorScheme.value() == OsDeclColorScheme::Light; }
    OsColor accentColor() const;
    bool isRightMenu() const { return !isLeftMenu.value(); }
    OsFloat menuBottomInset() const;
    OsFloat floatingButtonHeight() const { return 28; }
    OsFloat floatingButtonTapMargin(OsFloat targetSize) const;
    OsColor labelColor() const;
    OsColor secondaryLabelColor() const;
    OsColor inverseLabelColor() const;
    OsBlendMode labelBlendMode() const;
    OsColor secondaryColor() const;
    OsColor primaryBackgroundColor() const;
    OsColor controlBackgroundColor() const;
    OsColor disabledMaskColor() const;
    OsColor controlContrastForegroundColor() const;
    OsColor floatingButtonColor() const;
    OsColor contentFloatingTextColor() const;
    OsColor contentFloatingSecondaryTextColor() const;
    OsColor controlContrastBackgroundColor() const;
    OsColor activeControlBackgroundColor() const;
    OsColor orientationLockHintForegroundColor(bool locked) const;
    OsColor orientationLockHintBackgroundColor() const;
    OsColor secondaryBackgroundColor() const;
    OsColor materialColor(bool primary) const;
    // The primary material matches the page's scheme, the secondary one
    // contrasts with it.
    OsBlurEffectStyle materialBlurStyle(bool primary) const;
    OsColor formElementColor() const;
    OsColor checkmarkIconColor() const;

private:
    ChromeStyle() = default;
    void startObservingMenuPosition();

    OsUserDefaultsObservationRef m_menuPositionObserver;
};
