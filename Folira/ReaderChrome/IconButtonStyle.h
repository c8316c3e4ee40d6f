#pragma once

#include "OsColor.h"
#include "OsDeclView.h"

#include <memory>
#include <optional>
#include <string>

class ChromeStyle;
class TapActionViewListener;

// An icon of a menu tile: an image of the application's assets, or a
// platform symbol.
struct IconImage {
    enum class Kind { custom, system };
    Kind kind { Kind::system };
    std::string name;
    static IconImage custom(std::string name) { return { Kind::custom, std::move(name) }; }
    static IconImage system(std::string name) { return { Kind::system, std::move(name) }; }
    bool operator==(IconImage const&) const = default;
};

// Turns a button into a menu tile showing one icon, with the menu item
// button view's material, press scale and press opacity. The button's own
// label is not shown.
struct IconButtonStyle {
    std::shared_ptr<ChromeStyle> chromeStyle;
    OsFloat width { 0 };
    OsFloat height { 0 };
    IconImage image;
    OsColor foregroundColor { OsColor::blackColor() };
    std::optional<OsColor> backgroundColor;

    OsDeclView operator()(OsDeclButtonStyleConfiguration const&) const;
};

// The chrome's circular close button: a 28-point circle of the chrome
// material with an "xmark", a 44-point tap zone, and one accessibility
// element "Close". Faded, the glyph turns clear while the button stays.
struct CloseButton : OsDeclComponentOf<CloseButton> {
    bool faded { false };
    std::shared_ptr<TapActionViewListener> tapActionViewListener;
    std::function<void()> action;

    static constexpr OsFloat circleDiameter = 28;
    OsDeclView body(OsDeclContext&) const override;
};
