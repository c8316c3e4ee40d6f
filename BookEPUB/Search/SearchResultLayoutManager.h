#pragma once

#include "OsFont.h"
#include "OsGeometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class OsTextLayout;

// How much of a search hit's passage fits a result row: the passage is laid
// out in the row's width and font (the match in bold when the font has a
// bold face), and characters are cut from both ends so that the match stays
// whole, the cut is shared between the sides, and an ellipsis marks each
// cut end. Measurements are made once and kept.
class SearchResultLayoutManager {
public:
    struct Configuration {
        double width { 0 };
        OsFont font;
        int64_t maximumLines { 0 };
    };
    struct Passage {
        std::string text;
        // The match, as UTF-16 units of text.
        size_t location { 0 };
        size_t length { 0 };
    };
    struct TextTools;
    struct Result {
        std::string prefixText;
        std::string boldText;
        std::string postfixText;
        bool operator==(Result const&) const = default;
    };

    SearchResultLayoutManager(Passage passage, double width, OsFont font, int64_t maximumLines,
        std::optional<std::string> ellipsisCharacter = std::nullopt);
    ~SearchResultLayoutManager();

    Configuration const& configuration() const { return m_configuration; }
    std::string const& ellipsisCharacter() const { return m_ellipsisCharacter; }
    Result generateResult();

    // Rectangle of the line that holds the last character.
    OsRect lastLineRect();
    int64_t numberOfLines();
    int64_t numberOfCharactersInResult();
    int64_t numberOfCharactersToTrim();
    // How many prefix and suffix characters to keep when cutting `total`.
    static std::pair<int64_t, int64_t> trimSplit(int64_t total, int64_t prefixLength, int64_t suffixLength);

private:
    Configuration m_configuration;
    Passage m_passage;
    std::unique_ptr<TextTools> m_textTools;
    std::string m_ellipsisCharacter;
    std::optional<OsRect> m_lastLineRect;
    std::optional<int64_t> m_numberOfLines;
    std::optional<int64_t> m_numberOfCharactersToTrim;
    std::optional<int64_t> m_numberOfCharactersInResult;
};
