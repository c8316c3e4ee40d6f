#include "ActionMenuTestSupport.h"
#include "ChapterScrubbingState.h"
#include "EngagementManager.h"
#include "OsLog.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"
#include "REActionMenuState.h"
#include "ReadingAnalyticsEventSubmitting.h"
#include "ScrubberStatePublisher.h"
#include "SessionDonor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

namespace ActionMenuStateTestsDetail {

class RecordingAnalytics : public ReadingAnalyticsEventSubmitting {
public:
    std::vector<ReadingAnalyticsEvent::ScrubEvent> scrubs;
    void submit(ReadingAnalyticsEvent const& event) override
    {
        if (auto* scrub = std::get_if<ReadingAnalyticsEvent::ScrubEvent>(&event.event))
            scrubs.push_back(*scrub);
    }
    void setInitial(std::optional<std::string>, BookThemeEntity const*, std::optional<std::string>, std::optional<double>) override { }
};

struct MenuFixture {
    OsVirtualClockScope clock;
    std::shared_ptr<RecordingActionHandler> handler = std::make_shared<RecordingActionHandler>();
    std::shared_ptr<FakeActionMenuDataSource> dataSource = std::make_shared<FakeActionMenuDataSource>();
    std::shared_ptr<RecordingMessenger> messenger = std::make_shared<RecordingMessenger>();
    std::shared_ptr<RecordingScrubHandler> scrubs = std::make_shared<RecordingScrubHandler>();
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<FixedBook> book = std::make_shared<FixedBook>("Middlemarch");
    std::shared_ptr<SessionDonor> donor = SessionDonor::create();
    std::vector<std::pair<std::string, std::string>> events;
    std::shared_ptr<EngagementManager> engagement;
    std::shared_ptr<REActionMenuState> menu;

    explicit MenuFixture(bool chapterAnimation = false)
    {
        OsUserDefaults::standardUserDefaults()->setBool(chapterAnimation, REActionMenuState::chapterAnimationEnabledKey);
        engagement = EngagementManager::create([this](std::string const& name, OsDictionary const& properties) {
            auto action = properties.find("Action");
            events.emplace_back(name, action ? action->stringValue() : std::string());
        });
        engagement->manager()->registerDonor(SessionDonor::donorType, donor);
        menu = REActionMenuState::create(handler, dataSource, nullptr, messenger, ScrubberStatePublisher::create(nullptr), engagement, book);
        menu->scrubHandler = scrubs;
        menu->analyticsProvider = analytics;
    }
    void paginate(int64_t pages, int64_t page)
    {
        dataSource->pages = pages;
        menu->setPageCount(pages);
        menu->setPageNumber(page);
    }
    void slide(ScrubberState wanted, double value, double delta, SliderState state = SliderState::sliding)
    {
        menu->scrubberChanged(wanted, { state, value + delta, value, delta });
    }
    void chapterSlide(double value, double delta) { slide(menu->makeChapterScrubbingState().first, value, delta); }
    void release(double value, double delta) { slide(ScrubberState::idle, value, delta, SliderState::idle); }
    void spin(double seconds = 0.05)
    {
        OsTestRunMainLoopUntil([] { return false; }, seconds);
    }
};

} // namespace ActionMenuStateTestsDetail

using namespace ActionMenuStateTestsDetail;

TEST(REActionMenuState, StartsClosedAndKeepsThePageInsideTheBook)
{
    MenuFixture f;
    EXPECT_TRUE(f.menu->state().value().isClosed());
    EXPECT_TRUE(f.menu->scrubberState().value().isIdle());
    EXPECT_EQ(f.menu->pageNumber().value(), 1);
    EXPECT_EQ(f.menu->pageCount().value(), OsNotFound);

    // Before pagination a page is kept as it is and the scrubber stays.
    f.menu->setPageNumber(57);
    EXPECT_EQ(f.menu->pageNumber().value(), 57);
    EXPECT_EQ(f.menu->scrubberPosition().value(), 0);

    // The count arriving clamps the page already set.
    f.menu->setPageNumber(350);
    f.menu->setPageCount(200);
    EXPECT_EQ(f.menu->pageNumber().value(), 200);
    EXPECT_EQ(f.menu->scrubberPosition().value(), 1);

    struct Row {
        int64_t assigned;
        int64_t page;
        double position;
    };
    // Page 0 is no page: it is clamped like a negative one.
    for (auto row : { Row { -3, 1, 0 }, Row { 0, 1, 0 }, Row { 250, 200, 1 }, Row { 101, 101, 100.0 / 199 }, Row { 1, 1, 0 } }) {
        SCOPED_TRACE(row.assigned);
        f.menu->setPageNumber(row.assigned);
        EXPECT_EQ(f.menu->pageNumber().value(), row.page);
        EXPECT_DOUBLE_EQ(f.menu->scrubberPosition().value(), row.position);
    }
    EXPECT_EQ(f.menu->scrubberPositionForPage(1), 0);
    f.menu->setPageCount(1);
    EXPECT_EQ(f.menu->scrubberPositionForPage(1), 0) << "a one-page book sits at the start";
}

TEST(REActionMenuState, OpeningAndClosingTalkToTheInfoBarAndEngagement)
{
    MenuFixture f;
    f.dataSource->pagesLeft = "12 pages left in chapter";
    f.paginate(200, 10);

    f.menu->transition(ActionMenuState::open());
    EXPECT_FALSE(f.menu->closed().value());
    ASSERT_FALSE(f.messenger->persistent.empty());
    EXPECT_EQ(f.messenger->persistent.back(), InfoBar::Content::plainText("12 pages left in chapter", true, false, std::nullopt, true));
    f.menu->transition(ActionMenuState::open());
    f.menu->transition(ActionMenuState::closed());
    EXPECT_EQ(f.messenger->persistent.back(), InfoBar::Content::titleText("Middlemarch", false, false, true));
    ASSERT_EQ(f.messenger->timed.size(), 1u) << "swipe hint after closing an unused menu";
    EXPECT_EQ(f.messenger->timed.back(), InfoBar::Content::plainText("Swipe to close", true, true, std::nullopt, false));
    EXPECT_EQ(f.events, (std::vector<std::pair<std::string, std::string>> { { "readingMenuInteraction", "open" }, { "readingMenuInteraction", "close" } }));

    // Used since it opened: no hint; closing resets the usage.
    f.menu->transition(ActionMenuState::open());
    f.menu->userDidInteractWithActionMenuItem = true;
    f.menu->transition(ActionMenuState::closed());
    EXPECT_EQ(f.messenger->timed.size(), 1u);
    EXPECT_FALSE(f.menu->userDidInteractWithActionMenuItem.value());

    // Once the person has swiped to close, the hint is not shown again.
    OsUserDefaults::standardUserDefaults()->setBool(true, REActionMenuState::userDidFirstSwipeToCloseKey);
    f.menu->transition(ActionMenuState::open());
    f.menu->transition(ActionMenuState::closed());
    EXPECT_EQ(f.messenger->timed.size(), 1u);

    // A closed menu in a vertically scrolling book shows no title.
    int removals = f.messenger->removals;
    f.menu->layout = BEBookLayoutMode::verticalScroll;
    f.menu->transition(ActionMenuState::open());
    f.dataSource->pagesLeft.reset();
    f.menu->transition(ActionMenuState::closed());
    EXPECT_GT(f.messenger->removals, removals);
}

TEST(REActionMenuState, TheGatePassesMenuActionsOnlyWhileOpen)
{
    MenuFixture f;
    auto gated = f.menu->actionHandler();
    gated->showTableOfContents();
    gated->showBookmarks();
    gated->showLibrary();
    gated->updateSampleHeaderHeight(44);
    EXPECT_EQ(f.handler->calls, (std::vector<std::string> { "showLibrary", "header 44" }));

    // Contents resets the scrub even when the closed menu's gate drops it.
    f.menu->transition(ActionMenuState::tableOfContents());
    EXPECT_TRUE(f.menu->state().value().isClosed());
    EXPECT_EQ(f.handler->calls.size(), 2u);

    f.menu->transition(ActionMenuState::open());
    gated->showTableOfContents();
    gated->showSearchFocussingSearchField(true);
    gated->toggleBookmarkAndDismissActionMenu();
    EXPECT_EQ(f.handler->calls, (std::vector<std::string> { "showLibrary", "header 44", "contents", "search focus", "bookmark" }));

    // Once the state is gone everything gated is refused; queries still answer.
    f.menu.reset();
    gated->showSettings();
    EXPECT_EQ(f.handler->calls.size(), 5u);
    EXPECT_TRUE(gated->rdaxCanChapterScrubGoingForward(true));
}

TEST(REActionMenuState, ScrubTargetsAreClampedAndNotANumberCountsAsTheStart)
{
    MenuFixture f;
    f.paginate(201, 101);
    f.menu->transition(ActionMenuState::open());
    struct Row {
        double value, delta, position, lastDelta;
    };
    for (auto row : { Row { 0.9, 0.3, 1.0, 0.1 }, Row { 0.2, -0.5, 0.0, -0.2 }, Row { NAN, 0.3, 0.3, 0.3 }, Row { 0.5, NAN, 0.0, -0.5 },
             Row { 0.5, INFINITY, 1.0, 0.5 } }) {
        SCOPED_TRACE(std::to_string(row.value) + " " + std::to_string(row.delta));
        f.chapterSlide(row.value, row.delta);
        EXPECT_DOUBLE_EQ(f.menu->scrubberPosition().value(), row.position);
        EXPECT_NEAR(f.menu->lastScrubberDelta().value(), row.lastDelta, 1e-12);
        EXPECT_TRUE(f.menu->state().value().is<ActionMenuState::Scrubbing>());
        EXPECT_TRUE(f.menu->scrubberState().value().isChapter());
    }
    // Only sliding marks the scrubber as used, once.
    EXPECT_TRUE(f.donor->everUsedReadingScrubber());
    EXPECT_EQ(f.donor->changedProperties(), (std::vector<std::string> { "everUsedReadingScrubber" }));
    EXPECT_EQ(f.menu->pageAt(NAN), 1);
}

TEST(REActionMenuState, AChapterReleaseNearTheShownPageIsASmallMove)
{
    MenuFixture f;
    f.paginate(201, 101);
    f.menu->transition(ActionMenuState::open());
    f.chapterSlide(0.5, 0.005);
    f.scrubs->calls.clear();
    f.release(0.5, 0.005);
    EXPECT_TRUE(f.menu->state().value().isOpen());
    EXPECT_TRUE(f.menu->scrubberState().value().isIdle());
    EXPECT_EQ(f.menu->movementState().value(), BookMovementState {});
    EXPECT_TRUE(f.scrubs->calls.empty()) << "the book is not moved";
    EXPECT_TRUE(f.analytics->scrubs.empty());
    EXPECT_EQ(f.menu->pageNumber().value(), 101);
}

TEST(REActionMenuState, AChapterReleaseOverAnotherPageAnimatesThereAndReopens)
{
    MenuFixture f(true);
    f.paginate(201, 101);
    f.menu->transition(ActionMenuState::open());
    f.chapterSlide(0.5, 0.125);
    ASSERT_EQ(f.scrubs->calls.back(), "chapter 625") << "the book follows the finger without refresh";
    f.release(0.5, 0.125);
    EXPECT_EQ(f.scrubs->calls.back(), "chapter 625 refresh");
    ASSERT_EQ(f.analytics->scrubs.size(), 1u);
    EXPECT_EQ(f.analytics->scrubs[0].start, 101);
    EXPECT_EQ(f.analytics->scrubs[0].end, 126);
    EXPECT_EQ(f.analytics->scrubs[0].total, 201);
    auto strip = f.menu->state().value().chapterScrubbingState();
    ASSERT_TRUE(strip) << f.menu->state().value().description();
    EXPECT_EQ(strip->pageIndeces.value(), (std::vector<int64_t> { 101, 109, 126 }));

    // Warming, then the page changes, then after 0.55 + 3 × 0.05 s the menu reopens.
    ASSERT_EVENTUALLY(f.menu->pageNumber().value() == 126);
    EXPECT_FALSE(f.menu->state().value().isOpen());
    f.clock.advance(0.69);
    f.spin();
    EXPECT_FALSE(f.menu->state().value().isOpen());
    f.clock.advance(0.02);
    EXPECT_EVENTUALLY(f.menu->state().value().isOpen());
    EXPECT_EQ(f.menu->movementState().value(), BookMovementState {});
}

TEST(REActionMenuState, ALaterScrubOverridesTheStepsOfAnEarlierOne)
{
    MenuFixture f;
    f.paginate(201, 101);
    f.menu->transition(ActionMenuState::open());
    f.chapterSlide(0.5, 0.25);
    f.release(0.5, 0.25);
    ASSERT_TRUE(f.menu->state().value().is<ActionMenuState::PreparingChapterScrubAnimation>());
    // A new drag starts before the first scrub's warming reaches the main
    // queue: the old target page must not be applied, nor the menu reopened.
    f.chapterSlide(0.5, -0.1);
    f.spin(0.2);
    f.clock.advance(2);
    f.spin(0.2);
    EXPECT_EQ(f.menu->pageNumber().value(), 101);
    EXPECT_TRUE(f.menu->state().value().is<ActionMenuState::Scrubbing>());
    EXPECT_DOUBLE_EQ(f.menu->scrubberPosition().value(), 0.4);
}

TEST(REActionMenuState, AnimatedJumpsMoveTheScrubberAndEndByTheirOverlayFlag)
{
    for (bool overlay : { false, true }) {
        SCOPED_TRACE(overlay);
        MenuFixture f;
        f.paginate(101, 10);
        f.menu->transition(ActionMenuState::open());
        f.menu->animateChapterScrub(10, 60, overlay);
        EXPECT_DOUBLE_EQ(f.menu->scrubberDelta().value(), 0.49);
        EXPECT_DOUBLE_EQ(f.menu->lastScrubberDelta().value(), 0.49);
        EXPECT_EQ(f.scrubs->calls.back(), "chapterPage 60 refresh");
        EXPECT_TRUE(f.menu->state().value().is<ActionMenuState::Scrubbing>());
        f.clock.advance(0.1);
        EXPECT_EVENTUALLY(f.menu->pageNumber().value() == 60);
        f.clock.advance(1);
        EXPECT_EVENTUALLY(overlay ? f.menu->state().value().isOpen() : f.menu->state().value().isClosed());
        if (!overlay) {
            EXPECT_TRUE(f.menu->scrubberState().value().isIdle());
        }

        f.menu->animateChapterScrub(60, 10, overlay);
        EXPECT_DOUBLE_EQ(f.menu->lastScrubberDelta().value(), -0.49);
    }
}

TEST(REActionMenuState, PageScrubbingMovesPageByPageInsideItsWindow)
{
    MenuFixture f;
    f.paginate(1000, 500);
    f.menu->transition(ActionMenuState::open());
    // Entering page scrubbing builds the window around the page under the
    // finger, where the scrubber already is.
    f.chapterSlide(0.5, 0.0);
    f.slide(ScrubberState::page(500), 0.5, 0.0);
    EXPECT_TRUE(f.menu->scrubberState().value().isPaged());
    EXPECT_EQ(f.menu->scrubberMarkerController().markerPageRange, (ScrubberMarkerController::PageRange { 480, 519 }));

    f.slide(ScrubberState::page(500), 0.5, 0.1);
    EXPECT_EQ(f.menu->pageNumber().value(), 503);
    EXPECT_EQ(f.scrubs->calls.back(), "page 503");
    EXPECT_TRUE(f.menu->state().value().is<ActionMenuState::FlippingToPage>());
    EXPECT_EQ(f.menu->movementState().value(), (BookMovementState { BookMovementState::PageScrubbing { 500, 503, true } }));
    f.clock.advance(0.25);
    EXPECT_EVENTUALLY(f.menu->state().value().is<ActionMenuState::Scrubbing>());

    // Landing on the page shown ends the movement without a settling step.
    f.slide(ScrubberState::page(500), 0.5, 0.1);
    EXPECT_EQ(f.menu->movementState().value(), BookMovementState {});
}
