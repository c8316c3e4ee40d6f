#include "BookEntity.h"
#include "BookThemeEntity.h"
#include "ContentLayoutProvider.h"
#include "OsLog.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Measures with no fonts at all, so every width comes from the stated
// fallbacks and the results are the same on every machine.
class FontlessLayoutProvider : public ContentLayoutProvider {
public:
    explicit FontlessLayoutProvider(Inputs inputs) : ContentLayoutProvider(std::move(inputs), true) { finishConstruction(); }
    std::optional<OsFont> getFont(std::string const&, double) const override { return std::nullopt; }
};

ContentLayoutProvider::Inputs layoutInputs(OsSize available, BEBookLayoutMode layout = BEBookLayoutMode::paged)
{
    ContentLayoutProvider::Inputs inputs;
    inputs.bookID = "book-1";
    inputs.availableSize = available;
    inputs.layout = layout;
    inputs.fontFamily = "Georgia";
    return inputs;
}

}

TEST(ContentLayoutProvider, KeyGoldenTable)
{
    struct Case {
        char const* name;
        std::function<void(ContentLayoutProvider::Inputs&)> change;
        char const* key;
    };
    Case const cases[] = {
        { "landscape spread", [](auto&) { }, "book-1-reflowable-(1180.0, 820.0)-(490.0, 780.0)-2-40.0-paged-1.0-Georgia-Bold:false-0.0:0.0:0.0:unset" },
        { "portrait single page",
            [](auto& in) { in.availableSize = { 820, 1180 }; },
            "book-1-reflowable-(820.0, 1180.0)-(680.0, 1132.0)-1-48.0-paged-1.0-Georgia-Bold:false-0.0:0.0:0.0:unset" },
        { "reserved is laid out paged but named",
            [](auto& in) { in.layout = BEBookLayoutMode::reserved; },
            "book-1-reflowable-(1180.0, 820.0)-(490.0, 780.0)-2-40.0-reserved-1.0-Georgia-Bold:false-0.0:0.0:0.0:unset" },
        { "vertical scroll",
            [](auto& in) { in.layout = BEBookLayoutMode::verticalScroll; },
            "book-1-reflowable-(1180.0, 820.0)-(608.0, 820.0)-1-0.0-vertical-1.0-Georgia-Bold:false-0.0:0.0:0.0:unset" },
        { "horizontal scroll",
            [](auto& in) { in.layout = BEBookLayoutMode::horizontalScroll; },
            "book-1-reflowable-(1180.0, 820.0)-(1180.0, 730.0)-1-90.0-horizontal-1.0-Georgia-Bold:false-0.0:0.0:0.0:unset" },
        { "no family, bold, spacings, justified, larger text",
            [](auto& in) {
                in.fontFamily.reset();
                in.isFontBolded = true;
                in.lineHeight = 1.5;
                in.letterSpacing = 0.05;
                in.wordSpacing = 0.25;
                in.justification = BEBookContentLayoutJustification::fullJustify;
                in.fontSize = 1.3;
            },
            "book-1-reflowable-(1180.0, 820.0)-(490.0, 780.0)-2-40.0-paged-1.3-original-Bold:true-1.5:0.05:0.25:fullJustify" },
        { "theme forbids spreads",
            [](auto& in) {
                in.disableSpreadPages = true;
                in.justification = BEBookContentLayoutJustification::noJustify;
            },
            "book-1-reflowable-(1180.0, 820.0)-(978.0, 780.0)-1-40.0-paged-1.0-Georgia-Bold:false-0.0:0.0:0.0:noJustify" },
        { "fixed layout, two pages side by side",
            [](auto& in) {
                in.bookType = BookType::fixedLayout;
                in.fixedLayoutSize = OsSize { 500, 800 };
            },
            "book-1-fixed-(1180.0, 820.0)-(512.5, 820.0)-2-40.0-paged-1.0-Georgia-Bold:false-0.0:0.0:0.0:unset" },
        { "compact height",
            [](auto& in) { in.layoutEnvironment.isCompactHeight = true; },
            "book-1-reflowable-(1180.0, 820.0)-(490.0, 792.0)-2-28.0-paged-1.0-Georgia-Bold:false-0.0:0.0:0.0:unset" },
    };
    for (auto const& c : cases) {
        auto inputs = layoutInputs({ 1180, 820 });
        c.change(inputs);
        FontlessLayoutProvider provider(inputs);
        EXPECT_EQ(provider.key(), c.key) << c.name;
        // The same configuration always names itself the same way.
        EXPECT_EQ(FontlessLayoutProvider(inputs).key(), provider.key()) << c.name;
        // The log key never carries the book identifier.
        auto logKey = provider.logKey();
        EXPECT_EQ(logKey.rfind("redacted-", 0), 0u) << c.name;
        EXPECT_EQ(logKey.substr(logKey.find('(')), provider.key().substr(provider.key().find('('))) << c.name;
    }
}

TEST(ContentLayoutProvider, SpreadThresholds)
{
    struct Case {
        OsSize size;
        char const* category;
        bool allowed;
    };
    Case const cases[] = {
        { { 895, 600 }, "OsContentSizeCategoryExtraSmall", false },
        { { 896, 499 }, "OsContentSizeCategoryExtraSmall", false },
        { { 896, 500 }, "OsContentSizeCategoryAccessibilityExtraExtraExtraLarge", true },
        { { 896, 1200 }, "OsContentSizeCategoryExtraSmall", true },
        { { 896, 1200 }, "OsContentSizeCategorySmall", true },
        { { 896, 1200 }, "OsContentSizeCategoryMedium", true },
        { { 896, 1200 }, "OsContentSizeCategoryLarge", false },
    };
    for (auto const& c : cases) {
        auto inputs = layoutInputs(c.size);
        inputs.fontSizeCategory = c.category;
        FontlessLayoutProvider provider(inputs);
        EXPECT_EQ(provider.spreadPagesAllowedForViewport(), c.allowed) << c.size.width << "x" << c.size.height << " " << c.category;
    }

    // Compact width, a theme without columns and the scroll modes never want spreads.
    auto compact = layoutInputs({ 1180, 820 });
    compact.layoutEnvironment.isCompactWidth = true;
    EXPECT_FALSE(FontlessLayoutProvider(compact).contentWantsSpreadPages());
    auto single = layoutInputs({ 1180, 820 });
    single.disableSpreadPages = true;
    EXPECT_FALSE(FontlessLayoutProvider(single).contentWantsSpreadPages());
    EXPECT_FALSE(FontlessLayoutProvider(layoutInputs({ 1180, 820 }, BEBookLayoutMode::verticalScroll)).contentWantsSpreadPages());
}

TEST(ContentLayoutProvider, ColumnsFollowCharactersPerLine)
{
    // Bold without a family: 16 x (0.4 + 0.1) = 8 points per character.
    // Width 1000 less the inset ceil(85.0) = 85 less the word spacing.
    struct Case {
        double wordSpacing;
        double charactersPerLine;
        bool wantsSpreads;
        int64_t columns;
    };
    Case const cases[] = {
        { 195, 90, true, 1 }, // exactly 90: spreads wanted, yet one column
        { 187, 91, true, 2 },
        { 196, 89.875, false, 1 },
        { -800, 214.375, true, 2 }, // far above 180: still two
    };
    for (auto const& c : cases) {
        auto inputs = layoutInputs({ 1000, 700 });
        inputs.fontFamily.reset();
        inputs.isFontBolded = true;
        inputs.wordSpacing = c.wordSpacing;
        FontlessLayoutProvider provider(inputs);
        EXPECT_DOUBLE_EQ(provider.charactersPerLine(1, std::nullopt, 1000, true, std::nullopt, c.wordSpacing), c.charactersPerLine);
        EXPECT_EQ(provider.contentWantsSpreadPages(), c.wantsSpreads) << c.wordSpacing;
        EXPECT_EQ(provider.columnCount(), c.columns) << c.wordSpacing;
        // Wanting spreads takes two thirds of the gutter.
        EXPECT_EQ(provider.gutterWidth(), c.wantsSpreads ? std::ceil(85.0 * 2 / 3) : 85.0) << c.wordSpacing;
    }

    // A fixed-layout page of exactly half the width wants spreads.
    auto fixed = layoutInputs({ 1000, 700 });
    fixed.bookType = BookType::fixedLayout;
    fixed.fixedLayoutSize = OsSize { 500, 700 };
    FontlessLayoutProvider fixedProvider(fixed);
    EXPECT_TRUE(fixedProvider.contentWantsSpreadPages());
    EXPECT_EQ(fixedProvider.columnCount(), 2);
    EXPECT_DOUBLE_EQ(fixedProvider.gutterWidth(), 85);
    EXPECT_EQ(fixedProvider.semanticSideInset(), 0);
}

TEST(ContentLayoutProvider, MeasuresThatCannotMisbehave)
{
    // No font at all: label height 28 and a width of 6.4 at scale 1.
    auto inputs = layoutInputs({ 1180, 820 });
    inputs.fontFamily.reset();
    FontlessLayoutProvider plain(inputs);
    EXPECT_EQ(plain.pageLabelHeight(), 28);
    EXPECT_DOUBLE_EQ(plain.averageCharacterWidth(std::nullopt, 1, 0.4), 6.4);
    // A scale of 0 or less measures at 1.
    EXPECT_DOUBLE_EQ(plain.averageCharacterWidth(std::nullopt, 0, 0.4), 6.4);
    EXPECT_DOUBLE_EQ(plain.averageCharacterWidth(std::nullopt, -2, 0.4), 6.4);

    // A letter spacing of -0.4 em or less would make the width zero or
    // negative: the width keeps a positive floor and the layout stays sane.
    for (double spacing : { -0.4, -1.0, -1e9 }) {
        auto squeezed = layoutInputs({ 1180, 820 });
        squeezed.fontFamily.reset();
        squeezed.letterSpacing = spacing;
        FontlessLayoutProvider provider(squeezed);
        EXPECT_GT(provider.averageCharacterWidth(std::nullopt, 1, 0.4), 0) << spacing;
        EXPECT_TRUE(std::isfinite(provider.charactersPerLine(1, std::nullopt, 1180, false, spacing, std::nullopt))) << spacing;
        EXPECT_GE(provider.columnCount(), 1) << spacing;
        EXPECT_LE(provider.columnCount(), 2) << spacing;
    }

    // Sizes that are zero or not finite never stop the program.
    for (OsSize size : { OsSize { 0, 0 }, OsSize { NAN, 800 }, OsSize { INFINITY, INFINITY } }) {
        FontlessLayoutProvider provider(layoutInputs(size));
        EXPECT_GE(provider.columnCount(), 1);
        EXPECT_FALSE(provider.key().empty());
    }

    // A stored layout outside the four modes lays out as paged.
    FontlessLayoutProvider unknown(layoutInputs({ 1180, 820 }, static_cast<BEBookLayoutMode>(7)));
    EXPECT_EQ(unknown.layout(), BEBookLayoutMode::paged);
    EXPECT_NE(unknown.key().find("-unknown-default-"), std::string::npos);
}

TEST(ContentLayoutProvider, InsetsAndGuttersPerMode)
{
    FontlessLayoutProvider horizontal(layoutInputs({ 1180, 820 }, BEBookLayoutMode::horizontalScroll));
    EXPECT_EQ(horizontal.gutterWidth(), 24);
    EXPECT_EQ(horizontal.contentContainerTopInset(), 50);
    EXPECT_EQ(horizontal.semanticSideInset(), 0);

    // Vertical scroll on a wide window: the inset keeps about 95 characters
    // on a line (6.4 points each without fonts).
    FontlessLayoutProvider wide(layoutInputs({ 2000, 900 }, BEBookLayoutMode::verticalScroll));
    EXPECT_EQ(wide.semanticSideInset(), std::floor((2000 - 95 * 6.4) * 0.5));
    EXPECT_EQ(wide.contentContainerBottomInset(), 0);

    auto portrait = layoutInputs({ 820, 1180 });
    FontlessLayoutProvider regular(portrait);
    EXPECT_EQ(regular.contentContainerBottomInset(), 20 + 28);
    portrait.layoutEnvironment.isCompactWidth = true;
    FontlessLayoutProvider compact(portrait);
    EXPECT_EQ(compact.contentContainerBottomInset(), 12 + 28);

    // A copy at another text size keeps everything else.
    ContentLayoutProvider copy(regular, 1.5);
    EXPECT_EQ(copy.fontSize(), 1.5);
    EXPECT_EQ(copy.availableSize(), regular.availableSize());
    EXPECT_NE(copy.key(), regular.key());
}

TEST(ContentLayoutProvider, MeasuresRealFonts)
{
    auto inputs = layoutInputs({ 1180, 820 });
    inputs.fontFamily = "DejaVu Serif";
    ContentLayoutProvider provider(inputs);
    double width = provider.averageCharacterWidth(std::string("DejaVu Serif"), 1, 0.4);
    // DejaVu Serif at 16 points: a few points per character.
    EXPECT_GT(width, 5);
    EXPECT_LT(width, 12);
    // Measured once per family and size.
    EXPECT_EQ(provider.fontReferenceWidthCache().count("R:DejaVu Serif:1.00"), 1u);
    EXPECT_DOUBLE_EQ(provider.averageCharacterWidth(std::string("DejaVu Serif"), 1, 0.4), width);
    EXPECT_GE(provider.pageLabelHeight(), 28);

    // A family that is not installed falls back to the system font, with an error.
    OsLogStore::clear();
    EXPECT_GT(provider.averageCharacterWidth(std::string("No Such Family Qz"), 1, 0.4), 0);
    EXPECT_FALSE(OsLogStore::find("Unable to load Font from name").empty());
    EXPECT_FALSE(provider.debugDescription().empty());
}
