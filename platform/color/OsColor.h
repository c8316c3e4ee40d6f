#pragma once

#include <optional>
#include <string>

struct OsTraitCollection;

// A colour in extended sRGB with straight (not premultiplied) alpha. A
// dynamic colour also carries the components it takes in the dark
// appearance; drawing resolves it against the trait collection of the view
// it is drawn in (an unspecified style counts as light).
struct OsColor {
    struct Components {
        double red { 0 };
        double green { 0 };
        double blue { 0 };
        double alpha { 1 };
        bool operator==(Components const&) const = default;
    };

    double red { 0 };
    double green { 0 };
    double blue { 0 };
    double alpha { 1 };
    std::optional<Components> dark;

    static OsColor colorWithRGBA(double red, double green, double blue, double alpha = 1) { return { red, green, blue, alpha }; }
    static OsColor colorWithWhite(double white, double alpha = 1) { return { white, white, white, alpha }; }
    // Hue, saturation and brightness in 0...1.
    static OsColor colorWithHSB(double hue, double saturation, double brightness, double alpha = 1);
    // "#RGB", "#RRGGBB" or "#RRGGBBAA" (the "#" optional); none for anything else.
    static std::optional<OsColor> colorWithHexString(std::string const&);
    // A colour that is light in the light appearance and dark in the dark one.
    static OsColor dynamicColor(OsColor const& light, OsColor const& dark);

    static OsColor clearColor() { return { 0, 0, 0, 0 }; }
    static OsColor blackColor() { return { 0, 0, 0, 1 }; }
    static OsColor whiteColor() { return { 1, 1, 1, 1 }; }
    static OsColor grayColor() { return { 0.5, 0.5, 0.5, 1 }; }
    static OsColor lightGrayColor() { return { 2 / 3.0, 2 / 3.0, 2 / 3.0, 1 }; }
    static OsColor darkGrayColor() { return { 1 / 3.0, 1 / 3.0, 1 / 3.0, 1 }; }
    static OsColor redColor() { return { 1, 0, 0, 1 }; }
    static OsColor greenColor() { return { 0, 1, 0, 1 }; }
    static OsColor blueColor() { return { 0, 0, 1, 1 }; }

    // The named system colours, with their light and dark variants.
    static OsColor systemBackgroundColor();
    static OsColor secondarySystemBackgroundColor();
    static OsColor tertiarySystemBackgroundColor();
    static OsColor systemGroupedBackgroundColor();
    static OsColor secondarySystemGroupedBackgroundColor();
    static OsColor labelColor();
    static OsColor secondaryLabelColor();
    static OsColor tertiaryLabelColor();
    static OsColor quaternaryLabelColor();
    static OsColor placeholderTextColor();
    static OsColor separatorColor();
    static OsColor opaqueSeparatorColor();
    static OsColor linkColor();
    static OsColor systemFillColor();
    static OsColor secondarySystemFillColor();
    static OsColor tertiarySystemFillColor();
    static OsColor systemBlueColor();
    static OsColor systemRedColor();
    static OsColor systemGreenColor();
    static OsColor systemOrangeColor();
    static OsColor systemYellowColor();
    static OsColor systemPinkColor();
    static OsColor systemPurpleColor();
    static OsColor systemTealColor();
    static OsColor systemIndigoColor();
    static OsColor systemGrayColor();
    static OsColor systemGray2Color();
    static OsColor systemGray3Color();
    static OsColor systemGray4Color();
    static OsColor systemGray5Color();
    static OsColor systemGray6Color();
    // The default tint of controls (system blue).
    static OsColor tintColor() { return systemBlueColor(); }
    // A system colour by its name ("systemBlue", "label", "secondarySystemBackground"...).
    static std::optional<OsColor> systemColorNamed(std::string const& name);

    bool isDynamic() const { return dark.has_value(); }
    // The plain colour the traits select.
    OsColor resolvedColorWithTraitCollection(OsTraitCollection const&) const;
    // The same colour (both variants) with another alpha.
    OsColor withAlphaComponent(double newAlpha) const;

    // This colour moved towards other by fraction (0 gives this, 1 gives
    // other), component by component, in both variants.
    OsColor blendedWith(OsColor const& other, double fraction) const;
    // WCAG relative luminance of the (light) components, alpha ignored.
    double relativeLuminance() const;
    // WCAG contrast ratio of two colours, 1...21.
    static double contrastRatio(OsColor const&, OsColor const&);
    // The brightness (max component) and hue/saturation of the HSB model.
    void getHSB(double& hue, double& saturation, double& brightness) const;

    // "#RRGGBBAA", components rounded and clamped to 0...255.
    std::string hexString() const;

    bool operator==(OsColor const&) const = default;
};
