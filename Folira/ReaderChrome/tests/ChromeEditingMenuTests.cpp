#include "DebugOptions.h"
#include "OsDeclDriver.h"
#include "OsTestSupport.h"
#include "YQTChromeEditingMenuView.h"

#include <gtest/gtest.h>

namespace {
OsDeclDriver editingMenuDriver()
{
    return OsDeclDriver(OsDeclGraph::create(OsDeclMake<YQTChromeEditingMenuView>()), { 600, 2000 });
}
}

TEST(YQTChromeEditingMenuView, StartsFromTheDebugOptionsAndWritesThemBack)
{
    DebugOptions::resetCachedValuesForTesting();
    DebugOptions::registerOptions();
    auto driver = editingMenuDriver();
    EXPECT_TRUE(driver.find("Tap to SHOW editor in menu")) << driver.dump();
    EXPECT_TRUE(driver.find("Tap Curl Duration: 0.250000"));
    EXPECT_TRUE(driver.find("Interactive Curl Duration: 0.200000"));
    EXPECT_TRUE(driver.find("Opacity Back1: 0.850000"));
    EXPECT_TRUE(driver.find("Tap anywhere to turn page? No, Show Chrome."));
    EXPECT_TRUE(driver.find("Fully fade chrome? Yes"));
    EXPECT_TRUE(driver.find("Mostly fade chrome? No"));
    EXPECT_FALSE(driver.find("Mostly Faded Chrome Alpha"));
    EXPECT_TRUE(driver.find("64"));

    // Mostly fading turns full fading off, in the menu and in storage.
    EXPECT_TRUE(driver.tap("Mostly fade chrome? No"));
    EXPECT_TRUE(driver.find("Fully fade chrome? No")) << driver.dump();
    EXPECT_TRUE(driver.find("Mostly Faded Chrome Alpha"));
    EXPECT_FALSE(DebugOptions::fullyFadeChrome());
    EXPECT_TRUE(DebugOptions::mostlyFadeChrome());

    // Sliders: the curl durations store at once, the margin when a drag ends.
    EXPECT_TRUE(driver.drag("Tap Curl Duration", 0.5));
    EXPECT_DOUBLE_EQ(DebugOptions::pageCurlTapAnimationDuration(), 0.5);
    EXPECT_TRUE(driver.drag("Width", 120));
    EXPECT_DOUBLE_EQ(DebugOptions::pageTurnMarginWidth(), 120);
    EXPECT_TRUE(driver.drag("Strength Shadow", 0.6));
    EXPECT_NEAR(DebugOptions::curlNumber(DebugOptions::CurlNumber::shadowStrength), 0.6, 1e-9);

    EXPECT_TRUE(driver.tap("Tap to SHOW editor in menu"));
    EXPECT_TRUE(DebugOptions::showPageCurlOptions());
    EXPECT_TRUE(driver.find("Tap to HIDE editor in menu"));

    // Taps turning pages hides the chrome's fading controls.
    EXPECT_TRUE(driver.tap("Tap anywhere to turn page? No, Show Chrome."));
    EXPECT_FALSE(DebugOptions::tapTogglesChrome());
    EXPECT_TRUE(driver.find("Tap anywhere to turn page? Yes"));
    EXPECT_FALSE(driver.find("Page turn margin"));

    DebugOptions::setPageTurnMarginWidth(64.7);
    DebugOptions::setTapTogglesChrome(true);
    auto again = editingMenuDriver();
    EXPECT_TRUE(again.find("64")) << "the margin shows as a whole number";
    DebugOptions::resetCachedValuesForTesting();
}
