#include "BETestDriver.h"
#include "BookMovementState.h"
#include "ContentScrollContainerHosting.h"
#include "CurrentLocationController.h"
#include "CurrentLocationProvider.h"
#include "OsColor.h"
#include "OsScrollView.h"
#include "OsTestSupport.h"
#include "PageCurlControlling.h"
#include "PageMovementController.h"
#include "PageScrollController.h"
#include "PageTurnController.h"
#include "PageTurningFixtures.h"
#include "ReadingSettingsProviding.h"
#include "UberScrollContainerView.h"

#include <gtest/gtest.h>

namespace {

struct MovementSettings : ReadingSettingsProviding {
    PageTurnStyle style { PageTurnStyle::curl };
    bool bothMarginsAdvance() const override { return false; }
    BookThemeEntity currentTheme() const override { return {}; }
    OsPublisher<BookThemeEntity> currentThemePublisher() const override { return {}; }
    float fontSize() const override { return 1; }
    OsPublisher<float> fontSizePublisher() const override { return {}; }
    PageTurnStyle pageTurnStyle() const override { return style; }
    OsPublisher<PageTurnStyle> pageTurnStylePublisher() const override { return {}; }
};

struct RecordingCurl : PageCurlControlling {
    std::vector<std::string> calls;
    void curl(LocationMovement const& m, bool) override { calls.push_back("curl " + std::string(descriptionOf(m.direction))); }
    void curl(SpreadPaginationEntity const& s, bool) override { calls.push_back("curl to " + s.description()); }
};

// A vertical or horizontal scroll container whose pages are laid end to end.
struct FixtureScroll : OsScrollView, ContentScrollSupport {
    FixtureScroll() : OsScrollView(OsRect {}) { }
    bool scrolling { false };
    ContentScrollSupportScrollOrientation axis { ContentScrollSupportScrollOrientation::vertical };
    std::vector<OsPoint> scrolledTo;
    bool isScrolling() const override { return scrolling; }
    ContentScrollSupportScrollOrientation orientation() const override { return axis; }
    void setContentOffset(OsPoint offset, bool, bool) override
    {
        scrolledTo.push_back(offset);
        auto b = bounds();
        b.origin = offset;
        setBounds(b);
    }
    std::optional<Location> location(OsPoint) const override { return std::nullopt; }
    std::optional<OsPoint> offset(PageLocation const& page) const override
    {
        double at = 800.0 * double((page.documentOrdinal - 1) * 10 + page.pageOffset);
        return axis == ContentScrollSupportScrollOrientation::vertical ? OsPoint { 0, at } : OsPoint { at, 0 };
    }
};

struct FixtureScrollHost : ContentScrollContainerHosting {
    std::shared_ptr<FixtureScroll> scroll;
    std::shared_ptr<ContentScrollSupport> contentScrollContainer() const override { return scroll; }
};

} // namespace

TEST(PageMovementController, TurnsGoToScrollCurlOrPageTurnAndDragsAlwaysToThePageTurn)
{
    OsVirtualClockScope clock;
    auto pagination = PageTurningPagination::make({ 5 }, 1);
    auto locations = CurrentLocationController::create(pageTurningBook(1), Location(PageLocation(1, 1)), pagination,
        std::make_shared<NavigationHistoryController>());
    auto settings = std::make_shared<MovementSettings>();
    auto movement = PageMovementController::create(locations, BETestDriver::shared(), PageProgressDirection::leftToRight, nullptr, settings);
    auto curl = std::make_shared<RecordingCurl>();

    // The curl style without a curl controller: the page-turn controller turns.
    movement->turn(LocationMovement::spreadForward, false);
    EXPECT_EQ(locations->currentLocationProvider()->currentLocation().pageLocation(), PageLocation(1, 2));
    movement->setPageCurlController(curl);
    movement->turn(LocationMovement::spreadForward);
    EXPECT_EQ(curl->calls, std::vector<std::string> { "curl forward" });
    settings->style = PageTurnStyle::slide;
    movement->turn(LocationMovement::spreadBackward, false);
    EXPECT_EQ(locations->currentLocationProvider()->currentLocation().pageLocation(), PageLocation(1, 1));
    EXPECT_EQ(curl->calls.size(), 1u);

    // Drags, whatever the style: the movement state follows the page-turn
    // controller, idle first.
    std::vector<PageMovementState> states;
    auto subscription = movement->movementStatePublisher().dropFirst().sink([&](PageMovementState s) { states.push_back(s); });
    auto content = OsViewController::create();
    content->view()->setFrame({ 0, 0, 300, 400 });
    auto provider = std::make_shared<ViewControllerProvider>();
    provider->viewController = content;
    movement->paginatedController()->setContentViewControllerProvider(provider);
    movement->beginDrag({ -10, 0 }, { 0, 0 });
    clock.advance(0.5);
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    movement->endDrag({ -20, 0 }, { 0, 0 }, false);
    clock.advance(2);
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_EQ(states, (std::vector<PageMovementState> { { false, false }, { false, true }, { false, false }, { true, false } }));
}

TEST(PageScrollController, MovementsBecomeClampedOffsetsAlongTheContainersAxis)
{
    auto pagination = PageTurningPagination::make({ 10, 10 }, 1);
    auto locations = CurrentLocationController::create(pageTurningBook(2), Location(PageLocation(1, 0)), pagination,
        std::make_shared<NavigationHistoryController>());
    PageScrollController scroller(locations);
    auto host = std::make_shared<FixtureScrollHost>();
    host->scroll = std::make_shared<FixtureScroll>();
    host->scroll->setFrame({ 0, 0, 600, 800 });
    host->scroll->setContentSize({ 600, 16000 });
    // Without a host nothing moves.
    EXPECT_FALSE(scroller.canMove(LocationMovement::spreadForward));
    scroller.setScrollContainerHost(host);

    scroller.move(LocationMovement { LocationMovement::Direction::forward, LocationMovement::Magnitude::spread, 2 }, true);
    EXPECT_EQ(host->scroll->contentOffset(), (OsPoint { 0, 1600 }));
    host->scroll->setContentOffset({ 0, 15200 }, false, false);
    EXPECT_FALSE(scroller.canMove(LocationMovement::spreadForward)); // the end clamps to where it is
    EXPECT_TRUE(scroller.canMove(LocationMovement::spreadBackward));
    host->scroll->scrolling = true;
    EXPECT_FALSE(scroller.canMove(LocationMovement::spreadBackward));
    host->scroll->scrolling = false;

    // Horizontal containers move the other way along x.
    host->scroll->axis = ContentScrollSupportScrollOrientation::horizontal;
    host->scroll->setContentSize({ 16000, 800 });
    host->scroll->setContentOffset({ 4000, 0 }, false, false);
    scroller.move(LocationMovement { LocationMovement::Direction::forward, LocationMovement::Magnitude::spread, 2 }, true);
    EXPECT_EQ(host->scroll->contentOffset(), (OsPoint { 2800, 0 }));

    // To a spread: its first page's offset.
    host->scroll->axis = ContentScrollSupportScrollOrientation::vertical;
    host->scroll->setContentSize({ 600, 16000 });
    host->scroll->setContentOffset({ 0, 0 }, false, false);
    scroller.move(SpreadPaginationEntity::nonInitial({ PageLocation(2, 3) }, 1, "config"), true);
    EXPECT_EQ(host->scroll->contentOffset(), (OsPoint { 0, 800.0 * 13 }));
}

TEST(BookMovementState, DescriptionsAndTheDarknessTest)
{
    EXPECT_EQ((BookMovementState { BookMovementState::PageScrubbing { 3, 7, true } }).description(),
        "<BookMovementState pageScrubbing from 3 to 7. showOverlay? true>");
    EXPECT_EQ(BookMovementState {}.description(), "<BookMovementState idle>");
    EXPECT_EQ((BookMovementState { BookMovementState::Flipping { 10, 3 } }).description(), "<BookMovementState flipping from 10 to 3>");
    EXPECT_FALSE(isDark(OsColor::whiteColor()));
    EXPECT_TRUE(isDark(OsColor::blackColor()));
    EXPECT_FALSE(isDark(OsColor::colorWithWhite(0.5)));
    EXPECT_TRUE(isDark(OsColor::colorWithWhite(0.45)));
}
