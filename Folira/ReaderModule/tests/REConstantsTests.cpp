#include "REConstants.h"

#include <gtest/gtest.h>

TEST(REConstants, ScalesAndNarrowGeometry)
{
    EXPECT_EQ(REConstants::narrowFactor({ 375, 800 }), 1);
    EXPECT_EQ(REConstants::narrowFactor({ 374, 800 }), 0.85);
    EXPECT_EQ(REConstants::textSizeScale(OsContentSizeCategory::AccessibilityMedium), 1);
    EXPECT_EQ(REConstants::textSizeScale(OsContentSizeCategory::AccessibilityLarge), 1.5);
    EXPECT_EQ(REConstants::textSizeScale(OsContentSizeCategory::ExtraLarge), 1);
    auto button = REConstants::actionMenuButtonSize({ 320, 568 }, OsContentSizeCategory::ExtraExtraLarge);
    EXPECT_NEAR(button.size, 61.2, 1e-9);
    EXPECT_EQ(button.unreducedSize, 72);
    EXPECT_EQ(button.threshold, 375);
}

TEST(REConstants, ActionMenuGeometry)
{
    auto panel = REConstants::actionMenuPanelWidth({ 320, 568 }, OsContentSizeCategory::Large, true);
    EXPECT_NEAR(panel.availableWidth, 259.65, 1e-9);
    EXPECT_NEAR(panel.width, 234.6, 1e-9);
    auto narrow = REConstants::actionMenuPanelWidth({ 260, 568 }, OsContentSizeCategory::Large, true);
    EXPECT_NEAR(narrow.width, 199.65, 1e-9);
    EXPECT_EQ(narrow.width, narrow.availableWidth);

    auto compact = OsDeclSizeClass::Compact;
    auto regular = OsDeclSizeClass::Regular;
    EXPECT_EQ(REConstants::actionMenuInsets(compact, regular, false, {}), (OsEdgeInsets { 0, 16, 16, 16 }));
    EXPECT_EQ(REConstants::actionMenuInsets(compact, regular, true, { 0, 44, 34, 0 }), (OsEdgeInsets { 0, 60, 34, 60 }));
    EXPECT_EQ(REConstants::actionMenuInsets(regular, regular, true, { 0, 44, 34, 0 }), (OsEdgeInsets { 0, 32, 32, 32 }));
}

TEST(REConstants, ChromeOverlayInsetsAreNeverNegative)
{
    auto compact = OsDeclSizeClass::Compact;
    auto regular = OsDeclSizeClass::Regular;
    EXPECT_EQ(REConstants::chromeOverlayInsets(compact, regular, false, 40, 22, 10, 0), (OsEdgeInsets { 0, 18, 2, 18 }));
    EXPECT_EQ(REConstants::chromeOverlayInsets(compact, regular, false, 10, 22, 0, 0), (OsEdgeInsets { 0, 0, 0, 0 }));
    EXPECT_EQ(REConstants::chromeOverlayInsets(regular, compact, true, 100, 22, 0, 30), (OsEdgeInsets { 0, 14, 2, 30 }));
    EXPECT_EQ(REConstants::chromeOverlayInsets(regular, regular, false, 0, 22, 0, 0), (OsEdgeInsets { 0, 2, 2, 2 }));
}
