#pragma once

#include <string>
#include <vector>

// Names of fonts to try after a reading font, for a family (spaces and full
// stops already replaced by underscores) and a language; possibly none.
class BEFontFallbackProviding {
public:
    virtual ~BEFontFallbackProviding() = default;
    virtual std::vector<std::string> fallbacksForFontFamily(std::string const& family, std::string const& language) const = 0;
};
