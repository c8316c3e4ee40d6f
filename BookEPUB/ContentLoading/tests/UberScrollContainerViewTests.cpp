#include "UberScrollContainerView.h"

#include "BookPaginationEntity.h"
#include "DocumentPaginationEntity.h"
#include "../../Layout/tests/LayoutControllerTestSupport.h"
#include "OsLog.h"
#include "OsTestSupport.h"
#include "PagePaginationEntity.h"

#include <gtest/gtest.h>

using namespace LayoutControllerTestSupport;

namespace {

using Orientation = ContentScrollSupportScrollOrientation;

// A document laid out in pages of the given extent along the scroll axis.
std::shared_ptr<DocumentPaginationEntity> usDocument(int64_t ordinal, Orientation orientation, double length, int64_t pageCount,
    double pageExtent, bool complete = true, std::optional<size_t> pagesListed = std::nullopt)
{
    DocumentPaginationEntity::Properties p;
    p.ordinal = ordinal;
    p.paginationComplete = complete;
    p.pageCount = pageCount;
    bool vertical = orientation == Orientation::vertical;
    p.contentSize = vertical ? OsSize { 320, length } : OsSize { length, 480 };
    p.configurationKey = "scroll";
    for (size_t i = 0; i < pagesListed.value_or(size_t(std::max<int64_t>(pageCount, 0))); ++i) {
        OsRect rect = vertical ? OsRect { 0, pageExtent * double(i), 320, pageExtent } : OsRect { pageExtent * double(i), 0, pageExtent, 480 };
        p.pages.push_back(PagePaginationEntity::create(int64_t(i), { DocumentEntityID(ordinal), rect }));
    }
    return DocumentPaginationEntity::create(std::move(p));
}

class USService : public NonPaginatingService {
public:
    std::shared_ptr<OsCurrentValueSubject<std::shared_ptr<BookPaginationEntity>>> book {
        OsCurrentValueSubject<std::shared_ptr<BookPaginationEntity>>::create(nullptr)
    };
    std::shared_ptr<OsCurrentValueSubject<bool>> complete { OsCurrentValueSubject<bool>::create(false) };
    std::shared_ptr<BookPaginationEntity> bookPaginationEntity() const override { return book->value(); }
    OsPublisher<std::shared_ptr<BookPaginationEntity>> bookPaginationEntityPublisher() override { return book->eraseToAnyPublisher(); }
    OsPublisher<bool> paginationComplete() const override { return complete->eraseToAnyPublisher(); }
    void setDocuments(BookPaginationEntity::Documents documents)
    {
        book->send(BookPaginationEntity::create(true, 0, 1, std::move(documents), {}, BookNavigationDirection::leftToRight, false, "scroll"));
    }
};

struct USDelegate : UberScrollContainerViewDelegate {
    int willBegin { 0 };
    int didScroll { 0 };
    std::vector<std::pair<std::map<int64_t, OsPoint>, OsPoint>> offsetMapUpdates;
    void uberScrollContainerWillBeginDragging(UberScrollContainerView&) override { ++willBegin; }
    void uberScrollContainerDidScroll(UberScrollContainerView&) override { ++didScroll; }
    void uberScrollContainerDidUpdateOffsetMap(UberScrollContainerView&, std::map<int64_t, OsPoint> const& old, OsPoint offset) override
    {
        offsetMapUpdates.emplace_back(old, offset);
    }
};

// A container over three documents of 100, 200 and 300 along the axis, the
// reader in document 1.
struct USHarness {
    std::shared_ptr<USService> service = std::make_shared<USService>();
    std::shared_ptr<FakeLocations> locations = std::make_shared<FakeLocations>(Location(PageLocation(1, 0)));
    std::shared_ptr<USDelegate> delegate = std::make_shared<USDelegate>();
    std::shared_ptr<UberScrollContainerView> container;

    explicit USHarness(Orientation orientation, BookPaginationEntity::Documents documents = {})
    {
        if (documents.empty())
            documents = { usDocument(1, orientation, 100, 1, 100), usDocument(2, orientation, 200, 2, 100), usDocument(3, orientation, 300, 3, 100) };
        service->setDocuments(std::move(documents));
        container = UberScrollContainerView::create(orientation, { 0, 0, 320, 480 });
        container->setLocationProvider(locations);
        container->setScrollDelegateOfContainer(delegate);
        container->setPaginatingService(service);
    }
};

using Starts = std::map<int64_t, OsPoint>;

// Records the inner offsets the container sets.
struct USRecordingView : FakeContentView {
    std::vector<std::pair<OsPoint, bool>> offsets;
    void setContentOffset(OsPoint offset, bool bypassingJS) override { offsets.emplace_back(offset, bypassingJS); }
};

} // namespace

TEST(UberScrollContainerView, LaysDocumentsEndToEndAlongItsAxis)
{
    struct Row {
        Orientation orientation;
        Starts starts;
        OsSize contentSize;
    };
    Row const rows[] = {
        { Orientation::vertical, { { 1, { 0, 0 } }, { 2, { 0, 100 } }, { 3, { 0, 300 } } }, { 0, 600 } },
        { Orientation::horizontal, { { 1, { 500, 0 } }, { 2, { 300, 0 } }, { 3, { 0, 0 } } }, { 600, 0 } },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(debugDescription(row.orientation));
        USHarness h(row.orientation);
        EXPECT_EQ(h.container->state().startOffsetMap, row.starts) << h.container->state().description();
        EXPECT_EQ(h.container->contentSize(), row.contentSize);
        EXPECT_FALSE(h.container->pendingState());
        ASSERT_EQ(h.delegate->offsetMapUpdates.size(), 1u);
        EXPECT_TRUE(h.delegate->offsetMapUpdates[0].first.empty()) << "the empty state was in force before";
        EXPECT_EQ(h.container->state().offsetSorted.front().first, 1) << "sorted by ordinal whatever the axis";
    }
    auto made = UberScrollContainerView::create(Orientation::vertical, {});
    EXPECT_FALSE(made->showsVerticalScrollIndicator());
    made->setOrientation(Orientation::horizontal);
    EXPECT_TRUE(made->alwaysBounceHorizontal());
    EXPECT_FALSE(made->alwaysBounceVertical());
}

TEST(UberScrollContainerView, HoldsNewSizesBackUntilTheReaderIsInTheirDocumentAndScrollingStops)
{
    OsVirtualClockScope clock;
    USHarness h(Orientation::vertical, { usDocument(1, Orientation::vertical, 100, 1, 100), usDocument(2, Orientation::vertical, 200, 2, 100),
                                           usDocument(3, Orientation::vertical, 300, 3, 100, false) });
    EXPECT_EQ(h.container->state().contentSizeMap.count(3), 0u) << "an unpaginated document takes no room";
    EXPECT_EQ(h.container->contentSize().height, 300);

    // While a scroll animates, sizes wait; two sizes for one document: the later wins.
    h.container->setContentOffset({ 0, 50 }, true, true);
    EXPECT_EQ(h.delegate->willBegin, 1);
    ASSERT_TRUE(h.container->isScrolling());
    auto grown = usDocument(2, Orientation::vertical, 250, 3, 100);
    h.container->addDocumentInformation(*usDocument(2, Orientation::vertical, 220, 3, 100));
    h.container->addDocumentInformation(*grown);
    EXPECT_TRUE(h.container->hasUpdateStateTimer());
    EXPECT_EQ(h.container->state().contentSizeMap.at(2).height, 200);
    clock.advance(0.5);
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_FALSE(h.container->isScrolling());
    EXPECT_FALSE(h.container->hasUpdateStateTimer());
    EXPECT_EQ(h.container->state().contentSizeMap.at(2).height, 250);
    EXPECT_EQ(h.container->state().startOffsetMap.at(2).y, 100);
    EXPECT_EQ(h.container->contentSize().height, 350);
    ASSERT_EQ(h.delegate->offsetMapUpdates.size(), 2u);
    EXPECT_EQ(h.delegate->offsetMapUpdates[1].first.at(2).y, 100);

    // The same state again: nothing to apply.
    OsLogStore::clear();
    h.container->addDocumentInformation(*grown);
    EXPECT_FALSE(OsLogStore::find("No need to update.").empty());
    EXPECT_FALSE(h.container->pendingState());

    // The reader's document is not measured: the state changes, the size and
    // the delegate wait.
    h.locations->setLocation(Location(PageLocation(3, 0)));
    h.service->complete->send(false);
    EXPECT_TRUE(h.container->state().startOffsetMap.empty());
    EXPECT_EQ(h.container->contentSize().height, 350);
    EXPECT_EQ(h.delegate->offsetMapUpdates.size(), 2u);
    EXPECT_FALSE(OsLogStore::find("Current location 3 is not included in []").empty());
}

TEST(UberScrollContainerView, FindsTheLocationOfAnOffsetAndNeverDividesByNothing)
{
    struct Row {
        char const* name;
        Orientation orientation;
        double offset;
        std::optional<PageLocation> expected;
        std::optional<OsPoint> inDocument;
        char const* message;
    };
    Row const rows[] = {
        { "vertical start of document 2", Orientation::vertical, 100, PageLocation(2, 0), OsPoint { 0, 0 }, nullptr },
        { "vertical second page", Orientation::vertical, 210, PageLocation(2, 1), OsPoint { 0, 110 }, nullptr },
        { "above the first start", Orientation::vertical, -40, PageLocation(1, 0), OsPoint { 0, -40 }, "Calculated an estimated page of -1" },
        { "inside the last", Orientation::vertical, 599, PageLocation(3, 2), OsPoint { 0, 299 }, nullptr },
        { "past the end", Orientation::vertical, 600, std::nullopt, std::nullopt, "Failed to find associated ordinal for offset" },
        { "not a number", Orientation::vertical, std::nan(""), std::nullopt, std::nullopt, "Failed to find associated ordinal" },
        // Probe 200 + 320 = 520: document 1 (start 500), distance 600 - 520 = 80.
        { "horizontal", Orientation::horizontal, 200, PageLocation(1, 0), OsPoint { 20, 0 }, nullptr },
        { "horizontal, last document", Orientation::horizontal, -300, PageLocation(3, 2), OsPoint { 20, 0 }, nullptr },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        Harness layout({ 1 }, 1, BEBookLayoutMode::verticalScroll, Location(PageLocation(1, 0)), false);
        layout.layout->size = { 320, 480 };
        USHarness h(row.orientation);
        h.container->setLayoutController(layout.controller);
        OsLogStore::clear();
        auto found = h.container->location(row.orientation == Orientation::vertical ? OsPoint { 0, row.offset } : OsPoint { row.offset, 0 });
        ASSERT_EQ(found.has_value(), row.expected.has_value());
        if (found) {
            EXPECT_EQ(found->pageLocation(), *row.expected);
            ASSERT_TRUE(found->locationOffset());
            EXPECT_EQ(found->locationOffset()->value, *row.inDocument);
            EXPECT_EQ(found->locationOffset()->base, DocumentEntityID(row.expected->documentOrdinal));
        }
        if (row.message)
            EXPECT_FALSE(OsLogStore::find(row.message).empty()) << row.message;
    }

    // Degenerate paginations: a distance beyond the pages is clamped, an empty
    // page list answers the last page, and pages without extent, page counts
    // of 0 and lists shorter than the count never crash.
    struct Degenerate {
        char const* name;
        std::shared_ptr<DocumentPaginationEntity> document;
        double probe;
        int64_t page;
    };
    Degenerate const cases[] = {
        { "estimate 2 of 2 pages", usDocument(1, Orientation::vertical, 1200, 2, 400), 1000, 1 },
        { "no pages, count 0", usDocument(1, Orientation::vertical, 500, 0, 100), 250, 0 },
        { "no pages listed, count 4", usDocument(1, Orientation::vertical, 500, 4, 100, true, 0), 250, 3 },
        { "first page without extent", usDocument(1, Orientation::vertical, 500, 3, 0), 250, 0 },
        { "count 0, pages listed", usDocument(1, Orientation::vertical, 500, 0, 100, true, 3), 250, 0 },
        { "pages of negative extent", usDocument(1, Orientation::vertical, 500, 3, -100), 250, 0 },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        USHarness h(Orientation::vertical, { c.document });
        auto found = h.container->location({ 0, c.probe });
        ASSERT_TRUE(found);
        EXPECT_EQ(found->pageOffset(), c.page);
    }
}

TEST(UberScrollContainerView, OffsetsOfLocationsPreferTheRequestedRectThenTheOffsetThenThePage)
{
    struct Row {
        char const* name;
        Orientation orientation;
        Location location;
        std::optional<Starts> map;
        std::optional<OsPoint> expected;
    };
    DocumentRelativeRect rect { DocumentEntityID(2), OsRect { 30, 150, 10, 10 } };
    DocumentRelativePoint point { DocumentEntityID(2), OsPoint { 60, 120 } };
    Row const rows[] = {
        { "rect before offset", Orientation::vertical, Location(PageLocation(2, 1), point, std::nullopt, std::nullopt, rect), std::nullopt,
            OsPoint { 0, 250 } },
        { "offset", Orientation::vertical, Location(PageLocation(2, 1), point), std::nullopt, OsPoint { 0, 220 } },
        { "page", Orientation::vertical, Location(PageLocation(2, 1)), std::nullopt, OsPoint { 0, 200 } },
        { "page equal to the count", Orientation::vertical, Location(PageLocation(2, 2)), std::nullopt, OsPoint { 0, 100 } },
        { "negative page", Orientation::vertical, Location(PageLocation(2, -3)), std::nullopt, OsPoint { 0, 100 } },
        { "given map", Orientation::vertical, Location(PageLocation(2, 0)), Starts { { 2, { 0, 1000 } } }, OsPoint { 0, 1000 } },
        { "unknown ordinal", Orientation::vertical, Location(PageLocation(9, 0)), std::nullopt, std::nullopt },
        // Horizontal: document 2 starts at 300; the frame is 320 wide.
        { "horizontal rect", Orientation::horizontal, Location(PageLocation(2, 0), std::nullopt, std::nullopt, std::nullopt, rect),
            std::nullopt, OsPoint { 20, 0 } },
        { "horizontal offset", Orientation::horizontal, Location(PageLocation(2, 0), point), std::nullopt, OsPoint { 40, 0 } },
        { "horizontal page", Orientation::horizontal, Location(PageLocation(2, 1)), std::nullopt, OsPoint { 400, 0 } },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        USHarness h(row.orientation);
        EXPECT_EQ(h.container->offset(row.location, row.map), row.expected);
    }
    // A page list shorter than the count answers the start, not a page that is not there.
    USHarness shortList(Orientation::vertical, { usDocument(1, Orientation::vertical, 300, 3, 100, true, 1) });
    EXPECT_EQ(shortList.container->offset(PageLocation(1, 2)), (OsPoint { 0, 0 }));
    EXPECT_EQ(shortList.container->offset(PageLocation(1, 0)), (OsPoint { 0, 0 }));

    USHarness h(Orientation::vertical);
    h.container->setContentOffset(OsPoint { 0, 180 });
    EXPECT_EQ(h.container->offsetInDocument(2, std::nullopt, {}, true), (OsPoint { 0, 80 }));
    EXPECT_EQ(h.container->offsetInDocument(2, Starts { { 2, { 0, 150 } } }, OsPoint { 0, 160 }, false), (OsPoint { 0, 10 }));
    EXPECT_EQ(h.container->offsetInDocument(7, std::nullopt, {}, true), std::nullopt);
    EXPECT_EQ(h.container->startOffset(3, std::nullopt), (OsPoint { 0, 300 }));
}

TEST(UberScrollContainerView, PlacesTrackedWebViewsInsideTheVisibleArea)
{
    Harness layout({ 3, 3, 3 }, 1, BEBookLayoutMode::verticalScroll, Location(PageLocation(2, 0)));
    layout.layout->size = { 320, 480 };
    layout.layout->gutter = 12;
    layout.settle();
    auto loaders = layout.controller->currentVisibleContent().loaders;
    ASSERT_FALSE(loaders.empty());

    // One long document (2,000) after a short one (100).
    USHarness h(Orientation::vertical, { usDocument(1, Orientation::vertical, 100, 1, 100), usDocument(2, Orientation::vertical, 2000, 5, 400) });
    h.container->setLayoutController(layout.controller);
    std::shared_ptr<FakeLoader> second;
    for (auto const& loader : loaders)
        if (loader->ordinal() == 2)
            second = std::static_pointer_cast<FakeLoader>(loader);
    ASSERT_TRUE(second);
    auto recording = std::make_shared<USRecordingView>();
    second->view = recording;
    second->view->view()->setFrame({ 0, 0, 320, 480 });
    second->view->estimated = OsSize { 320, 2000 };
    auto stranger = std::make_shared<FakeContentView>();
    OsLogStore::clear();
    h.container->updateTrackedViews({ second->view, stranger });
    EXPECT_FALSE(OsLogStore::find("Failed to get loader that has a content view of").empty());
    ASSERT_EQ(h.container->trackedViews().size(), 1u);
    EXPECT_EQ(h.container->trackedOrdinal(*second->view), 2);
    h.container->updateTrackedViews({ second->view });
    EXPECT_FALSE(OsLogStore::find("Asked to update tracked views but they're the same").empty());

    // In the middle of document 2 the view sits at the top; its content is scrolled.
    h.container->setContentOffset(OsPoint { 0, 700 });
    h.container->layoutDocuments();
    EXPECT_EQ(second->view->view()->frame(), (OsRect { 12, 0, 320, 480 }));
    ASSERT_EQ(recording->offsets.size(), 1u);
    EXPECT_EQ(recording->offsets.back(), std::make_pair(OsPoint { 0, 600 }, true)) << "R - Q, with the page scripts bypassed";
    // At its end the inner offset stops at S - U and the view moves up.
    h.container->setContentOffset(OsPoint { 0, 1800 });
    h.container->layoutDocuments();
    EXPECT_EQ(second->view->view()->frame(), (OsRect { 12, -180, 320, 480 }));
    EXPECT_EQ(recording->offsets.back().first, (OsPoint { 0, 1520 }));

    // Unmeasured documents without a location provider: -1, 0 and +1 screens in the order tracked.
    USHarness unmeasured(Orientation::vertical, { usDocument(9, Orientation::vertical, 100, 1, 100) });
    unmeasured.container->setLayoutController(layout.controller);
    unmeasured.container->setLocationProvider({});
    std::vector<std::shared_ptr<FakeContentView>> views;
    for (auto const& loader : loaders) {
        auto fake = std::static_pointer_cast<FakeLoader>(loader);
        fake->view->view()->setFrame({ 0, 0, 320, 480 });
        views.push_back(fake->view);
    }
    std::vector<std::shared_ptr<ContentLoaderView>> tracked(views.begin(), views.end());
    unmeasured.container->updateTrackedViews(tracked);
    unmeasured.container->layoutDocuments();
    for (size_t i = 0; i < views.size(); ++i)
        EXPECT_EQ(views[i]->view()->frame().origin.y, 480.0 * (double(i) - 1)) << i;
}
