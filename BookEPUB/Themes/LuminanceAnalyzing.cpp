#include "LuminanceAnalyzing.h"

Themes LuminanceAnalyzing::getTheme(OsColor const& color, std::optional<std::string> const& title) const
{
    double luminance = colorLuminance(color);
    if (title) {
        if (*title == "Original")
            return Themes::original;
        if (*title == "Quiet")
            return Themes::quiet;
        if (*title == "Bold")
            return Themes::bold;
        if (*title == "Paper")
            return Themes::paper;
        if (*title == "Calm")
            return Themes::calm;
        if (*title == "Focus")
            return Themes::focus;
    }
    if (luminance == 0)
        return Themes::night;
    if (luminance < 0.2)
        return Themes::gray;
    if (luminance < 0.75)
        return Themes::sepia;
    return Themes::white;
}
