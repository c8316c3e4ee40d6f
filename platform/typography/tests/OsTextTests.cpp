#include "OsColor.h"
#include "OsFont.h"
#include "OsTextLayout.h"
#include "OsTraitCollection.h"

#include <gtest/gtest.h>

TEST(OsText, MeasuresStablyAndWrapsAtTheWidth)
{
    // The family setup installs, so that widths agree between machines.
    EXPECT_EQ(OsFontCatalog::systemFamilyName(), "DejaVu Sans");
    OsFont font = OsFont::systemFontOfSize(17);
    std::string text = "The quick brown fox jumps over the lazy dog";
    OsSize first = OsTextLayout(text, font).size();
    EXPECT_EQ(OsTextLayout(text, font).size(), first);
    EXPECT_GT(first.width, 300);
    EXPECT_LT(first.width, 400);
    EXPECT_NEAR(first.height, font.lineHeight(), 1);
    // Twice the size, about twice the width.
    EXPECT_NEAR(OsTextLayout(text, font.withSize(34)).size().width, 2 * first.width, 4);

    OsTextLayout wrapped(text, font, 120);
    auto lines = wrapped.lines();
    ASSERT_GT(lines.size(), 2u);
    for (auto const& line : lines)
        EXPECT_LE(line.rect.width(), 120.5);
    EXPECT_LE(wrapped.size().width, 120);
    // Lines cover the text in order, in UTF-16 units.
    EXPECT_EQ(lines.front().location, 0u);
    EXPECT_EQ(lines.back().location + lines.back().length, text.size());
    EXPECT_FALSE(wrapped.isTruncated());

    OsTextLayout twoLines(text, font, 120, 2, OsLineBreakMode::ByTruncatingTail);
    EXPECT_EQ(twoLines.lines().size(), 2u);
    EXPECT_TRUE(twoLines.isTruncated());
}

TEST(OsText, AttributedRunsSplitAndMerge)
{
    OsTextAttributes bold;
    bold.font = OsFont::boldSystemFontOfSize(17);
    OsAttributedString text("héllo world", {});
    text.addAttributes(bold, 6, 5);
    ASSERT_EQ(text.runs().size(), 2u);
    EXPECT_EQ(text.runs()[1].location, 6u);
    EXPECT_EQ(text.attributesAtIndex(7).font, bold.font);
    text.setAttributes({}, 0, 11);
    EXPECT_EQ(text.runs().size(), 1u);
    // Bold text is wider than regular text of the same size.
    OsAttributedString regular("world");
    OsAttributedString heavy("world", bold);
    EXPECT_GT(OsTextLayout(heavy).size().width, OsTextLayout(regular).size().width);
}

TEST(OsText, ColoursResolveForTheAppearance)
{
    OsTraitCollection dark;
    dark.userInterfaceStyle = OsUserInterfaceStyle::Dark;
    EXPECT_EQ(OsColor::labelColor().resolvedColorWithTraitCollection({}).hexString(), "#000000FF");
    EXPECT_EQ(OsColor::labelColor().resolvedColorWithTraitCollection(dark).hexString(), "#FFFFFFFF");
    EXPECT_EQ(OsColor::systemColorNamed("systemBlue")->hexString(), "#007AFFFF");
    EXPECT_NEAR(OsColor::contrastRatio(OsColor::blackColor(), OsColor::whiteColor()), 21, 1e-9);
    EXPECT_EQ(OsColor::colorWithHexString("#F80")->hexString(), "#FF8800FF");
    EXPECT_FALSE(OsColor::colorWithHexString("#12345"));
    auto mixed = OsColor::blackColor().blendedWith(OsColor::whiteColor(), 0.5);
    EXPECT_NEAR(mixed.red, 0.5, 1e-9);
}

TEST(OsText, BreaksAndNumbers)
{
    std::string text = "Call me Ishmael. Some years ago, never mind how long.";
    EXPECT_EQ(OsTextWordCount(text, "en"), 10u);
    auto sentences = OsTextSentenceRanges(text, "en");
    ASSERT_EQ(sentences.size(), 2u);
    EXPECT_EQ(sentences[0], (OsTextRange { 0, 16 }));
    EXPECT_EQ(OsFormatNumber(1234.5, { OsNumberFormatStyle::Decimal, 0, 1, true, "en_US" }), "1,234.5");
    EXPECT_EQ(OsFormatNumber(1234.5, { OsNumberFormatStyle::Decimal, 0, 0, false, "en_US" }), "1234");
    EXPECT_EQ(OsFormatNumber(0.25, { OsNumberFormatStyle::Percent, 0, 0, true, "en_US" }), "25%");
}
