#include "BookContentInteractor.h"
#include "BookContentLayoutProviding.h"
#include "BookEntity.h"
#include "BookNavigationDirection.h"
#include "BookPaginationEntity.h"
#include "BookProviding.h"
#include "ChromeStateController.h"
#include "CurrentLocationController.h"
#include "CurrentLocationProvider.h"
#include "DocumentEntity.h"
#include "DocumentPaginationEntity.h"
#include "HistoryEntity.h"
#include "NonPaginatingService.h"
#include "OsClock.h"
#include "OsTestSupport.h"
#include "PagePaginationEntity.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace {

// A book of two chapters of 20 pages each, one page per screen.
struct FlowPagination : NonPaginatingService {
    std::shared_ptr<BookPaginationEntity> book;
    std::shared_ptr<BookContentLayout> layout { std::make_shared<BookContentLayout>() };
    std::map<std::string, Location> hrefs;
    std::vector<std::string> inserted;
    std::shared_ptr<BookPaginationEntity> bookPaginationEntity() const override { return book; }
    std::shared_ptr<BookContentLayoutProviding> contentLayout() const override { return layout; }
    PaginatingServiceResult<Location> location(std::string const& href) const override
    {
        auto found = hrefs.find(href);
        if (found == hrefs.end())
            return PaginatingServiceError::unknownHref(href);
        return found->second;
    }
    void insert(HistoryEntity const&, Location const& location) override { inserted.push_back(location.pageLocation().stringValue()); }
};

std::shared_ptr<DocumentPaginationEntity> flowDocument(int64_t ordinal, int64_t pages)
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

struct FlowBooks : BookProviding {
    std::shared_ptr<BookEntity> book;
    std::shared_ptr<BookEntity> bookEntity() const override { return book; }
};

struct FlowTurns : PageTurnControlling {
    void setCollaborator(std::weak_ptr<void>) override { }
    PageMovementState movementState() const override { return {}; }
    OsPublisher<PageMovementState> movementStatePublisher() const override { return {}; }
    void turn(LocationMovement const&, bool) override { }
    void turn(SpreadPaginationEntity const&, bool) override { }
    void beginDrag(OsPoint, OsPoint) override { }
    void updateDrag(OsPoint, OsPoint) override { }
    void endDrag(OsPoint, OsPoint, bool) override { }
};

struct FlowChrome : ChromeStateController { };

void settle(double seconds)
{
    OsClock::advance(std::chrono::duration_cast<OsDuration>(std::chrono::duration<double>(seconds)));
    OsTestRunMainLoopUntil([] { return false; }, 0.02);
}

struct Flow {
    std::shared_ptr<FlowPagination> pagination { std::make_shared<FlowPagination>() };
    std::shared_ptr<CurrentLocationProvider> provider { CurrentLocationProvider::create(Location(PageLocation(1, 2))) };
    std::shared_ptr<NavigationHistoryController> history { std::make_shared<NavigationHistoryController>() };
    std::shared_ptr<CurrentLocationController> controller;
    std::shared_ptr<BookContentInteractor> interactor;
    std::shared_ptr<FlowBooks> books { std::make_shared<FlowBooks>() };

    Flow()
    {
        OsClock::useVirtualClock();
        BookEntity::Properties p;
        p.assetID = "flow";
        for (int64_t ordinal : { 1, 2 }) {
            auto document = DocumentEntity::create("ch" + std::to_string(ordinal) + ".xhtml", ordinal, false, "c" + std::to_string(ordinal));
            p.linearDocuments.push_back(document);
            p.allDocuments.push_back(document);
        }
        books->book = BookEntity::create(std::move(p));
        pagination->book = BookPaginationEntity::create(true, 0, 1, { flowDocument(1, 20), flowDocument(2, 20) }, {},
            BookNavigationDirection::leftToRight, false, "config");
        // A link's location carries its anchor until the layout controller resolves it to a page.
        pagination->hrefs["ch2.xhtml#whale"] = Location::withOrdinal(2, 0, std::nullopt, "whale");
        controller = CurrentLocationController::create(provider, pagination, history);

        BookContentInteractor::Dependencies d;
        d.dataManager = std::make_shared<BookContentDataManager>(books, pagination);
        d.currentLocationProvider = provider;
        d.currentLocationController = controller;
        d.chromeStateController = std::make_shared<FlowChrome>();
        d.pageTurnController = std::make_shared<FlowTurns>();
        d.initialContentLayoutProvider = pagination->layout;
        interactor = BookContentInteractor::create(std::move(d));
        settle(3.5); // past the opening period
        settle(0.6);
    }
    ~Flow() { OsClock::useRealClock(); }
};

} // namespace

TEST(NavigationHistoryFlow, ABookLinkMovesThereAndLeavesAHistoryPointThatBackAndForwardWalk)
{
    Flow flow;
    ASSERT_TRUE(flow.history->historyList().empty());

    EXPECT_TRUE(flow.interactor->handleInternalLoadRequest(*OsURL::parse("folira://flow/ch2.xhtml#whale")));
    EXPECT_EQ(flow.provider->currentLocation().documentOrdinal(), 2);
    settle(0.6); // a navigation in flight is not measured
    EXPECT_TRUE(flow.history->historyList().empty());
    flow.controller->requestedLocationFulfilled(2, 7, false, std::nullopt);
    settle(0.6);

    // From page 2 of chapter 1 to page 7 of chapter 2: 25 screens, one jump.
    ASSERT_EQ(flow.history->historyList().size(), 1u);
    auto left = flow.history->historyList()[0];
    ASSERT_TRUE(left.page());
    EXPECT_EQ(*left.page(), PageLocation(1, 2));
    EXPECT_EQ(flow.pagination->inserted, std::vector<std::string> { PageLocation(1, 2).stringValue() });
    auto snapshot = flow.provider->historySnapshot();
    ASSERT_TRUE(snapshot.previous);
    EXPECT_EQ(snapshot.previous->uuid, left.uuid);
    EXPECT_FALSE(snapshot.next);

    // Back: the reader returns to where the link was followed, and the place
    // it came from becomes the forward point.
    flow.controller->moveToHistory(left.uuid);
    EXPECT_EQ(flow.provider->currentLocation().pageLocation(), PageLocation(1, 2));
    settle(0.6); // the move back is not itself a jump
    ASSERT_EQ(flow.history->historyList().size(), 2u);
    snapshot = flow.provider->historySnapshot();
    ASSERT_TRUE(snapshot.next);
    EXPECT_EQ(snapshot.next->location.pageLocation(), PageLocation(2, 7));
    EXPECT_FALSE(snapshot.previous);

    // Forward again.
    flow.controller->moveToHistory(snapshot.next->uuid);
    EXPECT_EQ(flow.provider->currentLocation().pageLocation(), PageLocation(2, 7));
    snapshot = flow.provider->historySnapshot();
    ASSERT_TRUE(snapshot.previous);
    EXPECT_EQ(snapshot.previous->uuid, left.uuid);
}

TEST(NavigationHistoryFlow, PageByPageReadingClearsTheForwardPartAndMakesNoEntries)
{
    Flow flow;
    for (int64_t page = 3; page < 10; ++page) {
        flow.provider->update(Location(PageLocation(1, page)));
        settle(0.6);
    }
    EXPECT_TRUE(flow.history->historyList().empty());
    EXPECT_EQ(flow.controller->historyObserver()->fallbackCounter(), 7);
}
