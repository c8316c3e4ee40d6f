#include "ContentPresenterTestSupport.h"

#include "BookNavigationDirection.h"
#include "BookPaginationEntity.h"
#include "DocumentPaginationEntity.h"
#include "HistoryEntity.h"
#include "LocationHistoryObserver.h"
#include "OsClock.h"
#include "OsTestSupport.h"
#include "PagePaginationEntity.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

std::shared_ptr<DocumentPaginationEntity> historyDocument(int64_t ordinal, int64_t pages)
{
    DocumentPaginationEntity::Properties p;
    p.ordinal = ordinal;
    p.pageSize = { 1000, 800 };
    p.pageWidthIncludingGutter = 1000;
    p.paginationComplete = true;
    p.pageCount = pages;
    p.contentSize = { 1000.0 * double(pages), 800 };
    p.configurationKey = "config";
    for (int64_t i = 0; i < pages; ++i)
        p.pages.push_back(PagePaginationEntity::create(i, { DocumentEntityID(ordinal), OsRect { 1000.0 * double(i), 0, 1000, 800 } }));
    return DocumentPaginationEntity::create(std::move(p));
}

void historySettle(double seconds)
{
    OsClock::advance(std::chrono::duration_cast<OsDuration>(std::chrono::duration<double>(seconds)));
    OsTestRunMainLoopUntil([] { return false; }, 0.02);
}

struct ObserverHarness {
    std::shared_ptr<TPLocations> locations { std::make_shared<TPLocations>() };
    std::shared_ptr<TPPagination> pagination { std::make_shared<TPPagination>() };
    std::shared_ptr<BookContentLayout> layout { tpLayout(1000, 20) };
    std::shared_ptr<LocationHistoryObserver> observer;
    std::vector<std::optional<LocationHistoryEntry>> events;
    OsAnyCancellable token;

    explicit ObserverHarness(int64_t columns = 1, bool paginateSecondDocument = true)
    {
        OsClock::useVirtualClock();
        layout->columns = columns;
        pagination->layout = layout;
        BookPaginationEntity::Documents documents { historyDocument(1, 30) };
        if (paginateSecondDocument)
            documents.push_back(historyDocument(2, 30));
        pagination->book = BookPaginationEntity::create(true, 0, columns, documents, {}, BookNavigationDirection::leftToRight, false, "config");
        locations->location->send(Location(PageLocation(1, 10)));
        observer = LocationHistoryObserver::create(LocationHistoryConfiguration::defaultConfiguration(), locations, pagination);
        token = observer->observedEvents().sink([this](auto const& event) { events.push_back(event); });
    }
    void openingDone()
    {
        historySettle(3.2);
        historySettle(0.6);
    }
    void go(Location location)
    {
        locations->location->send(std::move(location));
        historySettle(0.6);
    }
    ~ObserverHarness() { OsClock::useRealClock(); }
};

} // namespace

TEST(NavigationHistory, CursorWalksBackAndForwardAndANewPointDropsTheForwardPart)
{
    NavigationHistoryController history;
    EXPECT_TRUE(history.endOfList());
    EXPECT_FALSE(history.previous());
    EXPECT_FALSE(history.next());

    auto a = HistoryEntity::withPage(3, 1);
    auto b = HistoryEntity::withCFI("epubcfi(/6/4!/4/2)");
    history.add(a);
    history.add(b);
    EXPECT_EQ(history.cursor(), 2);
    EXPECT_EQ(history.previous(), b);
    EXPECT_FALSE(history.next());

    EXPECT_EQ(history.moveTo(a.uuid), a);
    EXPECT_EQ(history.cursor(), 0);
    EXPECT_FALSE(history.endOfList());
    EXPECT_FALSE(history.previous());
    EXPECT_EQ(history.next(), b);

    OsLogStore::clear();
    EXPECT_FALSE(history.moveTo(OsUUID::random()));
    EXPECT_EQ(history.cursor(), 0);
    EXPECT_FALSE(OsLogStore::find("Attempted to move to an uuid that does not exist").empty());

    auto c = HistoryEntity::withPage(9, 2);
    history.add(c);
    EXPECT_FALSE(OsLogStore::find("Trim last 2 history entities").empty());
    EXPECT_EQ(history.historyList(), std::vector<HistoryEntity> { c });
    EXPECT_EQ(history.cursor(), 1);

    // Two points made from one CFI are two points.
    auto d = HistoryEntity::withCFI("epubcfi(/6/4!/4/2)");
    EXPECT_NE(d, b);
    EXPECT_FALSE(history.hasHistory(b.uuid));
}

TEST(NavigationHistory, ClearingTheForwardPartKeepsWhatLiesBeforeTheCursor)
{
    NavigationHistoryController history;
    auto a = HistoryEntity::withPage(1, 1), b = HistoryEntity::withPage(2, 1), c = HistoryEntity::withPage(3, 1);
    for (auto const& entity : { a, b, c })
        history.add(entity);
    history.clearForwardHistory(); // at the live end: nothing
    EXPECT_EQ(history.historyList().size(), 3u);
    history.moveTo(b.uuid);
    history.clearForwardHistory();
    EXPECT_EQ(history.historyList(), std::vector<HistoryEntity> { a });
    EXPECT_EQ(history.cursor(), 1);
    EXPECT_TRUE(history.endOfList());
}

TEST(LocationHistoryObserver, FarSettledMovesMakeEntriesAndNearOnesEmptyEvents)
{
    ObserverHarness h;
    h.openingDone();
    ASSERT_TRUE(h.events.empty());
    h.go(Location(PageLocation(1, 16)));
    ASSERT_EQ(h.events.size(), 1u);
    ASSERT_TRUE(h.events[0]);
    ASSERT_TRUE(h.events[0]->historyEntity.page());
    EXPECT_EQ(*h.events[0]->historyEntity.page(), PageLocation(1, 10));

    h.go(Location(PageLocation(1, 20)));  // 4 screens
    h.go(Location(PageLocation(1, 25)));  // exactly 5
    ASSERT_EQ(h.events.size(), 3u);
    EXPECT_FALSE(h.events[1]);
    EXPECT_TRUE(h.events[2]);

    // A start snapshot with a visible range marks its CFI. (A settled range
    // change on the start page itself changes nothing.)
    h.locations->range->send(CFIRange { "epubcfi(/6/2!/4/40)", "epubcfi(/6/2!/4/44)" });
    historySettle(0.6);
    EXPECT_EQ(h.events.size(), 3u);
    h.go(Location(PageLocation(1, 24))); // taken as the new start, with the range
    h.go(Location(PageLocation(1, 5)));
    ASSERT_TRUE(h.events.back());
    ASSERT_TRUE(h.events.back()->historyEntity.cfi());
    EXPECT_EQ(*h.events.back()->historyEntity.cfi(), "epubcfi(/6/2!/4/40)");
}

TEST(LocationHistoryObserver, TwoColumnScreensHalveTheDistance)
{
    ObserverHarness h(2);
    h.openingDone();
    h.go(Location(PageLocation(1, 16))); // 6 pages: 3 screens
    ASSERT_EQ(h.events.size(), 1u);
    EXPECT_FALSE(h.events[0]);
}

TEST(LocationHistoryObserver, OpeningPeriodAndIgnoredChangesOnlyMoveTheStart)
{
    ObserverHarness h;
    h.go(Location(PageLocation(1, 28)));
    EXPECT_TRUE(h.events.empty());
    EXPECT_EQ(h.observer->startLocation().page.pageLocation(), PageLocation(1, 28));
    h.openingDone();

    h.observer->ignoreNextLocationChange();
    h.go(Location(PageLocation(1, 2)));
    EXPECT_TRUE(h.events.empty());
    EXPECT_FALSE(h.observer->ignoringNextLocationChange());
    h.go(Location(PageLocation(1, 9))); // measured from page 2
    ASSERT_EQ(h.events.size(), 1u);
    EXPECT_EQ(*h.events[0]->historyEntity.page(), PageLocation(1, 2));
}

TEST(LocationHistoryObserver, NavigationsInPagedLayoutAreMeasuredFromWhereTheReaderWas)
{
    ObserverHarness h;
    h.openingDone();
    h.go(Location::withOrdinal(1, 29, std::nullopt, std::nullopt, std::string("epubcfi(/6/2!/4/90)")));
    EXPECT_TRUE(h.events.empty());
    h.locations->setHasResume(true);
    h.go(Location(PageLocation(1, 29)));
    EXPECT_TRUE(h.events.empty());
    h.locations->setHasResume(false);
    h.go(Location(PageLocation(1, 28)));
    ASSERT_EQ(h.events.size(), 1u);
    EXPECT_EQ(*h.events[0]->historyEntity.page(), PageLocation(1, 10));
}

TEST(LocationHistoryObserver, UnpaginatedDocumentsFallBackToCountingSettledPositions)
{
    ObserverHarness h(1, false);
    h.openingDone();
    for (int64_t page = 0; page < 4; ++page)
        h.go(Location(PageLocation(page % 2 ? 1 : 2, page)));
    ASSERT_EQ(h.events.size(), 4u);
    for (auto const& event : h.events)
        EXPECT_FALSE(event);
    h.go(Location(PageLocation(2, 9))); // the fifth new position since the last entry
    ASSERT_EQ(h.events.size(), 5u);
    EXPECT_TRUE(h.events.back());
    EXPECT_EQ(h.observer->fallbackCounter(), 0);
}

TEST(LocationHistoryObserver, RapidChangesSettleOnce)
{
    ObserverHarness h;
    h.openingDone();
    for (int64_t page = 11; page < 20; ++page) {
        h.locations->location->send(Location(PageLocation(1, page)));
        historySettle(0.1);
    }
    historySettle(0.6);
    ASSERT_EQ(h.events.size(), 1u);
    EXPECT_TRUE(h.events[0]);
}
