#pragma once

#include "BookContentLayoutProviding.h"
#include "OsFont.h"
#include "OsObject.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class BookEntityType;
struct BookThemeEntity;
struct OsTraitCollection;

// The layout configuration of an open book, computed from the available
// size, the layout mode, the size-class environment, the text size, the
// theme and the book's kind. Every derived value is computed once and kept;
// a new provider is made whenever an input changes. Main thread only.
class ContentLayoutProvider : public OsObject, public BookContentLayoutProviding {
public:
    // The reference sentence whose measured width gives the average
    // character width (90 UTF-16 units).
    static constexpr char const* corpus = "The quick brown fox jumped over the lazy dog. The sphinx of black the quartz judge my vow.";
    static constexpr double corpusLength = 90;
    static constexpr char const* systemUIFontName = ".KestraneSystemUIFont";
    static constexpr char const* systemSerifFontName = ".KestraneSystemUIFontSerif";

    struct Constants {
        static constexpr double topInsetVerticalScroll = 0;
        static constexpr double topInsetHorizontalScroll = 50;
        static constexpr double bottomInsetBase = 12;
        static constexpr double bottomInsetPortraitRegularWidth = 20;
        static constexpr double bottomInsetCompactHeight = 0;
        static constexpr double pageLabelFontFactor = 10;
        static constexpr double minimumPageLabelHeight = 28;
    };

    // The entry used when a book is open.
    ContentLayoutProvider(BookEntityType const& bookEntity, OsSize availableSize, BEBookLayoutMode layout,
        OsTraitCollection const& layoutEnvironment, std::string fontSizeCategory, double fontSize, BookThemeEntity const& theme);
    ContentLayoutProvider(BookEntityType const& bookEntity, OsSize availableSize, BEBookLayoutMode layout,
        BookContentLayoutEnvironment layoutEnvironment, std::string fontSizeCategory, double fontSize, BookThemeEntity const& theme);
    struct Inputs {
        std::string bookID;
        BookType bookType { BookType::reflowable };
        std::optional<OsSize> fixedLayoutSize;
        OsSize availableSize;
        BEBookLayoutMode layout { BEBookLayoutMode::paged };
        BookContentLayoutEnvironment layoutEnvironment;
        OsEdgeInsets additionalContentInsets;
        std::string fontSizeCategory { "OsContentSizeCategoryLarge" };
        double fontSize { 1 };
        std::optional<std::string> fontFamily;
        bool isFontBolded { false };
        std::optional<double> lineHeight;
        std::optional<double> letterSpacing;
        std::optional<double> wordSpacing;
        BEBookContentLayoutJustification justification { BEBookContentLayoutJustification::unset };
        bool disableSpreadPages { false };
    };
    // The designated initialiser. Subclasses that replace the font look-up
    // call finishConstruction() from their own constructor.
    explicit ContentLayoutProvider(Inputs, bool deferKey = false);
    // A copy with another text size and no additional insets.
    ContentLayoutProvider(ContentLayoutProvider const& other, double fontSize);

    std::string bookID() const override { return m_inputs.bookID; }
    BookType bookType() const override { return m_inputs.bookType; }
    BEBookLayoutMode layout() const override { return m_layout; }
    BookContentLayoutEnvironment layoutEnvironment() const override { return m_inputs.layoutEnvironment; }
    std::optional<OsSize> fixedLayoutSize() const override { return m_inputs.fixedLayoutSize; }
    OsSize availableSize() const override { return m_inputs.availableSize; }
    bool disableSpreadPages() const override { return m_inputs.disableSpreadPages; }
    OsEdgeInsets additionalContentInsets() const override { return m_inputs.additionalContentInsets; }
    std::string const& fontSizeCategory() const { return m_inputs.fontSizeCategory; }
    double fontSize() const override { return m_inputs.fontSize; }
    std::optional<std::string> fontFamily() const override { return m_inputs.fontFamily; }
    bool isFontBolded() const override { return m_inputs.isFontBolded; }
    std::optional<double> lineHeight() const override { return m_inputs.lineHeight; }
    std::optional<double> letterSpacing() const override { return m_inputs.letterSpacing; }
    std::optional<double> wordSpacing() const override { return m_inputs.wordSpacing; }
    BEBookContentLayoutJustification justification() const override { return m_inputs.justification; }
    bool isCompactWidth() const { return m_inputs.layoutEnvironment.isCompactWidth; }

    std::string key() const override { return m_key; }
    std::string logKey() const override { return m_logKey; }
    OsSize contentSize() const override;
    double contentContainerTopInset() const override;
    double contentContainerBottomInset() const override;
    double pageLength() const override;
    double pageLabelHeight() const override;
    void setPageLabelHeight(double value) { m_pageLabelHeight = value; }
    double gutterWidth() const override;
    void setGutterWidth(double value) { m_gutterWidth = value; }
    double chromeGutterWidth() const override;
    void setChromeGutterWidth(double value) { m_chromeGutterWidth = value; }
    bool spreadPagesAllowedForViewport() const;
    void setSpreadPagesAllowedForViewport(bool value) { m_spreadPagesAllowedForViewport = value; }
    bool contentWantsSpreadPages() const override;
    void setContentWantsSpreadPages(bool value) { m_contentWantsSpreadPages = value; }
    int64_t columnCount() const override;
    void setColumnCount(int64_t value) { m_columnCount = value; }
    double semanticSideInset() const override;
    void setSemanticSideInset(double value) { m_semanticSideInset = value; }
    double charactersPerLine(double fontSize, std::optional<std::string> const& fontFamily, double contentWidth, bool isFontBolded,
        std::optional<double> letterSpacing, std::optional<double> wordSpacing) const override;

    // The platform font of that family name at that size, or none.
    virtual std::optional<OsFont> getFont(std::string const& name, double size) const;
    std::string debugDescription() const;

    // Font measurement, cached by family and size (exposed for tests).
    std::optional<double> referenceWidth(std::string const& fontName, double size) const;
    double cachedReferenceWidth(std::string const& family, double size) const;
    double averageCharacterWidth(std::optional<std::string> const& family, double size, double factor) const;
    double sizeFactor(std::optional<std::string> const& family, double size) const;
    std::map<std::string, double> const& fontSizeCache() const { return m_fontSizeCache; }
    std::map<std::string, double> const& fontReferenceWidthCache() const { return m_fontReferenceWidthCache; }

protected:
    // Builds the key and the log key (which reads every cached measure).
    void finishConstruction();
    // The width of the reference text in a font, on one line.
    virtual double measureReferenceText(OsFont const&) const;

private:
    std::string buildKey(std::string const& partOne) const;
    double sideInset() const;
    double reflowableGutter(bool spreads, double length) const;
    double gutterFor(double length, bool logReserved) const;
    void logReserved(char const* withKey) const;

    Inputs m_inputs;
    BEBookLayoutMode m_passedLayout;
    BEBookLayoutMode m_layout;
    std::string m_key { "<pending>" };
    std::string m_logKey { "<pending>" };
    mutable std::map<std::string, double> m_fontSizeCache;
    mutable std::map<std::string, double> m_fontReferenceWidthCache;
    mutable std::optional<double> m_pageLabelHeight;
    mutable std::optional<double> m_gutterWidth;
    mutable std::optional<double> m_chromeGutterWidth;
    mutable std::optional<bool> m_spreadPagesAllowedForViewport;
    mutable std::optional<bool> m_contentWantsSpreadPages;
    mutable std::optional<int64_t> m_columnCount;
    mutable std::optional<double> m_semanticSideInset;
};
