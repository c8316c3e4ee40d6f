#include "ContentLayoutProvider.h"

#include "BookEPUBLocalizedString.h"
#include "BookEntityType.h"
#include "BookThemeEntity.h"
#include "CFI.h"
#include "OsTextLayout.h"
#include "OsTraitCollection.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The shortest text that reads back as the same double, with at least one
// fractional digit.
std::string contentLayoutNumberText(double value)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".en") == std::string::npos)
        text += ".0";
    return text;
}

std::string contentLayoutSizeText(OsSize size)
{
    return "(" + contentLayoutNumberText(size.width) + ", " + contentLayoutNumberText(size.height) + ")";
}

std::string contentLayoutCacheKey(char const* prefix, std::string const& family, double size)
{
    char number[64];
    std::snprintf(number, sizeof number, "%.2f", size);
    return prefix + family + ":" + number;
}

// A measuring size: a scale of 0 or less (or not finite) measures at 1.
double contentLayoutMeasuringScale(double size)
{
    return std::isfinite(size) && size > 0 ? size : 1;
}

bool contentLayoutIsSmallCategory(std::string const& category)
{
    return category == "OsContentSizeCategoryExtraSmall" || category == "OsContentSizeCategorySmall"
        || category == "OsContentSizeCategoryMedium";
}

[[noreturn]] void contentLayoutUnknownLayout(BEBookLayoutMode layout, std::string const& key)
{
    std::fprintf(stderr, "BookEPUB/BookContentLayoutProvider: Unknown layout %lld for <ContentLayoutProvider|%s>\n",
        static_cast<long long>(layout), key.c_str());
    std::abort();
}

ContentLayoutProvider::Inputs contentLayoutInputs(BookEntityType const& book, OsSize availableSize, BEBookLayoutMode layout,
    BookContentLayoutEnvironment environment, std::string fontSizeCategory, double fontSize, BookThemeEntity const& theme)
{
    ContentLayoutProvider::Inputs inputs;
    inputs.bookID = book.assetID();
    inputs.bookType = book.collectionType();
    inputs.fixedLayoutSize = book.fixedLayoutSize();
    inputs.availableSize = availableSize;
    inputs.layout = layout;
    inputs.layoutEnvironment = environment;
    inputs.fontSizeCategory = std::move(fontSizeCategory);
    inputs.fontSize = fontSize;
    inputs.fontFamily = theme.fontFamily;
    inputs.isFontBolded = theme.isFontBolded;
    inputs.lineHeight = theme.lineHeight;
    inputs.letterSpacing = theme.letterSpacing;
    inputs.wordSpacing = theme.wordSpacing;
    inputs.justification = !theme.justify ? BEBookContentLayoutJustification::unset
        : *theme.justify                  ? BEBookContentLayoutJustification::fullJustify
                                          : BEBookContentLayoutJustification::noJustify;
    inputs.disableSpreadPages = !theme.allowsMultiColumns;
    return inputs;
}

}

ContentLayoutProvider::ContentLayoutProvider(BookEntityType const& bookEntity, OsSize availableSize, BEBookLayoutMode layout,
    OsTraitCollection const& layoutEnvironment, std::string fontSizeCategory, double fontSize, BookThemeEntity const& theme)
    : ContentLayoutProvider(bookEntity, availableSize, layout, BookContentLayoutEnvironment::from(layoutEnvironment),
          std::move(fontSizeCategory), fontSize, theme)
{
}

ContentLayoutProvider::ContentLayoutProvider(BookEntityType const& bookEntity, OsSize availableSize, BEBookLayoutMode layout,
    BookContentLayoutEnvironment layoutEnvironment, std::string fontSizeCategory, double fontSize, BookThemeEntity const& theme)
    : ContentLayoutProvider(
          contentLayoutInputs(bookEntity, availableSize, layout, layoutEnvironment, std::move(fontSizeCategory), fontSize, theme))
{
}

ContentLayoutProvider::ContentLayoutProvider(Inputs inputs, bool deferKey)
    : m_inputs(std::move(inputs))
    , m_passedLayout(m_inputs.layout)
    // A raw value outside the four modes can only come from an edited
    // defaults key; it lays out as paged (the key still names it).
    , m_layout(isKnown(m_inputs.layout) ? sanitized(m_inputs.layout) : BEBookLayoutMode::paged)
{
    if (!deferKey)
        finishConstruction();
}

ContentLayoutProvider::ContentLayoutProvider(ContentLayoutProvider const& other, double fontSize)
    : m_inputs(other.m_inputs)
    , m_passedLayout(other.m_passedLayout)
    , m_layout(other.m_layout)
{
    m_inputs.fontSize = fontSize;
    m_inputs.additionalContentInsets = {};
    finishConstruction();
}

void ContentLayoutProvider::finishConstruction()
{
    std::string typeName(descriptionOf(m_inputs.bookType));
    m_key = buildKey(redactedCFI(m_inputs.bookID) + "-" + typeName);
    m_logKey = buildKey("redacted-" + typeName);
    if (!isRunningUnderTestHarness())
        ContentLayoutLogger().notice("New layout created for: {}", m_key);
}

std::string ContentLayoutProvider::buildKey(std::string const& partOne) const
{
    auto justificationName = nameOf(m_inputs.justification);
    if (!justificationName) {
        std::fprintf(stderr, "BookEPUB/BookContentLayoutProvider: Unknown justification %lld\n",
            static_cast<long long>(m_inputs.justification));
        std::abort();
    }
    std::string partTwo = contentLayoutSizeText(m_inputs.availableSize) + "-" + contentLayoutSizeText(contentSize()) + "-"
        + std::to_string(columnCount()) + "-" + contentLayoutNumberText(contentContainerTopInset() + contentContainerBottomInset());
    std::string partThree(descriptionOf(m_passedLayout));
    std::string partFour = contentLayoutNumberText(m_inputs.fontSize) + "-"
        + (m_inputs.fontFamily ? redactedCFI(*m_inputs.fontFamily) : std::string("original"));
    std::string partFive = std::string("Bold:") + (m_inputs.isFontBolded ? "true" : "false") + "-"
        + contentLayoutNumberText(m_inputs.lineHeight.value_or(0)) + ":" + contentLayoutNumberText(m_inputs.letterSpacing.value_or(0))
        + ":" + contentLayoutNumberText(m_inputs.wordSpacing.value_or(0)) + ":" + redactedCFI(*justificationName);
    return partOne + "-" + partTwo + "-" + partThree + "-" + partFour + "-" + partFive;
}

void ContentLayoutProvider::logReserved(char const* withKey) const
{
    if (withKey)
        ContentLayoutLogger().error("Unexpected `.reserved` layout for <{}|{}> -- using `.paged` layout", "ContentLayoutProvider", withKey);
    else
        ContentLayoutLogger().error("Unexpected `.reserved` layout for <{}> -- using `.paged` layout", "ContentLayoutProvider");
}

double ContentLayoutProvider::contentContainerTopInset() const
{
    double base = 0;
    switch (m_layout) {
    case BEBookLayoutMode::verticalScroll:
        base = Constants::topInsetVerticalScroll;
        break;
    case BEBookLayoutMode::horizontalScroll:
        base = Constants::topInsetHorizontalScroll;
        break;
    case BEBookLayoutMode::paged:
        break;
    case BEBookLayoutMode::reserved:
        logReserved(m_key.c_str());
        break;
    default:
        contentLayoutUnknownLayout(m_layout, m_key);
    }
    return base + m_inputs.additionalContentInsets.top;
}

double ContentLayoutProvider::contentContainerBottomInset() const
{
    if (m_layout == BEBookLayoutMode::verticalScroll)
        return m_inputs.additionalContentInsets.bottom;
    double base = Constants::bottomInsetBase;
    if (m_inputs.layoutEnvironment.isCompactHeight)
        base = Constants::bottomInsetCompactHeight;
    else if (!m_inputs.layoutEnvironment.isCompactWidth && isPortraitLayout())
        base = Constants::bottomInsetPortraitRegularWidth;
    return base + pageLabelHeight() + m_inputs.additionalContentInsets.bottom;
}

double ContentLayoutProvider::pageLength() const
{
    switch (m_layout) {
    case BEBookLayoutMode::verticalScroll:
        return contentSize().height;
    case BEBookLayoutMode::reserved:
        logReserved(m_key.c_str());
        [[fallthrough]];
    case BEBookLayoutMode::paged:
    case BEBookLayoutMode::horizontalScroll:
        return contentSize().width;
    }
    contentLayoutUnknownLayout(m_layout, m_key);
}

double ContentLayoutProvider::pageLabelHeight() const
{
    if (m_pageLabelHeight)
        return *m_pageLabelHeight;
    double height = Constants::minimumPageLabelHeight;
    if (m_inputs.fontFamily) {
        if (auto font = getFont(*m_inputs.fontFamily, Constants::pageLabelFontFactor * m_inputs.fontSize)) {
            OsNumberFormat plain;
            plain.usesGroupingSeparator = false;
            plain.maximumFractionDigits = 0;
            auto digits = OsFormatNumber(1234567890, plain);
            OsTextLayout line(digits, *font);
            auto lines = line.lines();
            // The typographic height of the line, leading excluded.
            double lineHeight = font->ascender() - font->descender();
            if (!std::isfinite(lineHeight) || lines.empty())
                lineHeight = 0;
            height = std::max(lineHeight, Constants::minimumPageLabelHeight);
        }
    }
    m_pageLabelHeight = height;
    return height;
}

std::optional<OsFont> ContentLayoutProvider::getFont(std::string const& name, double size) const
{
    if (!std::isfinite(size) || size <= 0)
        return std::nullopt;
    if (name == systemUIFontName)
        return OsFont::systemFontOfSize(size);
    if (name == systemSerifFontName)
        return OsFont::fontWithName("DejaVu Serif", size);
    return OsFont::fontWithName(name, size);
}

double ContentLayoutProvider::measureReferenceText(OsFont const& font) const
{
    return OsTextLayout(corpus, font).size().width;
}

std::optional<double> ContentLayoutProvider::referenceWidth(std::string const& fontName, double size) const
{
    std::string name = fontName;
    if (name == "ui-serif")
        name = systemSerifFontName;
    else if (name == "system-ui")
        name = systemUIFontName;
    auto font = getFont(name, 16 * size);
    if (!font) {
        ContentLayoutLogger().error("{} Unable to load Font from name '{}'. Will try `{}`", "referenceWidth(fontName:size:)", name,
            systemUIFontName);
        font = getFont(systemUIFontName, 16 * size);
    }
    if (!font) {
        ContentLayoutLogger().fault("Failed to get any font for `{}` and `{}` -- margins will be incorrect at larger text sizes!", name,
            systemUIFontName);
        return std::nullopt;
    }
    return measureReferenceText(*font);
}

double ContentLayoutProvider::cachedReferenceWidth(std::string const& family, double size) const
{
    auto key = contentLayoutCacheKey("R:", family, size);
    if (auto found = m_fontReferenceWidthCache.find(key); found != m_fontReferenceWidthCache.end())
        return found->second;
    double width = referenceWidth(family, size).value_or(0);
    m_fontReferenceWidthCache[key] = width;
    return width;
}

double ContentLayoutProvider::averageCharacterWidth(std::optional<std::string> const& family, double size, double factor) const
{
    double scale = contentLayoutMeasuringScale(size);
    double fallback = scale * 16 * (factor + m_inputs.letterSpacing.value_or(0) + (m_inputs.isFontBolded ? 0.1 : 0));
    // A letter spacing of -0.4 em or less would make the fallback zero or
    // negative; line lengths divide by this width, so it keeps a floor.
    double floor = scale * 16 * factor * 0.25;
    if (!std::isfinite(fallback) || fallback < floor)
        fallback = floor;
    if (!family || family->empty())
        return fallback;
    auto key = contentLayoutCacheKey("A:", *family, scale);
    if (auto found = m_fontSizeCache.find(key); found != m_fontSizeCache.end())
        return found->second;
    double width = cachedReferenceWidth(*family, scale) / corpusLength;
    if (!std::isfinite(width) || width <= 0) {
        ContentLayoutLogger().error("Unable to determine font average character width - using `{}`", fallback);
        width = fallback;
    }
    m_fontSizeCache[key] = width;
    return width;
}

double ContentLayoutProvider::sizeFactor(std::optional<std::string> const& family, double size) const
{
    auto key = contentLayoutCacheKey("", family.value_or(""), size);
    ContentLayoutLogger().debug("Key: {}", key);
    if (auto found = m_fontSizeCache.find(key); found != m_fontSizeCache.end()) {
        ContentLayoutLogger().debug("Found cached value for {}", key);
        return found->second;
    }
    double factor = 1;
    if (family) {
        if (auto measured = referenceWidth(*family, size)) {
            double serif = cachedReferenceWidth(systemSerifFontName, size);
            factor = *measured / serif;
            // No serif width at all (no system font): no scaling.
            if (!std::isfinite(factor) || factor <= 0)
                factor = 1;
        }
    }
    if (!isRunningUnderTestHarness())
        ContentLayoutLogger().debug("No cached value for {} at {}, storing factor: {}", family.value_or(""), size, factor);
    m_fontSizeCache[key] = factor;
    return factor;
}

double ContentLayoutProvider::sideInset() const
{
    if (m_layout == BEBookLayoutMode::horizontalScroll)
        return 0;
    if (m_inputs.bookType == BookType::fixedLayout || m_inputs.bookType == BookType::pdf)
        return 0;
    double width = m_inputs.availableSize.width;
    double inset = std::ceil(0.085 * width);
    if (m_layout == BEBookLayoutMode::verticalScroll) {
        double average = averageCharacterWidth(m_inputs.fontFamily, m_inputs.fontSize, 0.4);
        inset = std::max(inset, std::floor((width - 95 * average) * 0.5));
    }
    return std::ceil(inset);
}

double ContentLayoutProvider::semanticSideInset() const
{
    if (!m_semanticSideInset)
        m_semanticSideInset = sideInset();
    return *m_semanticSideInset;
}

double ContentLayoutProvider::reflowableGutter(bool spreads, double length) const
{
    double base = 0.085 * length;
    if (spreads)
        base *= 2.0 / 3.0;
    double gutter = std::ceil(base);
    if (isScroll(m_layout)) {
        double average = averageCharacterWidth(m_inputs.fontFamily, m_inputs.fontSize, 0.4);
        gutter = std::max(gutter, std::floor((length - 95 * average) * 0.5));
    }
    return gutter;
}

double ContentLayoutProvider::gutterFor(double length, bool shouldLogReserved) const
{
    if (m_layout == BEBookLayoutMode::horizontalScroll)
        return 24;
    if (m_layout == BEBookLayoutMode::reserved && shouldLogReserved)
        logReserved(nullptr);
    else if (!isKnown(m_layout))
        contentLayoutUnknownLayout(m_layout, m_key);
    if (m_inputs.bookType == BookType::fixedLayout || m_inputs.bookType == BookType::pdf)
        return contentWantsSpreadPages() ? 0.085 * length : 0;
    return reflowableGutter(contentWantsSpreadPages(), length);
}

double ContentLayoutProvider::gutterWidth() const
{
    if (!m_gutterWidth)
        m_gutterWidth = gutterFor(m_inputs.availableSize.width, true);
    return *m_gutterWidth;
}

double ContentLayoutProvider::chromeGutterWidth() const
{
    if (!m_chromeGutterWidth)
        m_chromeGutterWidth = gutterFor(m_inputs.availableSize.width, false);
    return *m_chromeGutterWidth;
}

bool ContentLayoutProvider::spreadPagesAllowedForViewport() const
{
    if (!m_spreadPagesAllowedForViewport) {
        auto size = m_inputs.availableSize;
        bool allowed = false;
        if (size.width >= 896) {
            bool landscape = size.width >= size.height;
            allowed = size.height >= 500 && (landscape || contentLayoutIsSmallCategory(m_inputs.fontSizeCategory));
        }
        m_spreadPagesAllowedForViewport = allowed;
    }
    return *m_spreadPagesAllowedForViewport;
}

bool ContentLayoutProvider::contentWantsSpreadPages() const
{
    if (!m_contentWantsSpreadPages) {
        bool wants = false;
        if (!m_inputs.disableSpreadPages && m_layout == BEBookLayoutMode::paged && !m_inputs.layoutEnvironment.isCompactWidth
            && spreadPagesAllowedForViewport()) {
            if (!m_inputs.fixedLayoutSize)
                wants = charactersPerLine(m_inputs.fontSize, m_inputs.fontFamily, m_inputs.availableSize.width, m_inputs.isFontBolded,
                            m_inputs.letterSpacing, m_inputs.wordSpacing)
                    >= 90;
            else
                wants = m_inputs.fixedLayoutSize->width <= m_inputs.availableSize.width / 2;
        }
        m_contentWantsSpreadPages = wants;
    }
    return *m_contentWantsSpreadPages;
}

int64_t ContentLayoutProvider::columnCount() const
{
    if (!m_columnCount) {
        int64_t count = 1;
        if (contentWantsSpreadPages()) {
            double columns;
            if (m_inputs.fixedLayoutSize && m_inputs.fixedLayoutSize->width > 0)
                columns = std::ceil(m_inputs.availableSize.width / m_inputs.fixedLayoutSize->width);
            else
                columns = std::ceil(charactersPerLine(m_inputs.fontSize, m_inputs.fontFamily, m_inputs.availableSize.width,
                                        m_inputs.isFontBolded, m_inputs.letterSpacing, m_inputs.wordSpacing)
                    / 90);
            // Spreads are wanted, so at least one and at most two columns,
            // whatever the measurement gave.
            count = std::isfinite(columns) && columns >= 2 ? 2 : 1;
        }
        m_columnCount = count;
    }
    return *m_columnCount;
}

double ContentLayoutProvider::charactersPerLine(double fontSize, std::optional<std::string> const& fontFamily, double contentWidth,
    bool, std::optional<double>, std::optional<double> wordSpacing) const
{
    double usable = contentWidth - sideInset() - wordSpacing.value_or(0);
    double result = sizeFactor(fontFamily, fontSize) * usable / averageCharacterWidth(fontFamily, fontSize, 0.4);
    if (!isRunningUnderTestHarness())
        ContentLayoutLogger().debug("CPL {} given content width {}", result, contentWidth);
    return result;
}

OsSize ContentLayoutProvider::contentSize() const
{
    auto available = m_inputs.availableSize;
    auto columns = columnCount();
    if (auto fixed = m_inputs.fixedLayoutSize) {
        bool horizontally = m_layout != BEBookLayoutMode::verticalScroll;
        double totalWidth = fixed->width * (horizontally ? double(columns) : 1.0);
        double totalHeight = fixed->height * (horizontally ? 1.0 : double(columns));
        if (!(totalWidth > 0) || !(totalHeight > 0))
            return { 0, 0 };
        // Scaled so that the bounding side comes out exactly.
        if (available.width / totalWidth <= available.height / totalHeight) {
            double width = available.width * fixed->width / totalWidth;
            return { width, fixed->height * width / fixed->width };
        }
        double height = available.height * fixed->height / totalHeight;
        return { fixed->width * height / fixed->height, height };
    }
    double height = std::ceil(available.height - (contentContainerTopInset() + contentContainerBottomInset()));
    double width = 0;
    switch (m_layout) {
    case BEBookLayoutMode::reserved:
        logReserved(m_key.c_str());
        [[fallthrough]];
    case BEBookLayoutMode::paged:
        width = std::ceil((available.width - gutterWidth() * double(columns + 1)) / double(columns));
        break;
    case BEBookLayoutMode::verticalScroll:
        width = std::ceil(available.width - 2 * gutterWidth());
        break;
    case BEBookLayoutMode::horizontalScroll:
        width = std::ceil(available.width);
        break;
    default:
        contentLayoutUnknownLayout(m_layout, m_key);
    }
    return { width, height };
}

std::string ContentLayoutProvider::debugDescription() const
{
    auto yes = [](bool value) { return std::string(value ? "true" : "false"); };
    auto optionalNumber = [](std::optional<double> value) { return value ? contentLayoutNumberText(*value) : std::string("nil"); };
    auto size = contentSize();
    std::string text = "<ContentLayoutProvider>";
    auto line = [&](char const* name, std::string const& value) { text += std::string("\n    ") + name + value; };
    line("layout: ", std::string(descriptionOf(m_passedLayout)));
    line("layoutEnvironment: ", m_inputs.layoutEnvironment.description());
    line("contentSize: ", contentLayoutSizeText(size));
    line("gutterWidth: ", contentLayoutNumberText(gutterWidth()));
    line("availableSize: ", contentLayoutSizeText(m_inputs.availableSize));
    line("disableSpreadPages: ", yes(m_inputs.disableSpreadPages));
    line("contentWantsSpreadPages: ", yes(contentWantsSpreadPages()));
    line("fontSize: ", contentLayoutNumberText(m_inputs.fontSize));
    line("fontFamily: ", m_inputs.fontFamily.value_or("nil"));
    line("isFontBolded: ", yes(m_inputs.isFontBolded));
    line("lineHeight: ", optionalNumber(m_inputs.lineHeight));
    line("letterSpacing: ", optionalNumber(m_inputs.letterSpacing));
    line("wordSpacing: ", optionalNumber(m_inputs.wordSpacing));
    line("justification: ", nameOf(m_inputs.justification).value_or("unset"));
    line("semanticSideInset: ", contentLayoutNumberText(semanticSideInset()));
    line("charactersPerLine: ",
        contentLayoutNumberText(charactersPerLine(m_inputs.fontSize, m_inputs.fontFamily, size.width, m_inputs.isFontBolded,
            m_inputs.letterSpacing, m_inputs.wordSpacing)));
    return text;
}
