#pragma once

#include "OsDeclView.h"

#include <string>

// A theme's typeface sample: two letters side by side on one baseline, by
// default "A" and "a", each scaled by its factor, both taken from the
// program's strings in the theme's language.
struct TextFormatSizeLabel : OsDeclComponentOf<TextFormatSizeLabel> {
    OsDeclFont font;
    std::string language;

    struct Sample {
        std::string firstLetter;
        double firstScale { 1 };
        std::string secondLetter;
        double secondScale { 1 };
        bool operator==(Sample const&) const = default;
    };
    // The letters and factors for a language, from the localisation of the
    // program that best matches it.
    static Sample sample(std::string const& language);
    // A string of the main bundle in the localisation that best matches the
    // language (the default localisation when none does).
    static std::string localizedString(std::string const& key, std::string const& value, std::string const& language);

    bool operator==(TextFormatSizeLabel const&) const = default;
    OsDeclView body(OsDeclContext&) const override;
};
