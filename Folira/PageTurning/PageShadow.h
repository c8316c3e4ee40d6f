#pragma once

#include "OsDeclView.h"

#include <memory>

class ChromeStyle;

// A soft shadow behind a page, strongest when a turn starts and gone when
// it ends. The shape casting it is a rounded rectangle of the content's size.
struct WithPageShadow : OsDeclComponent {
    std::shared_ptr<ChromeStyle> chromeStyle;
    double progress { 0 };
    OsFloat offsetX { 0 };
    double maxShadowOpacity { 0.1 };
    OsFloat cornerRadius { 0 };
    OsFloat shadowRadius { 4 };
    OsDeclView content;

    // The shadow's colour in a scheme, and its opacity at the progress.
    static OsColor shadowColor(bool lightScheme);
    double shadowOpacity() const { return maxShadowOpacity - maxShadowOpacity * progress; }
    OsDeclView body(OsDeclContext&) const override;
};

// The page with its shadow as the reader's pages carry it: opacity 0.1 at
// the start, the display's corner radius, a blur of 4 points.
OsDeclView withPageShadow(OsDeclView content, std::shared_ptr<ChromeStyle> chromeStyle, double progress, OsFloat offsetX);

// A white hairline round a page in dark themes, with the display's corner
// radius; it fades as the turn goes on and is never drawn in light themes
// or when not enabled.
struct DarkModeBorderRectangle : OsDeclComponentOf<DarkModeBorderRectangle> {
    bool isDark { false };
    double turnProgress { 0 };
    bool enabled { true };
    double darkBorderMaxOpacity { 0.2 };

    bool operator==(DarkModeBorderRectangle const&) const = default;
    OsColor strokeColor() const;
    OsFloat lineWidth() const { return isDark && enabled ? 0.5 : 0; }
    OsDeclView body(OsDeclContext&) const override;
};
