#pragma once

#include <string>

// A colour in extended sRGB with straight (not premultiplied) alpha. The
// semantic colours answer their light-appearance values; the headless screen
// has no dark appearance of its own.
struct OsColor {
    double red { 0 };
    double green { 0 };
    double blue { 0 };
    double alpha { 1 };

    static OsColor colorWithRGBA(double red, double green, double blue, double alpha = 1) { return { red, green, blue, alpha }; }
    static OsColor colorWithWhite(double white, double alpha = 1) { return { white, white, white, alpha }; }

    static OsColor clearColor() { return { 0, 0, 0, 0 }; }
    static OsColor blackColor() { return { 0, 0, 0, 1 }; }
    static OsColor whiteColor() { return { 1, 1, 1, 1 }; }
    static OsColor grayColor() { return { 0.5, 0.5, 0.5, 1 }; }
    static OsColor redColor() { return { 1, 0, 0, 1 }; }
    static OsColor systemBackgroundColor() { return whiteColor(); }
    static OsColor secondarySystemBackgroundColor() { return { 242 / 255.0, 242 / 255.0, 247 / 255.0, 1 }; }
    static OsColor labelColor() { return blackColor(); }
    static OsColor secondaryLabelColor() { return { 60 / 255.0, 60 / 255.0, 67 / 255.0, 0.6 }; }
    static OsColor tintColor() { return { 0, 122 / 255.0, 1, 1 }; }

    OsColor withAlphaComponent(double newAlpha) const { return { red, green, blue, newAlpha }; }

    // "#RRGGBBAA", components rounded and clamped to 0...255.
    std::string hexString() const;

    bool operator==(OsColor const&) const = default;
};
