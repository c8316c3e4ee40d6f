#include "SearchResultLayoutManager.h"

#include "BookEPUBLocalizedString.h"
#include "OsTextLayout.h"
#include "OsUTF16.h"

#include <algorithm>
#include <cmath>

struct SearchResultLayoutManager::TextTools {
    OsAttributedString textStorage;
    OsTextLayout layoutManager;
};

namespace {

// Character (code point) positions of a UTF-8 text, as byte offsets; the
// last entry is the text's end. Combining marks (U+0300–U+036F) stay with
// the character before them.
std::vector<size_t> searchLayoutCharacterStarts(std::string const& text)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if ((c & 0xC0) == 0x80)
            continue;
        if (c == 0xCC || (c == 0xCD && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0xAF))
            continue;
        starts.push_back(i);
    }
    starts.push_back(text.size());
    return starts;
}

std::optional<OsFont> searchLayoutBoldFont(OsFont const& font)
{
    // Only a real bold face counts; a synthesised one would measure wrongly.
    auto family = font.familyName;
    for (auto const& name : OsFontCatalog::fontNamesForFamilyName(family)) {
        if (name.find("Bold") != std::string::npos)
            return font.withWeight(OsFontWeightBold);
    }
    return std::nullopt;
}

}

SearchResultLayoutManager::SearchResultLayoutManager(Passage passage, double width, OsFont font, int64_t maximumLines,
    std::optional<std::string> ellipsisCharacter)
    : m_configuration { width, font, maximumLines }
    , m_passage(std::move(passage))
    , m_ellipsisCharacter(ellipsisCharacter ? *ellipsisCharacter : bookEPUBLocalizedString("\\U2026", "", "Search result text ellipsis"))
{
    if (m_ellipsisCharacter.empty() && !ellipsisCharacter)
        m_ellipsisCharacter = "\u2026";
    OsTextAttributes regular;
    regular.font = font;
    OsParagraphStyle paragraph;
    paragraph.lineBreakMode = OsLineBreakMode::ByWordWrapping;
    regular.paragraphStyle = paragraph;
    OsAttributedString storage(m_passage.text, regular);
    if (auto bold = searchLayoutBoldFont(font)) {
        OsTextAttributes boldAttributes;
        boldAttributes.font = *bold;
        storage.addAttributes(boldAttributes, m_passage.location, m_passage.length);
    }
    OsTextLayout layout(storage, width, 0);
    m_textTools = std::unique_ptr<TextTools>(new TextTools { std::move(storage), std::move(layout) });
}

SearchResultLayoutManager::~SearchResultLayoutManager() = default;

OsRect SearchResultLayoutManager::lastLineRect()
{
    if (!m_lastLineRect) {
        OsRect rect {};
        auto length = m_textTools->textStorage.length();
        if (length > 0) {
            auto index = length - 1;
            for (auto const& line : m_textTools->layoutManager.lines()) {
                if (index >= line.location && index < line.location + std::max<size_t>(line.length, 1))
                    rect = line.rect;
            }
        }
        m_lastLineRect = rect;
    }
    return *m_lastLineRect;
}

int64_t SearchResultLayoutManager::numberOfLines()
{
    if (!m_numberOfLines) {
        double lineHeight = m_configuration.font.lineHeight();
        m_numberOfLines = lineHeight > 0 ? int64_t(std::floor(lastLineRect().maxY() / lineHeight + 1e-6)) : 0;
    }
    return *m_numberOfLines;
}

int64_t SearchResultLayoutManager::numberOfCharactersInResult()
{
    if (!m_numberOfCharactersInResult) {
        OsPoint corner { m_configuration.width, m_configuration.font.lineHeight() * double(m_configuration.maximumLines) };
        m_numberOfCharactersInResult = int64_t(m_textTools->layoutManager.characterIndexAtPoint(corner));
    }
    return *m_numberOfCharactersInResult;
}

int64_t SearchResultLayoutManager::numberOfCharactersToTrim()
{
    if (!m_numberOfCharactersToTrim)
        m_numberOfCharactersToTrim = int64_t(m_textTools->textStorage.length()) - numberOfCharactersInResult();
    return *m_numberOfCharactersToTrim;
}

std::pair<int64_t, int64_t> SearchResultLayoutManager::trimSplit(int64_t total, int64_t prefixLength, int64_t suffixLength)
{
    if (prefixLength == suffixLength) {
        int64_t half = total / 2;
        return { prefixLength - half - total % 2, prefixLength - half };
    }
    if (suffixLength > prefixLength) {
        auto [keptSuffix, keptPrefix] = trimSplit(total, suffixLength, prefixLength);
        return { keptPrefix, keptSuffix };
    }
    int64_t difference = prefixLength - suffixLength;
    if (difference >= total)
        return { prefixLength - total, suffixLength };
    int64_t rest = total - difference;
    return { suffixLength - rest / 2 - rest % 2, suffixLength - rest / 2 };
}

SearchResultLayoutManager::Result SearchResultLayoutManager::generateResult()
{
    auto const& text = m_passage.text;
    size_t matchStart = OsUTF16OffsetToByteOffset(text, m_passage.location);
    size_t matchEnd = OsUTF16OffsetToByteOffset(text, m_passage.location + m_passage.length);
    bool needsCut = !text.empty() && m_configuration.maximumLines >= 1 && m_configuration.maximumLines < numberOfLines();
    if (!needsCut)
        return { text.substr(0, matchStart), text.substr(matchStart, matchEnd - matchStart), text.substr(matchEnd) };

    auto starts = searchLayoutCharacterStarts(text);
    auto characterIndex = [&](size_t byte) { return int64_t(std::lower_bound(starts.begin(), starts.end(), byte) - starts.begin()); };
    auto byteAt = [&](int64_t character) { return starts[size_t(std::clamp<int64_t>(character, 0, int64_t(starts.size()) - 1))]; };
    int64_t matchStartCharacter = characterIndex(matchStart);
    int64_t matchEndCharacter = characterIndex(matchEnd);
    int64_t textCharacters = int64_t(starts.size()) - 1;
    int64_t prefix = matchStartCharacter;
    int64_t suffix = textCharacters - matchEndCharacter;
    int64_t total = numberOfCharactersToTrim();
    int64_t fitting = numberOfCharactersInResult();
    int64_t ellipsis = int64_t(searchLayoutCharacterStarts(m_ellipsisCharacter).size()) - 1;

    if (prefix + suffix < total) {
        // Not even the match fits: its head, then the ellipsis.
        int64_t rest = textCharacters - matchStartCharacter;
        int64_t kept = std::max<int64_t>(0, std::min(rest, fitting) - ellipsis);
        return { std::string(), text.substr(matchStart, byteAt(matchStartCharacter + kept) - matchStart), m_ellipsisCharacter };
    }
    auto [keptPrefix, keptSuffix] = trimSplit(total, prefix, suffix);
    size_t shownStart = 0;
    std::string prefixEllipsis, suffixEllipsis;
    if (keptPrefix < prefix) {
        // The ellipsis length is added to the move here, as the layout's
        // measure of the cut already counts it.
        shownStart = byteAt(std::max<int64_t>(0, matchStartCharacter - (keptPrefix + ellipsis)));
        prefixEllipsis = m_ellipsisCharacter;
    }
    size_t shownEnd = text.size();
    if (keptSuffix < suffix) {
        shownEnd = keptSuffix >= 1 ? byteAt(std::max(matchEndCharacter, matchEndCharacter + keptSuffix - ellipsis)) : matchEnd;
        suffixEllipsis = m_ellipsisCharacter;
    }
    return { prefixEllipsis + text.substr(shownStart, matchStart - shownStart), text.substr(matchStart, matchEnd - matchStart),
        text.substr(matchEnd, shownEnd - matchEnd) + suffixEllipsis };
}
