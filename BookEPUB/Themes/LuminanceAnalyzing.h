#pragma once

#include "BookThemeTypes.h"
#include "OsColor.h"

#include <optional>
#include <string>

// Judges colours by their brightness: the engine asks it whether a page
// background is dark and which theme class a colour belongs to.
class LuminanceAnalyzing {
public:
    virtual ~LuminanceAnalyzing() = default;
    virtual double colorLuminance(OsColor const&) const = 0;
    virtual bool isDarkColor(OsColor const&) const = 0;

    // The theme class of a colour: a preset title names its class; without
    // one (or with another title) the luminance decides.
    Themes getTheme(OsColor const& color, std::optional<std::string> const& title) const;
};
using BELuminanceAnalyzing = LuminanceAnalyzing;

// The analyzer the reader uses when nothing more specific is given: the
// WCAG relative luminance, dark below one half.
class RelativeLuminanceAnalyzer : public LuminanceAnalyzing {
public:
    double colorLuminance(OsColor const& color) const override { return color.relativeLuminance(); }
    bool isDarkColor(OsColor const& color) const override { return color.relativeLuminance() < 0.5; }
};
