#include "BookActionMediator.h"
#include "CFIRange.h"
#include "ContentMessage.h"
#include "CurrentLocationController.h"
#include "CurrentLocationProvider.h"
#include "HistoryEntity.h"
#include "OsNotificationCenter.h"
#include "OsPassthroughSubject.h"
#include "OsTestSupport.h"
#include "PageTurningFixtures.h"

#include <gtest/gtest.h>

namespace {

// The controller over a fixture book, recording the notices it posts and
// each location the provider publishes, in one sequence.
struct LocationRig {
    std::shared_ptr<PageTurningPagination> pagination;
    std::shared_ptr<CurrentLocationController> controller;
    std::vector<std::string> events;
    std::vector<OsNotificationObserverRef> observers;
    OsAnyCancellable subscription;

    LocationRig(std::vector<int64_t> pages, int64_t columns, PageLocation start = PageLocation(1, 0))
        : pagination(PageTurningPagination::make(pages, columns))
    {
        controller = CurrentLocationController::create(pageTurningBook(pages.size()), Location(start), pagination,
            std::make_shared<NavigationHistoryController>());
        auto center = OsNotificationCenter::defaultCenter();
        for (auto const& name : { CurrentLocationNotifications::attemptedNavigationPastEnd(), CurrentLocationNotifications::navigateToNextPage(),
                 CurrentLocationNotifications::lastPageShowing() }) {
            observers.push_back(center->addObserverForName(name, provider(), nullptr, [this, name](OsNotification const&) {
                events.push_back(name.substr(name.rfind('.') + 1));
            }));
        }
        subscription = provider()->currentLocationPublisher().dropFirst().sink([this](Location const& location) {
            events.push_back("location " + location.pageLocation().description());
        });
    }
    ~LocationRig()
    {
        for (auto const& observer : observers)
            OsNotificationCenter::defaultCenter()->removeObserver(observer);
    }
    std::shared_ptr<CurrentLocationProvider> const& provider() const { return controller->currentLocationProvider(); }
    Location current() const { return provider()->currentLocation(); }
};

std::string cfiIn(int64_t ordinal, int paragraph)
{
    return "epubcfi(/6/" + std::to_string((ordinal + 1) * 2) + "!/4/" + std::to_string(paragraph * 2) + ")";
}

ContentMessage::CFIUpdate cfiUpdate(ContentMessage::CFIUpdate::Event event, int64_t ordinal, int paragraph)
{
    ContentMessage::CFIUpdate update;
    update.event = event;
    update.range = CFIRange { cfiIn(ordinal, paragraph), cfiIn(ordinal, paragraph + 1) };
    return update;
}

} // namespace

TEST(CurrentLocationController, PageMovesAlignToTheFirstPageOfTheirSpreadAndAnnounceTheNextPageAndTheEnd)
{
    // Two columns: [____|<1:0>] [<1:1>|<1:2>] [<1:3>|____].
    LocationRig rig({ 4 }, 2);
    rig.controller->moveToPageLocation(PageLocation(1, 2));
    EXPECT_EQ(rig.current().pageLocation(), PageLocation(1, 1));
    EXPECT_TRUE(rig.current().isRequestedPageChange());
    // The next spread is announced before the provider changes.
    EXPECT_EQ(rig.events, (std::vector<std::string> { "navigateToNextPage", "location <1:1>" }));

    rig.events.clear();
    rig.controller->move(LocationMovement::spreadForward);
    EXPECT_EQ(rig.current().pageLocation(), PageLocation(1, 3));
    EXPECT_EQ(rig.events, (std::vector<std::string> { "navigateToNextPage", "location <1:3>", "lastPageShowing" }));

    // At the end a forward move only says so, once.
    rig.events.clear();
    rig.controller->move(LocationMovement::spreadForward);
    ASSERT_TRUE(rig.controller->currentSpread());
    rig.controller->move(*rig.controller->currentSpread());
    EXPECT_EQ(rig.events, (std::vector<std::string> { "attemptedNavigationPastEnd", "attemptedNavigationPastEnd" }));
    EXPECT_EQ(rig.current().pageLocation(), PageLocation(1, 3));
}

TEST(CurrentLocationController, OneColumnCountsTheLastPageOnlyAtTheBooksLastLocationAndTheStartIsSilent)
{
    LocationRig rig({ 3 }, 1);
    rig.controller->move(LocationMovement::spreadBackward);
    rig.controller->notifyIfAttemptedNavigationPastEnd();
    EXPECT_TRUE(rig.events.empty());
    EXPECT_FALSE(rig.controller->isShowingLastPage());

    rig.controller->moveToPageLocation(PageLocation(1, 2));
    // Still a request in flight: not yet the last location in every field.
    EXPECT_FALSE(rig.controller->isShowingLastPage());
    rig.controller->requestedLocationFulfilled(1, 2, false, std::nullopt);
    EXPECT_TRUE(rig.controller->isShowingLastPage());
}

TEST(CurrentLocationController, HrefsTurnBySpreadJumpOrFallBackToTheDocument)
{
    LocationRig rig({ 8, 6 }, 2, PageLocation(1, 1));
    int64_t jumpedTo = 0;
    auto mediator = BookActionMediator::create(rig.controller, [] { return 2; }, [&](int64_t, int64_t to) { jumpedTo = to; });
    ASSERT_EQ(rig.controller->bookActionMediator(), mediator);
    rig.pagination->hrefs["ch1.xhtml#near"] = Location(PageLocation(1, 3));
    rig.pagination->hrefs["ch1.xhtml#far"] = Location(PageLocation(1, 6));
    rig.pagination->hrefs["ch1.xhtml#here"] = Location(PageLocation(1, 1));

    EXPECT_TRUE(rig.controller->moveToHref("ch1.xhtml#here").hasValue());
    EXPECT_EQ(rig.current().pageLocation(), PageLocation(1, 1));
    // Two pages ahead in two columns: a normal turn of one spread.
    EXPECT_TRUE(rig.controller->moveToHref("ch1.xhtml#near").hasValue());
    EXPECT_EQ(rig.current().pageLocation(), PageLocation(1, 3));
    // Three pages ahead: the menu's jump to the one-based book page.
    EXPECT_TRUE(rig.controller->moveToHref("ch1.xhtml#far").hasValue());
    EXPECT_EQ(jumpedTo, 7);

    struct Case {
        std::string href;
        std::optional<LocationControllingError> error;
    };
    for (auto const& row : std::vector<Case> { { "a#b#c", LocationControllingError::invalidHrefFormat },
             { "missing.xhtml#x", LocationControllingError::unknownDocumentReference } }) {
        SCOPED_TRACE(row.href);
        auto status = rig.controller->moveToHref(row.href);
        ASSERT_FALSE(status.hasValue());
        EXPECT_EQ(status.error().domain(), LocationControllingErrorDomain);
        EXPECT_EQ(status.error().code(), int64_t(*row.error));
    }

    // Unresolved but known document: its anchor is requested there.
    ASSERT_TRUE(rig.controller->moveToHref("ch2.xhtml#whale").hasValue());
    EXPECT_EQ(rig.current().documentOrdinal(), 2);
    ASSERT_TRUE(rig.current().requestedAnchor());
    EXPECT_EQ(rig.current().requestedAnchor()->location, "whale");
    EXPECT_EQ(rig.current().requestedAnchor()->surroundingContext, 100.0);
}

TEST(CurrentLocationController, AnHrefWithoutAFragmentMovesToItsDocumentsStart)
{
    LocationRig rig({ 4, 4 }, 1, PageLocation(1, 2));
    ASSERT_TRUE(rig.controller->moveToHref("ch2.xhtml").hasValue());
    EXPECT_EQ(rig.current().pageLocation(), PageLocation(2, 0));
    // Not an anchor that happens to be spelled like the file.
    EXPECT_FALSE(rig.current().requestedAnchor());
    EXPECT_TRUE(rig.current().isRequestedPageChange());
}

TEST(CurrentLocationController, CFIMovesSkipTheVisibleStartAndKeepTheOrdinalWithoutASpineIndex)
{
    LocationRig rig({ 4, 4 }, 1, PageLocation(2, 1));
    rig.controller->handleVisibleCFIUpdate(cfiUpdate(ContentMessage::CFIUpdate::Event::scroll, 2, 3), std::nullopt);
    auto before = rig.current();
    rig.controller->moveTo(cfiIn(2, 3));
    EXPECT_EQ(rig.current(), before);

    rig.controller->moveTo("not-a-cfi", 12);
    EXPECT_EQ(rig.current().pageLocation(), PageLocation(2, 0));
    ASSERT_TRUE(rig.current().requestedCFI());
    EXPECT_EQ(rig.current().requestedCFI()->location, "not-a-cfi");
    EXPECT_EQ(rig.current().requestedCFI()->surroundingContext, 12);
}

TEST(CurrentLocationController, LoadRangesWaitForTheNextRunLoopPassWhileScrollRangesCommitAtOnce)
{
    LocationRig rig({ 4, 4 }, 1, PageLocation(1, 0));
    using Event = ContentMessage::CFIUpdate::Event;

    rig.controller->handleVisibleCFIUpdate(cfiUpdate(Event::load, 1, 1), std::nullopt);
    rig.controller->handleVisibleCFIUpdate(cfiUpdate(Event::load, 1, 2), std::nullopt);
    EXPECT_TRUE(rig.provider()->currentVisibleCFIRange().isEmpty());
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return !rig.provider()->currentVisibleCFIRange().isEmpty(); }, 5));
    // Only the latter of two held-back updates lands.
    EXPECT_EQ(rig.provider()->currentVisibleCFIRange(), cfiUpdate(Event::load, 1, 2).range);
    EXPECT_FALSE(rig.controller->storedUpdate());
    EXPECT_FALSE(rig.controller->sendStoredUpdate());

    rig.controller->handleVisibleCFIUpdate(cfiUpdate(Event::load, 1, 5), std::nullopt);
    rig.controller->handleVisibleCFIUpdate(cfiUpdate(Event::scroll, 1, 7), std::nullopt);
    EXPECT_EQ(rig.provider()->currentVisibleCFIRange(), cfiUpdate(Event::scroll, 1, 7).range);
    EXPECT_FALSE(rig.controller->storedUpdate());

    // Another document's range is only remembered, and comes back when the
    // reader enters that document.
    rig.controller->handleVisibleCFIUpdate(cfiUpdate(Event::scroll, 2, 4), std::nullopt);
    EXPECT_EQ(rig.provider()->currentVisibleCFIRange(), cfiUpdate(Event::scroll, 1, 7).range);
    rig.controller->moveToPageLocation(PageLocation(1, 3));
    rig.controller->moveToPageLocation(PageLocation(2, 0));
    EXPECT_EQ(rig.provider()->currentVisibleCFIRange(), cfiUpdate(Event::scroll, 2, 4).range);
}

TEST(CurrentLocationController, FulfilmentsReplaceTheRequestAndMayKeepTheCurrentPageOffset)
{
    LocationRig rig({ 6 }, 1, PageLocation(1, 0));
    rig.controller->moveToPageLocation(PageLocation(1, 3));
    rig.controller->requestedLocationFulfilled(1, 0, true, std::nullopt);
    EXPECT_EQ(rig.current(), Location(PageLocation(1, 3)));

    rig.pagination->layoutValue->layoutMode = BEBookLayoutMode::verticalScroll;
    DocumentRelativeRect rect { DocumentEntityID(1), OsRect { 0, 10, 20, 30 } };
    rig.controller->requestedLocationFulfilled(1, 4, false, rect);
    EXPECT_EQ(rig.current().pageLocation(), PageLocation(1, 4));
    EXPECT_TRUE(rig.current().isRequestedPageChange());
    EXPECT_EQ(rig.current().requestedLocationRect(), rect);
}

TEST(CurrentLocationController, ConfigurationChangesCaptureAResumeLocationOnlyAfterStart)
{
    LocationRig rig({ 4 }, 1, PageLocation(1, 1));
    rig.controller->handleVisibleCFIUpdate(cfiUpdate(ContentMessage::CFIUpdate::Event::scroll, 1, 2), std::nullopt);
    auto changes = OsPassthroughSubject<OsVoid>::create();
    rig.controller->observeConfigurationChanges(changes->eraseToAnyPublisher());
    changes->send(OsVoid {});
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_FALSE(rig.provider()->configurationChangeResumeLocation());

    rig.controller->start();
    changes->send(OsVoid {});
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return rig.provider()->configurationChangeResumeLocation().has_value(); }, 5));
    ASSERT_TRUE(rig.current().requestedCFI());
    EXPECT_EQ(rig.current().requestedCFI()->location, cfiIn(1, 2));
}
