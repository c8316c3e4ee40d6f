#include "BEStyleManaging.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace {

std::string lowercasedLanguageTag(std::string const& language)
{
    std::string tag = language;
    std::replace(tag.begin(), tag.end(), '_', '-');
    std::transform(tag.begin(), tag.end(), tag.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return tag;
}

bool tagHasPrimary(std::string const& tag, std::string_view primary)
{
    return tag == primary || (tag.size() > primary.size() && tag.compare(0, primary.size(), primary) == 0 && tag[primary.size()] == '-');
}

bool tagHasSubtag(std::string const& tag, std::string_view subtag)
{
    size_t start = 0;
    while (start <= tag.size()) {
        size_t end = tag.find('-', start);
        if (end == std::string::npos)
            end = tag.size();
        if (tag.compare(start, end - start, subtag) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

}

std::string BEStyleManaging::suffixForLanguage(std::string const& language)
{
    if (language.empty())
        return {};
    std::string tag = lowercasedLanguageTag(language);
    if (tagHasPrimary(tag, "zh")) {
        if (tagHasSubtag(tag, "hk") || tagHasSubtag(tag, "mo"))
            return tagHasSubtag(tag, "hans") ? "zh_cn" : "zh_hk";
        if (tagHasSubtag(tag, "hant") || tagHasSubtag(tag, "tw"))
            return "zh_tw";
        return "zh_cn";
    }
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> families { {
        { "ja", "ja" }, { "ko", "ko" }, { "ar", "ar" }, { "fa", "ar" }, { "ur", "ar" }, { "he", "he" }, { "iw", "he" },
        { "hi", "hi" }, { "mr", "hi" }, { "ne", "hi" }, { "pa", "pa" }, { "gu", "gu" }, { "ta", "ta" }, { "te", "te" },
        { "ml", "ml" }, { "si", "si" }, { "or", "or" }, { "kn", "kn" }, { "bn", "bn" }, { "th", "th" },
    } };
    for (auto const& [primary, key] : families) {
        if (tagHasPrimary(tag, primary))
            return std::string(key);
    }
    if (tagHasPrimary(tag, "bo") || tagHasPrimary(tag, "dz"))
        return "bo";
    if (tagHasPrimary(tag, "iu"))
        return "iu";
    return {};
}

bool BEStyleManaging::languageIsSimplifiedChinese(std::string const& language)
{
    return suffixForLanguage(language) == "zh_cn";
}
