#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

class BEFont;

// The reader's style manager: the font of the current style, font sizes per
// text-size category, the font list and the language keys of font choices.
class BEStyleManaging {
public:
    virtual ~BEStyleManaging() = default;

    // The font family of the current style; the empty text when it has none.
    virtual std::string font() const = 0;
    // Switches to the style of that family when it differs from font().
    virtual void setFont(std::string const& family) = 0;
    // The font size of a family at a content-size category (the category's
    // position on the fifteen-step ladder is the style's preset index).
    virtual float fontSizeForFont(std::string const& family, std::string const& category) const = 0;
    // The fonts of the current language, in the font list's order.
    virtual std::vector<std::shared_ptr<BEFont>> fonts() const = 0;
    virtual std::shared_ptr<BEFont> fontForFontFamily(std::string const& family) const = 0;

    // Font family → weight ("normal", "bold") → font name.
    virtual std::map<std::string, std::map<std::string, std::string>> fontFaceMappings() const { return {}; }
    virtual std::string language() const { return {}; }
    virtual bool autoHyphenation() const { return false; }
    // A family that needs no registration in a web view (its details have a
    // non-zero kind); false for families the manager does not know.
    virtual bool isFontPreregistered(std::string const& family) const { return false; }
    // Whether the family's font files are on the device.
    virtual bool isFontAvailable(std::string const& family) const { return true; }

    // The key of the script family a language belongs to ("zh_tw", "ja",
    // "ar" ...), the empty text for an empty language or any other language.
    static std::string suffixForLanguage(std::string const& language);
    // A Chinese language tag written in simplified characters: "zh",
    // "zh-Hans", "zh-CN", "zh-SG" (a Hans script wins over a region).
    static bool languageIsSimplifiedChinese(std::string const& language);
};
