#pragma once

#include "BEBookLayoutMode.h"
#include "OsGeometry.h"
#include "OsObject.h"

#include <memory>
#include <optional>
#include <string>

class BookEntityType;
struct BookThemeEntity;
struct OsTraitCollection;

// The inputs of one layout configuration of an open book: the available
// size, the layout mode, the size-class environment, the text size and the
// reading theme, with a key that names the configuration. A new provider is
// made whenever an input changes; content laid out for one key is laid out
// again for another.
class ContentLayoutProvider : public OsObject {
public:
    ContentLayoutProvider(BookEntityType const& bookEntity, OsSize availableSize, BEBookLayoutMode layout,
        OsTraitCollection const& layoutEnvironment, std::string fontSizeCategory, double fontSize, BookThemeEntity const& theme);

    BEBookLayoutMode layout() const { return m_layout; }
    OsSize availableSize() const { return m_availableSize; }
    bool isCompactWidth() const { return m_isCompactWidth; }
    std::string const& fontSizeCategory() const { return m_fontSizeCategory; }
    double fontSize() const { return m_fontSize; }
    std::optional<std::string> const& fontFamily() const { return m_fontFamily; }
    bool isFontBolded() const { return m_isFontBolded; }
    std::optional<double> lineHeight() const { return m_lineHeight; }
    std::optional<double> letterSpacing() const { return m_letterSpacing; }
    std::optional<double> wordSpacing() const { return m_wordSpacing; }
    bool disableSpreadPages() const { return m_disableSpreadPages; }
    // The identity of the configuration.
    std::string const& key() const { return m_key; }

private:
    std::string m_bookID;
    std::string m_bookTypeDescription;
    BEBookLayoutMode m_layout;
    OsSize m_availableSize;
    bool m_isCompactWidth;
    std::string m_fontSizeCategory;
    double m_fontSize;
    std::optional<std::string> m_fontFamily;
    bool m_isFontBolded;
    std::optional<double> m_lineHeight;
    std::optional<double> m_letterSpacing;
    std::optional<double> m_wordSpacing;
    int m_justification;
    bool m_disableSpreadPages;
    std::string m_key;
};
