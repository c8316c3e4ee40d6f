#pragma once

#include "LuminanceAnalyzing.h"

// The luminance questions of theme classes, answered by the library's
// image colour analyser.
class ColorAnalyzer : public LuminanceAnalyzing {
public:
    double colorLuminance(OsColor const&) const override;
    bool isDarkColor(OsColor const&) const override;
};
