#pragma once

#include "LuminanceAnalyzing.h"

// Luminance as the library's image colour analyser computes it.
class ColorAnalyzer : public LuminanceAnalyzing {
public:
    double colorLuminance(OsColor const&) const override;
    bool isDarkColor(OsColor const&) const override;
};
