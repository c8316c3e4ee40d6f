#pragma once

#include "OsDeclView.h"
#include "OsLog.h"

#include <memory>

class ChromeStyle;

// A page as a framed sheet: a one-point border in the theme's grey, the
// display's rounded corners and a soft shadow; it fills the whole screen.
struct PageFramedAndBorderedModifier : OsDeclComponent {
    std::shared_ptr<ChromeStyle> chromeStyle;
    OsFloat shadowRadius { 3 };
    OsDeclView content;

    static OsColor borderColor(bool lightScheme);
    static OsColor shadowColor();
    OsDeclView body(OsDeclContext&) const override;
};
OsDeclView pageFramedAndBordered(OsDeclView content, std::shared_ptr<ChromeStyle> chromeStyle, OsFloat shadowRadius);

// Content over a sheet of the page's colour, framed and bordered.
struct PageFramedAndBorderedView : OsDeclComponent {
    std::shared_ptr<ChromeStyle> chromeStyle;
    OsFloat shadowRadius { 3 };
    OsDeclView content;
    OsLog logger { "com.kestrane.Folira", "Folira/PageTurning/PageFramedAndBorderedView" };

    OsDeclView body(OsDeclContext&) const override;
};

// Content inside fixed page margins on a background of the page's colour;
// the bottom margin plays no part, the content stays at the top.
struct WithPageFramedView : OsDeclComponent {
    OsColor pageColor { OsColor::whiteColor() };
    OsEdgeInsets contentInsets;
    OsDeclView content;

    OsDeclView body(OsDeclContext&) const override;
};
