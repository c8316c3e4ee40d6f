#include "../../ActionMenu/tests/ActionMenuTestSupport.h"
#include "AudiobookNowPlayingViewModel.h"
#include "AudiobookTimeRemaining.h"
#include "BookNavigationHeaderView.h"
#include "OsAccessibility.h"
#include "OsConstants.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"
#include "REActionMenuState.h"
#include "REScrubberView.h"
#include "ReaderStateUpdates.h"
#include "BookThemeEntity.h"
#include "ChromeStyle.h"
#include "OsLog.h"
#include "OsViewController.h"
#include "PageNumberProviding.h"
#include "ReadingAnalyticsTrackerProviding.h"
#include "ScrubberStatePublisher.h"
#include "TOCLegacyView.h"

#include <gtest/gtest.h>

namespace NavigationTestsDetail {

// Page names are the page numbers, except a roman front matter of 3 pages.
class NamedPages : public PageNumberProviding {
public:
    std::shared_ptr<Paginating> paginationProvider() const override { return nullptr; }
    std::shared_ptr<BookContentLayoutProviding> currentConfiguration() const override { return nullptr; }
    void setCurrentConfiguration(std::shared_ptr<BookContentLayoutProviding>) override { }
    bool useMultipleLabelsInTwoColumnLayout() const override { return false; }
    std::shared_ptr<OsCurrentValueSubject<bool>> usePhysicalPages() const override { return nullptr; }
    int64_t pageNumber(Location const&) const override { return 1; }
    int64_t pageNumber(PageLocation const&) const override { return 1; }
    int64_t pageNumber(DocumentEntityType const&) const override { return 1; }
    int64_t pageNumber(DocumentPaginationEntity const&) const override { return 1; }
    int64_t maxPageNumber() const override { return 201; }
    std::string lastPageNumber() const override { return "201"; }
    int64_t rawPageNumber(Location const&) const override { return 1; }
    std::string pageName(int64_t page) const override { return std::to_string(page); }
    std::string pageNameForPageOffset(int64_t offset) const override { return std::to_string(offset + 1); }
    std::string pageName(Location const&) const override { return "1"; }
    std::optional<int64_t> pageOffset(int64_t page) const override { return page - 1; }
    int64_t displayPageNumber(int64_t offset) const override { return offset + 1; }
};

struct Menu {
    std::shared_ptr<FakeActionMenuDataSource> dataSource = std::make_shared<FakeActionMenuDataSource>();
    std::shared_ptr<RecordingActionHandler> handler = std::make_shared<RecordingActionHandler>();
    std::shared_ptr<RecordingScrubHandler> scrubs = std::make_shared<RecordingScrubHandler>();
    std::shared_ptr<REActionMenuState> state;
    std::shared_ptr<ChromeStyle> style = ChromeStyle::create();
    Menu()
    {
        state = REActionMenuState::create(handler, dataSource, std::make_shared<NamedPages>(), std::make_shared<RecordingMessenger>(),
            ScrubberStatePublisher::create(nullptr), nullptr, std::make_shared<FixedBook>("Scrub"));
        state->scrubHandler = scrubs;
    }
};

BookThemeEntity theme(std::string identifier, std::optional<std::string> parent = std::nullopt)
{
    BookThemeEntity entity;
    entity.identifier = std::move(identifier);
    entity.parentIdentifier = std::move(parent);
    return entity;
}

} // namespace NavigationTestsDetail

using namespace NavigationTestsDetail;

TEST(ReaderStateUpdates, ThemeAndLayoutRulesTouchOnlyTheirFields)
{
    BookReaderDataManagerState start { true, false, std::nullopt };
    struct Row {
        ThemeAppearance appearance;
        bool dark;
    } rows[] = { { ThemeAppearance::light, false }, { ThemeAppearance::dark, true }, { ThemeAppearance::matchDevice, false },
        { ThemeAppearance::matchSurroundings, false } };
    for (auto const& row : rows) {
        SCOPED_TRACE(ThemeAppearanceName(row.appearance));
        auto state = readerStateApplyingTheme(start, theme("night-2", "night"), row.appearance);
        EXPECT_EQ(state.isDarkAppearanceEnabled, row.dark);
        EXPECT_EQ(state.canonicalThemeID, "night") << "a derived theme reports its parent";
        EXPECT_TRUE(state.isContinuousScrollEnabled) << "a theme leaves the scroll flag";
    }
    EXPECT_EQ(readerStateApplyingTheme(start, theme("paper"), ThemeAppearance::dark).canonicalThemeID, "paper");

    BookReaderDataManagerState themed { false, true, std::string("paper") };
    for (auto [mode, scroll] : { std::pair { BEBookLayoutMode::reserved, false }, { BEBookLayoutMode::paged, false },
             { BEBookLayoutMode::verticalScroll, true }, { BEBookLayoutMode::horizontalScroll, true } }) {
        auto state = readerStateApplyingLayoutMode(themed, mode);
        EXPECT_EQ(state.isContinuousScrollEnabled, scroll);
        EXPECT_TRUE(state.isDarkAppearanceEnabled);
        EXPECT_EQ(state.canonicalThemeID, "paper");
    }
}

TEST(REScrubberView, DerivedValuesFollowTheMenuState)
{
    Menu menu;
    auto loading = REScrubberView::derive(*menu.state, *menu.style, false, 300);
    EXPECT_EQ(loading.sliderState, SliderState::disabled) << "not paginated yet";
    EXPECT_EQ(REScrubberView::accessibilityValueText(*menu.state), "Loading");

    menu.state->setPageCount(201);
    menu.state->setPageNumber(101);
    auto idle = REScrubberView::derive(*menu.state, *menu.style, false, 300);
    EXPECT_EQ(idle.sliderState, SliderState::idle);
    EXPECT_DOUBLE_EQ(idle.sliderPosition, 0.5);
    EXPECT_FALSE(idle.showsScrubbingOverlay);
    EXPECT_DOUBLE_EQ(idle.splitWidth, 150);
    EXPECT_EQ(idle.leadingColor, OsColor::blackColor());
    EXPECT_EQ(idle.trailingColor, OsColor::whiteColor());
    EXPECT_EQ(REScrubberView::accessibilityValueText(*menu.state), "50 percent, Page 101 of 201");
    EXPECT_EQ(REScrubberView::accessibilityLabelText(false), "Position, Table of Contents");
    EXPECT_EQ(REScrubberView::accessibilityLabelText(true), "Position");
    EXPECT_EQ(REScrubberView::accessibilityHintText(true), "Double tap and hold, then drag vertically to scrub");

    // A right-to-left book on a left-to-right system mirrors the split and the tick.
    menu.dataSource->rightToLeft = true;
    menu.state->setPageNumber(51);
    auto mirrored = REScrubberView::derive(*menu.state, *menu.style, false, 300);
    EXPECT_DOUBLE_EQ(mirrored.splitWidth, 0.75 * 300);
    EXPECT_EQ(mirrored.leadingColor, OsColor::whiteColor());
    EXPECT_DOUBLE_EQ(mirrored.tickOffset, 0.75 * 300 - 150);

    // Page scrubbing: the slider sits at the current marker page in the window.
    ScrubberMarkerController marker;
    marker.markerPageRange = { 40, 40 };
    marker.markerCurrentPage = 40;
    EXPECT_DOUBLE_EQ(REScrubberView::sliderPosition(true, marker, 0.7), 0);
    marker.markerPageRange = { 21, 60 };
    marker.markerCurrentPage = 31;
    EXPECT_DOUBLE_EQ(REScrubberView::sliderPosition(true, marker, 0.7), 0.25);
    EXPECT_DOUBLE_EQ(REScrubberView::sliderPosition(false, marker, 0.7), 0.7);
    EXPECT_DOUBLE_EQ(REScrubberView::sliderPosition(false, marker, NAN), 0);
}

TEST(REScrubberView, ScaleBubbleAndAdjustableSteps)
{
    using Press = RESliderView::PressState;
    EXPECT_DOUBLE_EQ(REScrubberView::scale(Press::none, false), 0.99);
    EXPECT_DOUBLE_EQ(REScrubberView::scale(Press::started, false), 0.96);
    EXPECT_DOUBLE_EQ(REScrubberView::scale(Press::ended, false), 1.03);
    EXPECT_DOUBLE_EQ(REScrubberView::scale(Press::started, true), 1.0);
    EXPECT_DOUBLE_EQ(REScrubberView::scale(Press::ended, true), 1.0);
    EXPECT_DOUBLE_EQ(REScrubberView::scale(Press::none, true), 0.99);

    EXPECT_DOUBLE_EQ(REScrubberView::verticalBubbleOffset(0, 300, 60), -150);
    EXPECT_DOUBLE_EQ(REScrubberView::verticalBubbleOffset(1, 300, 60), 120);
    EXPECT_DOUBLE_EQ(REScrubberView::verticalBubbleOffset(NAN, 300, 60), -150);

    Menu menu;
    REScrubberView::adjust(*menu.state, true);
    EXPECT_TRUE(menu.scrubs->calls.empty() || menu.scrubs->calls.back() == "page 2");
    menu.scrubs->calls.clear();
    menu.state->setPageCount(201);
    menu.state->setPageNumber(10);
    REScrubberView::adjust(*menu.state, true);
    REScrubberView::adjust(*menu.state, false);
    menu.dataSource->spread = true;
    REScrubberView::adjust(*menu.state, true);
    REScrubberView::adjust(*menu.state, false);
    EXPECT_EQ(menu.scrubs->calls, (std::vector<std::string> { "page 11", "page 9", "page 12", "page 8" }));

    menu.scrubs.reset();
    REScrubberView::adjust(*menu.state, true) /* the handler is gone: nothing */;
}

TEST(REScrubberView, TapsOpenTheContentsOnlyOnAHorizontalScrubber)
{
    Menu menu;
    menu.state->setPageCount(201);
    menu.state->transition(ActionMenuState::open());
    REScrubberView::showTableOfContents(*menu.state, true);
    EXPECT_TRUE(menu.handler->calls.empty());
    REScrubberView::showTableOfContents(*menu.state, false);
    EXPECT_EQ(menu.handler->calls, std::vector<std::string> { "contents" });
}

TEST(REScrubberView, ABurstOfScrubChangesIsAnnouncedOnce)
{
    OsVirtualClockScope clock;
    Menu menu;
    menu.state->setPageCount(201);
    menu.state->setPageNumber(1);
    menu.state->transition(ActionMenuState::open());
    OsAccessibilityClearPostedNotifications();
    OsDeclBinding<ScrubberPageViewState> pages(
        [] { return ScrubberPageViewState::pagesClosed(); }, [](ScrubberPageViewState) { });
    for (double position : { 0.2, 0.3, 0.4 }) {
        REScrubberView::handleSliderChange(*menu.state, { SliderState::sliding, position, 0, position }, pages);
        REScrubberView::announceScrubPosition(*menu.state, *menu.style, false, 300);
        clock.advance(0.1);
        OsTestRunMainLoopUntil([] { return false; }, 0.01);
    }
    ASSERT_TRUE(menu.state->scrubberState().value().isChapter());
    auto announcements = [] {
        int count = 0;
        for (auto const& posting : OsAccessibilityPostedNotifications())
            count += posting.notification == OsAccessibilityNotification::Announcement;
        return count;
    };
    EXPECT_EQ(announcements(), 0);
    clock.advance(0.5);
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return announcements() == 1; }, 2));
    clock.advance(1);
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_EQ(announcements(), 1);
    auto posted = OsAccessibilityPostedNotifications().back().announcement;
    EXPECT_NE(posted.find("Page "), std::string::npos) << posted;
}

TEST(BookNavigationHeaderView, CoverSizesAndTheStoredPageNumberChoice)
{
    EXPECT_EQ(BookNavigationHeaderView::coverSize({ 0, 0 }), (OsSize { 80, 80 }));
    EXPECT_EQ(BookNavigationHeaderView::coverSize({ 900, 600 }), (OsSize { 120, 80 }));
    auto narrow = BookNavigationHeaderView::coverSize({ 600, 900 });
    EXPECT_NEAR(narrow.width, 53.33, 0.01);
    EXPECT_FALSE(BookNavigationHeaderView::showPhysicalPageNumbers());
    BookNavigationHeaderView::setShowPhysicalPageNumbers(true);
    EXPECT_TRUE(OsUserDefaults::standardUserDefaults()->boolForKey("RDPageBookViewControllerShowPhysicalPages"));
}

TEST(TOCLegacyView, PageNamesAndHrefs)
{
    struct Names {
        char const* name;
        int64_t number;
    } names[] = { { "12", 12 }, { "+7", 7 }, { "-3", -3 }, { "xii", 0 }, { "", 0 }, { "12a", 0 }, { "3-4", 0 }, { "+", 0 } };
    for (auto const& row : names) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TOCLegacyView::pageNumberFromPageName(row.name), row.number);
    }
    struct Hrefs {
        char const* href;
        std::optional<std::string> accepted;
    } hrefs[] = {
        { "OEBPS/chapter2.xhtml#part", "OEBPS/chapter2.xhtml#part" },
        { "OEBPS/Text/../chapter2.xhtml", "OEBPS/chapter2.xhtml" },
        { "./chapter1.xhtml", "chapter1.xhtml" },
        { "../../etc/passwd", std::nullopt },
        { "/etc/passwd", std::nullopt },
        { "file:///etc/passwd", std::nullopt },
        { "javascript:alert(1)", std::nullopt },
        { "https://example.com/x.html", std::nullopt },
        { "chapter:1.xhtml/", std::nullopt },
        { "a/b:c.xhtml", "a/b:c.xhtml" },
    };
    for (auto const& row : hrefs) {
        SCOPED_TRACE(row.href);
        EXPECT_EQ(TOCLegacyView::packageRelativeHref(row.href), row.accepted);
    }
}

namespace NavigationTestsDetail {
class HostOfSessions : public OsViewController, public YTSessionHostProviding {
public:
    static std::shared_ptr<HostOfSessions> create() { return std::shared_ptr<HostOfSessions>(new HostOfSessions); }
    std::shared_ptr<YTSessionHosting> host;
    std::shared_ptr<YTSessionHosting> analyticsSessionHost() const override { return host; }
};
}

TEST(ReadingAnalyticsTrackerProviding, SessionHostsComeFromTheNearestProvidingAncestor)
{
    OsLogStore::clear();
    auto lonely = OsViewController::create();
    ViewControllerReadingAnalyticsTracker lonelyTracker(lonely);
    EXPECT_EQ(lonelyTracker.sessionHost(), nullptr);
    EXPECT_EQ(lonelyTracker.sessionHost(), nullptr);
    EXPECT_EQ(OsLogStore::find("Failed to get nearest ancestor conforming to `YTSessionHostProviding`", "ReadingAnalytics").size(), 2u);

    auto root = HostOfSessions::create();
    auto middle = OsViewController::create();
    auto reader = OsViewController::create();
    root->addChildViewController(middle);
    middle->addChildViewController(reader);
    ViewControllerReadingAnalyticsTracker tracker(reader);
    OsLogStore::clear();
    EXPECT_EQ(tracker.sessionHost(), nullptr) << "a provider without a host of its own gives none";
    EXPECT_TRUE(OsLogStore::find("Failed to get nearest ancestor", "ReadingAnalytics").empty()) << "and logs nothing";
    struct Session : YTSessionHosting { };
    root->host = std::make_shared<Session>();
    EXPECT_EQ(tracker.sessionHost(), root->host);

    std::vector<HXAnalyticsViewLifeCycleState> states;
    auto publisher = tracker.lifeCyclePublisher();
    ASSERT_TRUE(publisher);
    auto subscription = publisher->sink([&](HXAnalyticsViewLifeCycleState state) { states.push_back(state); });
    ASSERT_FALSE(states.empty()) << "the current state comes at once";
    EXPECT_EQ(states.front(), hx_currentLifeCycleState(*reader));

    EXPECT_EQ(AnalyticsEventLifeCycle::lifeCycleEvent(HXAnalyticsViewLifeCycleState::Appeared).description(), "LifeCycleEvent didAppear");
    EXPECT_EQ(AnalyticsEventLifeCycle::lifeCycleEvent(HXAnalyticsViewLifeCycleState(9)).description(), "LifeCycleEvent unknown case");
    EXPECT_EQ(AnalyticsEventReadingEvent::annotationAdded(YTViewTypeEnum::contextMenu).description(), "Annotation added of type contextMenu");
    EXPECT_EQ(AnalyticsEventReadingEvent::wantListAddEvent().description(), "Want list add event");
}

TEST(AudiobookTimeRemaining, TimeLeftAtTheCurrentSpeed)
{
    auto model = AudiobookNowPlayingViewModel::create();
    model->chapters = std::vector<AudiobookNowPlayingViewModel::Chapter> { { "One", 1000 }, { "Two", 2000 }, { "Three", 1725 } };
    model->currentChapterIndex = 0;
    model->playedInterval = 1000.0;
    auto full = audiobookTimeRemainingText(*model, false);
    EXPECT_EQ(full, "1 hour, 2 minutes left");
    auto brief = audiobookTimeRemainingText(*model, true);
    EXPECT_NE(brief, full);
    EXPECT_TRUE(brief.ends_with(" left")) << brief;

    model->playbackRate = AudiobookNowPlaying::PlaybackRate { 2, "2×", "double speed" };
    EXPECT_EQ(audiobookTimeRemainingText(*model, false), "31 minutes left") << "twice as fast, half the time";
    model->playbackRate = AudiobookNowPlaying::PlaybackRate { 0, "", "" };
    EXPECT_EQ(audiobookTimeRemainingText(*model, false), "1 hour, 2 minutes left") << "a rate of 0 leaves the time undivided";

    model->currentChapterIndex = 2;
    model->playedInterval = 1680.0;
    EXPECT_EQ(audiobookTimeRemainingText(*model, false), "45 seconds left");
    model->playedInterval = 1735.0;
    EXPECT_EQ(audiobookTimeRemainingText(*model, false), "You\\U2019ve finished this audiobook");
    // Exactly one second past the end is finished too, not a blank label.
    model->playedInterval = 1726.0;
    EXPECT_EQ(audiobookTimeRemainingText(*model, false), "You\\U2019ve finished this audiobook");
    model->currentChapterIndex = 3;
    EXPECT_EQ(audiobookTimeRemainingText(*model, false), "");
    model->currentChapterIndex = -1;
    EXPECT_EQ(audiobookTimeRemainingText(*model, false), "");
}
