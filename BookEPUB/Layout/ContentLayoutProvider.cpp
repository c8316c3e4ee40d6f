#include "ContentLayoutProvider.h"

#include "BookEntityType.h"
#include "BookThemeEntity.h"
#include "BookType.h"
#include "OsTraitCollection.h"

#include <charconv>

namespace {

// The shortest text that reads back as the same double, with at least one
// fractional digit.
std::string layoutNumberText(double value)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".en") == std::string::npos)
        text += ".0";
    return text;
}

char const* justificationName(int justification)
{
    switch (justification) {
    case 1: return "fullJustify";
    case 2: return "noJustify";
    default: return "unset";
    }
}

}

ContentLayoutProvider::ContentLayoutProvider(BookEntityType const& bookEntity, OsSize availableSize, BEBookLayoutMode layout,
    OsTraitCollection const& layoutEnvironment, std::string fontSizeCategory, double fontSize, BookThemeEntity const& theme)
    : m_bookID(bookEntity.assetID())
    , m_bookTypeDescription(descriptionOf(bookEntity.collectionType()))
    , m_layout(layout == BEBookLayoutMode::reserved ? BEBookLayoutMode::paged : layout)
    , m_availableSize(availableSize)
    , m_isCompactWidth(layoutEnvironment.horizontalSizeClass == OsUserInterfaceSizeClass::Compact)
    , m_fontSizeCategory(std::move(fontSizeCategory))
    , m_fontSize(fontSize)
    , m_fontFamily(theme.fontFamily)
    , m_isFontBolded(theme.isFontBolded)
    , m_lineHeight(theme.lineHeight)
    , m_letterSpacing(theme.letterSpacing)
    , m_wordSpacing(theme.wordSpacing)
    , m_justification(!theme.justify ? 0 : (*theme.justify ? 1 : 2))
    , m_disableSpreadPages(!theme.allowsMultiColumns)
{
    // bookID-type - available size - layout - size and family - weight, spacings and justification.
    m_key = m_bookID + "-" + m_bookTypeDescription + "-(" + layoutNumberText(availableSize.width) + ", "
        + layoutNumberText(availableSize.height) + ")-" + std::string(descriptionOf(layout)) + "-" + layoutNumberText(m_fontSize) + "-"
        + (m_fontFamily ? (m_fontFamily->empty() ? std::string("original") : *m_fontFamily) : std::string("original")) + "-Bold:"
        + (m_isFontBolded ? "true" : "false") + "-" + layoutNumberText(m_lineHeight.value_or(0)) + ":"
        + layoutNumberText(m_letterSpacing.value_or(0)) + ":" + layoutNumberText(m_wordSpacing.value_or(0)) + ":"
        + justificationName(m_justification) + (m_disableSpreadPages ? "-single" : "");
}
