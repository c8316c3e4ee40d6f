#include "TextFormatSizeLabel.h"

#include "OsBundle.h"
#include "ReadingSettingsLayout.h"

std::string TextFormatSizeLabel::localizedString(std::string const& key, std::string const& value, std::string const& language)
{
    auto bundle = OsBundle::mainBundle();
    // The book's language picks among the program's own localisations only.
    auto matches = OsBundle::preferredLocalizationsFromArray(bundle->localizations(), { language });
    if (matches.empty())
        return bundle->localizedStringForLocalization(key, value, "", "en");
    return bundle->localizedStringForLocalization(key, value, "", matches.front());
}

TextFormatSizeLabel::Sample TextFormatSizeLabel::sample(std::string const& language)
{
    Sample result;
    result.firstLetter = localizedString("Aa_firstLetter", "A", language);
    result.firstScale = ReadingSettingsLayout::scaleFactor(localizedString("Aa_scale_1st_letter", "1.0", language));
    result.secondLetter = localizedString("Aa_secondLetter", "a", language);
    result.secondScale = ReadingSettingsLayout::scaleFactor(localizedString("Aa_scale_2nd_letter", "1.0", language));
    return result;
}

OsDeclView TextFormatSizeLabel::body(OsDeclContext& context) const
{
    auto base = font.resolvedPointSize(context.environment(OsDeclEnvContentSizeCategory));
    auto letters = sample(language);
    auto first = font;
    first.textStyle.reset();
    first.pointSize = base * letters.firstScale;
    auto second = font;
    second.textStyle.reset();
    second.pointSize = base * letters.secondScale;
    return OsDeclHStack({ OsDeclText(letters.firstLetter).font(first), OsDeclText(letters.secondLetter).font(second) },
        OsDeclVerticalAlignment::FirstTextBaseline, 0);
}
