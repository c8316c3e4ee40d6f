#pragma once

#include "BEBookLayoutMode.h"
#include "BookType.h"
#include "OsGeometry.h"
#include "OsLog.h"

#include <cstdint>
#include <optional>
#include <string>

struct OsTraitCollection;

// The size-class environment a layout is computed for.
struct BookContentLayoutEnvironment {
    bool isCompactWidth { false };
    bool isCompactHeight { false };
    bool isPhone { false };

    // From the horizontal and vertical size classes and the idiom.
    static BookContentLayoutEnvironment from(OsTraitCollection const&);
    bool operator==(BookContentLayoutEnvironment const&) const = default;
    std::string description() const;
};

// A theme's justification override: unset, full justification or none.
enum class BEBookContentLayoutJustification : int64_t { unset = 0, fullJustify = 1, noJustify = 2 };
// "unset", "fullJustify", "noJustify"; none for a raw value outside 0-2.
std::optional<std::string> nameOf(BEBookContentLayoutJustification);

// The immutable layout configuration of an open book: page box, columns,
// gutters, insets and font, with a key that names the configuration.
// Content laid out for one key is laid out again for another; the key is
// also the pagination cache's key.
class BookContentLayoutProviding {
public:
    virtual ~BookContentLayoutProviding() = default;
    virtual std::string bookID() const { return {}; }
    virtual BookType bookType() const { return BookType::reflowable; }
    // Never reserved for a provider made by the initialisers.
    virtual BEBookLayoutMode layout() const = 0;
    virtual BookContentLayoutEnvironment layoutEnvironment() const { return {}; }
    virtual std::optional<OsSize> fixedLayoutSize() const = 0;
    // One column's content box.
    virtual OsSize contentSize() const = 0;
    virtual double gutterWidth() const = 0;
    virtual double chromeGutterWidth() const { return gutterWidth(); }
    virtual OsSize availableSize() const { return contentSize(); }
    virtual bool disableSpreadPages() const = 0;
    virtual OsEdgeInsets additionalContentInsets() const { return {}; }
    virtual double contentContainerTopInset() const;
    virtual double contentContainerBottomInset() const;
    virtual bool contentWantsSpreadPages() const = 0;
    virtual int64_t columnCount() const = 0;
    virtual double pageLabelHeight() const { return 28; }
    virtual double verticalCompression() const { return contentContainerTopInset() + contentContainerBottomInset(); }
    // Applied as the web view's text zoom factor (1.0 = 16 points).
    virtual double fontSize() const = 0;
    virtual std::optional<std::string> fontFamily() const = 0;
    virtual bool isFontBolded() const = 0;
    virtual std::optional<double> lineHeight() const { return std::nullopt; }
    virtual std::optional<double> letterSpacing() const { return std::nullopt; }
    virtual std::optional<double> wordSpacing() const { return std::nullopt; }
    virtual double semanticSideInset() const { return 0; }
    // Height in vertical scroll, width otherwise.
    virtual double pageLength() const;
    virtual BEBookContentLayoutJustification justification() const { return BEBookContentLayoutJustification::unset; }
    virtual std::string key() const = 0;
    virtual std::string logKey() const = 0;
    virtual double charactersPerLine(double fontSize, std::optional<std::string> const& fontFamily, double contentWidth,
        bool isFontBolded, std::optional<double> letterSpacing, std::optional<double> wordSpacing) const
    {
        (void)fontSize, (void)fontFamily, (void)contentWidth, (void)isFontBolded, (void)letterSpacing, (void)wordSpacing;
        return 0;
    }

    // Available width below the available height.
    bool isPortraitLayout() const
    {
        auto size = availableSize();
        return size.width < size.height;
    }
};

bool BEBookLayoutModeIsScroll(BEBookLayoutMode);

// "YQT.DebugContentLayout", read once: content loaders draw page labels.
bool DebugContentLayout();
// Subsystem "com.kestrane.Folira.YQT", category "BookContentLayoutControllerLog".
OsLog const& ContentLayoutControllerLogger();
// Subsystem "com.kestrane.Folira.YQT", category "ContentLayout".
OsLog const& ContentLayoutLogger();

// A plain layout value: loaders' tests and tools build one and hand it out.
struct BookContentLayout : BookContentLayoutProviding {
    BEBookLayoutMode layoutMode { BEBookLayoutMode::paged };
    std::optional<OsSize> fixedSize;
    OsSize size { 600, 800 };
    bool spreadsDisabled { false };
    bool wantsSpreads { false };
    int64_t columns { 1 };
    double textSize { 1 };
    std::optional<std::string> family;
    bool bold { false };
    double gutter { 0 };

    BEBookLayoutMode layout() const override { return layoutMode; }
    std::optional<OsSize> fixedLayoutSize() const override { return fixedSize; }
    OsSize contentSize() const override { return size; }
    bool disableSpreadPages() const override { return spreadsDisabled; }
    bool contentWantsSpreadPages() const override { return wantsSpreads; }
    int64_t columnCount() const override { return columns; }
    double fontSize() const override { return textSize; }
    std::optional<std::string> fontFamily() const override { return family; }
    bool isFontBolded() const override { return bold; }
    double pageLength() const override { return layoutMode == BEBookLayoutMode::verticalScroll ? size.height : size.width; }
    double gutterWidth() const override { return gutter; }
    double contentContainerTopInset() const override { return 0; }
    double contentContainerBottomInset() const override { return 0; }
    std::string key() const override;
    std::string logKey() const override { return key(); }
};
