#include "ActionMenuStacks.h"
#include "ActionMenuTestSupport.h"
#include "ChapterScrubbingView.h"
#include "ChromeStyle.h"
#include "CloseGestureManager.h"
#include "OsDeclDriver.h"
#include "OsDevice.h"
#include "OsGraphicsContext.h"
#include "OsLog.h"
#include "OsTestSupport.h"
#include "REActionMenuState.h"
#include "REActionMenuView.h"
#include "ScrubPageViews.h"
#include "ScrubberStatePublisher.h"
#include "SnapshotImageView.h"
#include "TipContentView.h"

#include <gtest/gtest.h>

namespace ActionMenuViewTestsDetail {

size_t menuViewLogCount(std::string_view text, std::string_view category = {})
{
    return OsLogStore::find(text, category).size();
}

struct ActionMenuViewStage {
    OsVirtualClockScope clock;
    std::shared_ptr<ChromeStyle> style = ChromeStyle::create();
    std::shared_ptr<RecordingActionHandler> handler = std::make_shared<RecordingActionHandler>();
    std::shared_ptr<FakeActionMenuDataSource> dataSource = std::make_shared<FakeActionMenuDataSource>();
    std::shared_ptr<REActionMenuState> menu;
    std::shared_ptr<CloseGestureManager> closeGestures = CloseGestureManager::create();

    ActionMenuViewStage()
    {
        menu = REActionMenuState::create(handler, dataSource, nullptr, std::make_shared<RecordingMessenger>(), ScrubberStatePublisher::create(nullptr), nullptr, nullptr);
        menu->setPageCount(201);
        menu->setPageNumber(20);
    }
    OsDeclView view(OsSize geometry, bool sizeClasses = true)
    {
        REActionMenuView view;
        view.actionMenuState = menu;
        view.closeGestureManager = closeGestures;
        view.dataSource = dataSource;
        view.actionHandler = menu->actionHandler();
        view.parentGeometry = { geometry, { { 0, 0 }, geometry }, {} };
        auto root = OsDeclView(std::make_shared<REActionMenuView const>(std::move(view))).environmentObject(style);
        if (sizeClasses) {
            root = root.environment(OsDeclEnvHorizontalSizeClass, std::optional<OsDeclSizeClass>(OsDeclSizeClass::Regular))
                       .environment(OsDeclEnvVerticalSizeClass, std::optional<OsDeclSizeClass>(OsDeclSizeClass::Regular));
        }
        return root;
    }
    void open() { menu->transition(ActionMenuState::open()); }
    void spin() { OsTestRunMainLoopUntil([] { return false; }, 0.05); }
};

} // namespace ActionMenuViewTestsDetail

using namespace ActionMenuViewTestsDetail;

TEST(CloseGestureManager, KeepsDistinctRectanglesOnceAndLogsUnknownRemovals)
{
    OsLogStore::clear();
    auto manager = CloseGestureManager::create();
    OsRect a { 0, 0, 100, 50 }, b { 0, 0, 100, 51 };
    manager->disallow(a);
    manager->disallow(a);
    manager->disallow(b);
    EXPECT_EQ(manager->disallowedRects(), (std::vector<OsRect> { a, b })) << "rectangles differing in one coordinate are distinct";
    EXPECT_EQ(menuViewLogCount("adding disallowed rect for close gesture", "CloseGestureManager"), 2u) << "a repeated rectangle is not logged";
    EXPECT_FALSE(manager->allowsGestureAt({ 10, 10 }));
    EXPECT_TRUE(manager->allowsGestureAt({ 10, 60 }));

    manager->allow(a);
    manager->allow(b);
    EXPECT_TRUE(manager->disallowedRects().empty());
    manager->allow(a);
    EXPECT_EQ(menuViewLogCount("Rect was not disallowed for close gesture, cannot now allow it.  ignored removal: <private>"), 1u);
    EXPECT_TRUE(manager->disallowedRects().empty());
}

TEST(ActionMenuStacks, MenuHeightsAddUpAndTheTipIsBoundedByTheScreen)
{
    // Two views report under one key: their heights add up.
    auto column = OsDeclVStack({ OsDeclColor(OsColor::redColor()).frame(10, 120).preference(VerticallyRegularMenuHeightPreference, OsFloat(120)),
        OsDeclColor(OsColor::redColor()).frame(10, 80).preference(VerticallyRegularMenuHeightPreference, OsFloat(80)) });
    OsFloat reported = -1;
    OsDeclDriver driver(OsDeclGraph::create(column.onPreferenceChange<OsFloat>(VerticallyRegularMenuHeightPreference, [&](OsFloat const& v) { reported = v; })),
        { 300, 400 });
    EXPECT_EQ(reported, 200);

    EXPECT_EQ(TipContentView::width(414, 320), 280);
    EXPECT_EQ(TipContentView::width(414, 1024), 414);
    EXPECT_EQ(scaledMetric(414, OsFontTextStyle::LargeTitle, OsContentSizeCategory::Large), 414);
    EXPECT_GT(scaledMetric(414, OsFontTextStyle::LargeTitle, OsContentSizeCategory::ExtraExtraExtraLarge), 414);

    // Horizontal stacks centre their children across the axis.
    OsDeclDriver stack(OsDeclGraph::create(hvStack(false, std::nullopt,
                           { OsDeclColor(OsColor::redColor()).frame(20, 40).accessibilityIdentifier("tall"),
                               OsDeclColor(OsColor::blueColor()).frame(20, 10).accessibilityIdentifier("short") })),
        { 300, 300 });
    auto tall = *stack.frame("tall");
    auto shortOne = *stack.frame("short");
    EXPECT_EQ(tall.midY(), shortOne.midY());
    EXPECT_EQ(shortOne.minX() - tall.maxX(), OsDeclDefaultSpacing) << "no spacing means the default";
}

TEST(TipContentView, TappingTheTipOrItsCloseButtonOnlyReportsTheDismissal)
{
    auto style = ChromeStyle::create();
    bool shown = true, dismissed = false;
    TipContentView tip;
    tip.glyph = "textformat";
    tip.text = "Choose a theme";
    tip.showTip = { [&] { return shown; }, [&](bool v) { shown = v; } };
    tip.userDismissedTip = { [&] { return dismissed; }, [&](bool v) { dismissed = v; } };
    OsDeclDriver driver(OsDeclGraph::create(OsDeclView(std::make_shared<TipContentView const>(tip)).environmentObject(style)), { 1024, 400 });
    ASSERT_TRUE(driver.find("Choose a theme")) << driver.dump();
    EXPECT_TRUE(driver.tap("Choose a theme"));
    EXPECT_TRUE(dismissed);
    EXPECT_TRUE(shown) << "the creator hides the tip";
    dismissed = false;
    EXPECT_TRUE(driver.performAccessibilityAction("Close", "default"));
    EXPECT_TRUE(dismissed);
}

TEST(SnapshotImageView, LogsEachRefreshWithTheImageSizeOrNotLoaded)
{
    struct Row {
        double value;
        char const* text;
    } rows[] = { { 390, "390.0" }, { 844.5, "844.5" }, { 0, "0.0" } };
    for (auto const& row : rows)
        EXPECT_EQ(SnapshotImageView::plainDecimal(row.value), row.text);

    OsLogStore::clear();
    auto style = ChromeStyle::create();
    std::optional<OsImage> image;
    SnapshotImageView view;
    view.image = { [&] { return image; }, [&](std::optional<OsImage> v) { image = v; } };
    view.pageIndex = 12;
    view.chromeStyle = style;
    view.size = { 200, 300 };
    OsDeclDriver empty(OsDeclGraph::create(OsDeclView(std::make_shared<SnapshotImageView const>(view))), { 400, 400 });
    EXPECT_EQ(menuViewLogCount("ImageView refreshed for page 12 <private>", "Folira/SnapshotImageView"), 1u) << "the size text is private data";
    EXPECT_EQ(SnapshotImageView::loadedDescription(image), "Not loaded");
    OsImageContext context({ 390, 844 }, 1, true);
    image = context.image();
    EXPECT_EQ(SnapshotImageView::loadedDescription(image), "390.0 x 844.0");
}

TEST(REActionMenuView, RowsFollowTheBookAndIconsShareThePanel)
{
    auto horizontal = REActionMenuView::items(false, 0, "Contents • 10%");
    ASSERT_EQ(horizontal.size(), 2u);
    EXPECT_EQ(horizontal[0].accessibilityIdentifier, "Search");
    EXPECT_EQ(horizontal[1].accessibilityIdentifier, "Themes");

    auto vertical = REActionMenuView::items(true, 5, "Contents • 10%");
    ASSERT_EQ(vertical.size(), 4u);
    EXPECT_EQ(vertical[0].title, "Contents • 10%");
    EXPECT_EQ(vertical[0].accessory, "list.bullet");
    EXPECT_EQ(vertical[0].accessibilityHintOverride, std::optional<std::string>("Double tap to show table of contents"));
    EXPECT_EQ(vertical[1].title, "Bookmarks & Highlights");
    EXPECT_EQ(vertical[1].type, AccessoryType::text);
    EXPECT_EQ(vertical[1].accessory, "5");

    auto handler = std::make_shared<RecordingActionHandler>();
    for (auto const& item : vertical)
        item.action(handler);
    for (auto const& item : vertical)
        item.action(nullptr);
    EXPECT_EQ(handler->calls, (std::vector<std::string> { "contents", "bookmarks", "search focus", "settings" }));

    EXPECT_EQ(REActionMenuView::iconWidth(276, 4, 3), 88) << "phone";
    EXPECT_EQ(REActionMenuView::iconWidth(276, 4, 2), 134) << "tablet";
    EXPECT_EQ(REActionMenuView::iconWidth(0, 4, 2), 0) << "never negative";
}

TEST(REActionMenuView, OpensWithItsRowsKeepsCloseGesturesOffItsPanelAndClosesItself)
{
    ActionMenuViewStage s;
    OsDeclDriver driver(OsDeclGraph::create(s.view({ 1180, 820 })), { 1180, 820 });
    EXPECT_TRUE(s.closeGestures->disallowedRects().empty()) << "a closed menu registers nothing";

    s.open();
    driver.settle();
    s.spin();
    driver.settle();
    ASSERT_TRUE(driver.find("Search Book")) << driver.dump();
    EXPECT_TRUE(driver.find("Themes & Settings"));
    EXPECT_FALSE(driver.find("Bookmarks & Highlights")) << "no annotations, no row";
    EXPECT_TRUE(driver.find("Share"));
    EXPECT_TRUE(driver.find("Bookmark"));
    EXPECT_EQ(bool(driver.find("Orientation Lock")), OsDevice::isPhone());
    ASSERT_EQ(s.closeGestures->disallowedRects().size(), 1u) << "the open panel keeps the close swipe off it";
    auto panel = s.closeGestures->disallowedRects().front();
    EXPECT_GT(panel.size.width, 200);
    EXPECT_LT(panel.maxX(), 1180);

    EXPECT_TRUE(driver.tap("Search Book"));
    EXPECT_EQ(s.handler->calls, (std::vector<std::string> { "search focus" }));

    EXPECT_TRUE(driver.performAccessibilityAction("MenuSheet", "escape"));
    driver.settle();
    EXPECT_TRUE(s.menu->closed().value());
    EXPECT_TRUE(s.closeGestures->disallowedRects().empty()) << "a closed menu lets the close swipe start there again";

    s.open();
    driver.settle();
    EXPECT_EQ(s.closeGestures->disallowedRects(), (std::vector<OsRect> { panel })) << "reopening registers the same panel again";
}

TEST(REActionMenuView, WithoutSizeClassesThePanelSitsInTheCornerAndSaysSo)
{
    ActionMenuViewStage s;
    OsLogStore::clear();
    s.open();
    OsDeclDriver driver(OsDeclGraph::create(s.view({ 1180, 820 }, false)), { 1180, 820 });
    EXPECT_GE(menuViewLogCount("Cannot find size class", "REActionMenuView"), 1u);
    auto search = driver.frame("Search");
    ASSERT_TRUE(search) << driver.dump();
    EXPECT_NEAR(search->maxX(), 1180, 4) << driver.dump();
}

TEST(REActionMenuView, TheBookmarkWaitsForAKnownPage)
{
    ActionMenuViewStage s;
    s.menu->setPageCount(OsNotFound);
    s.open();
    OsDeclDriver driver(OsDeclGraph::create(s.view({ 1180, 820 })), { 1180, 820 });
    auto* bookmark = driver.find("Bookmark");
    ASSERT_TRUE(bookmark) << driver.dump();
    EXPECT_FALSE(bookmark->childEnvironment().get(OsDeclEnvIsEnabled)) << "disabled while the page count is unknown";
    auto* share = driver.find("Share");
    ASSERT_TRUE(share);
    EXPECT_TRUE(share->childEnvironment().get(OsDeclEnvIsEnabled));
    s.menu->setPageCount(201);
    driver.settle();
    EXPECT_TRUE(driver.find("Bookmark")->childEnvironment().get(OsDeclEnvIsEnabled));
}

TEST(ChapterScrubbingView, StripGeometryFollowsTheDragAndTheRelease)
{
    using Phase = ChapterScrubbingView::Phase;
    // Animating three pages out of a 390-point view, dragging forward.
    auto animating = ChapterScrubbingView::strip(Phase::animating, 0.2, false, 3, 390);
    EXPECT_EQ(animating.start, -450);
    EXPECT_EQ(animating.step, 20);
    EXPECT_EQ(ChapterScrubbingView::xPosition(animating, 0, 3), -450);
    EXPECT_EQ(ChapterScrubbingView::xPosition(animating, 1, 3), -430);
    EXPECT_EQ(ChapterScrubbingView::xPosition(animating, 2, 3), 0) << "the target stays";
    EXPECT_DOUBLE_EQ(ChapterScrubbingView::pageAnimation(false, 1, 3).delay, 0.05);
    EXPECT_NEAR(ChapterScrubbingView::pageAnimation(false, 1, 2).delay, 0.05 / 0.7, 1e-9);

    // A drag backwards whose offset is 17.3: the pages fan out by 5.
    double delta = -std::asin(17.3 / 35) * 2 / M_PI * 0.3;
    EXPECT_NEAR(ChapterScrubbingView::dragOffset(delta, false), 17.3, 1e-9);
    auto back = ChapterScrubbingView::strip(Phase::chapter, delta, false, 4, 390);
    EXPECT_EQ(back.start, 17);
    EXPECT_EQ(back.step, -5);
    std::vector<double> xs;
    for (int64_t i = 0; i < 4; ++i)
        xs.push_back(ChapterScrubbingView::xPosition(back, i, 4));
    EXPECT_EQ(xs, (std::vector<double> { 17, 12, 7, 0 }));
    auto forward = ChapterScrubbingView::strip(Phase::chapter, -delta, false, 4, 390);
    EXPECT_EQ(forward.start, -18);
    EXPECT_EQ(forward.step, 5);
    auto mirrored = ChapterScrubbingView::strip(Phase::chapter, -delta, true, 4, 390);
    EXPECT_EQ(mirrored.start, back.start) << "right to left mirrors the fan";

    auto open = ChapterScrubbingView::strip(Phase::open, 0.5, false, 4, 390);
    EXPECT_EQ(open.start, 0);
    EXPECT_EQ(open.shadowRadius, 0);
    EXPECT_EQ(ChapterScrubbingView::pageAnimation(true, 2, 4).duration, 0);
    // A one-page strip maps its springs over no range and still animates.
    auto single = ChapterScrubbingView::pageAnimation(false, 0, 1);
    EXPECT_TRUE(std::isfinite(single.response));
    EXPECT_EQ(ChapterScrubbingView::xPosition(animating, 0, 1), 0);

    struct Pair {
        int64_t page;
        bool rtl;
        std::pair<int64_t, int64_t> expected;
    } pairs[] = { { 1, false, { OsNotFound, 1 } }, { 1, true, { 1, OsNotFound } }, { 7, false, { 6, 7 } }, { 7, true, { 7, 6 } },
        { 8, false, { 8, 9 } }, { 8, true, { 9, 8 } }, { OsNotFound, false, { OsNotFound, OsNotFound } } };
    for (auto const& p : pairs)
        EXPECT_EQ(ChapterScrubbingView::spreadPair(p.page, p.rtl), p.expected) << p.page << (p.rtl ? " rtl" : "");

    EXPECT_EQ(ScrubFramedOuterPageView::pageMargins({ 400, 800 }, { 360, 700 }, 20, { 0, 30, 360, 700 }), (OsEdgeInsets { 50, 20, 50, 20 }));
    auto wide = ScrubFramedOuterPageView::pageMargins({ 400, 800 }, { 440, 700 }, 0, {});
    EXPECT_EQ(wide.left, -20) << "margins are not clamped";
}
