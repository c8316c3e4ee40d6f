#include "BECFIUtilitiesJSOptions.h"
#include "BEContentCleanupJSOptions.h"
#include "BENavigationHandler.h"
#include "BEWKWebView.h"
#include "BEWebViewContentState.h"
#include "BEWebViewFactory.h"
#include "BEWebViewFactoryPaginationOptions.h"
#include "BookPaginationEntity.h"
#include "DocumentPaginationEntity.h"
#include "OsClock.h"
#include "OsImage.h"
#include "PaginatingService.h"
#include "PaginationCache.h"
#include "PaginationQueue.h"
#include "PaginationTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The number of different pictures the view shows when it is moved to each
// page in turn and one page further (which shows the last page again).
int64_t psDistinctPageSnapshots(OsWebView& view, int64_t pageCount)
{
    std::vector<std::vector<uint8_t>> seen;
    for (int64_t page = 0; page <= pageCount; ++page) {
        bool moved = false;
        view.scrollToPage(page, [&](OsStatus) { moved = true; });
        if (!OsTestRunMainLoopUntil([&] { return moved; }, 10))
            return -1;
        bool painted = false;
        view.doAfterNextPresentationUpdate([&](OsStatus) { painted = true; });
        OsTestRunMainLoopUntil([&] { return painted; }, 10);
        std::optional<OsResult<OsImage>> image;
        view.takeSnapshot(std::nullopt, [&](OsResult<OsImage> result) { image = std::move(result); });
        if (!OsTestRunMainLoopUntil([&] { return image.has_value(); }, 10) || !*image || !(*image)->bitmap())
            return -1;
        auto const& pixels = (*image)->bitmap()->pixels;
        if (std::find(seen.begin(), seen.end(), pixels) == seen.end())
            seen.push_back(pixels);
    }
    return int64_t(seen.size());
}

// The page count a web view shows for the document when it is laid out on
// its own with the service's options (paged: the engine's count; scrolling:
// the content height over the page height).
int64_t psMeasuredPageCount(PaginatingService& service, BookEntity const& book, BookContentLayoutProviding const& layout,
    DocumentEntityType const& document, int64_t* distinctSnapshots = nullptr)
{
    auto options = service.paginationJSOptions(layout, book.collectionType(), book.pageProgressionDirection());
    auto made = BEWebViewFactory::viewConfiguredForPagination(OsRect { { 0, 0 }, layout.contentSize() }, book.protocolCacheItem(), options,
        service.cleanupJSOptions(layout, book.collectionType()),
        PaginatingService::makeCFIUtilityJSOptions(book.assetID(), book.spineIndexInPackage(), &document), nullptr, nullptr);
    if (!made)
        return -1;
    std::shared_ptr<OsWebView> view = *made;
    view->setPageLength(options->pageLength());
    bool loaded = false;
    view->loadURL(book.urlForDocumentEntity(document)->absoluteString());
    be_navigationHandler(*view)->performAfterLoadCompleteOrFailure([&](std::optional<OsError>, std::function<void()> next) {
        loaded = true;
        next();
    });
    if (!OsTestRunMainLoopUntil([&] { return loaded; }, 30))
        return -1;
    std::optional<int64_t> pages;
    if (view->paginationMode() != OsWebPaginationMode::Unpaginated) {
        view->updatePageCount([&](OsResult<int64_t> count) { pages = count ? *count : -1; });
    } else {
        view->updateScrollGeometry([&](OsStatus) {
            pages = int64_t(std::ceil(view->contentSize().height / layout.pageLength()));
        });
    }
    OsTestRunMainLoopUntil([&] { return pages.has_value(); }, 20);
    if (distinctSnapshots && pages && view->paginationMode() != OsWebPaginationMode::Unpaginated)
        *distinctSnapshots = psDistinctPageSnapshots(*view, *pages);
    return pages.value_or(-1);
}

struct PSRun {
    std::map<int64_t, int64_t> pageCounts;
    std::vector<std::pair<std::string, PageLocation>> chapters;
    std::map<int64_t, std::vector<std::string>> pageNames;
    int64_t operations { 0 };
    bool hadWebView { false };
};

PSRun psSummary(PaginatingService& service)
{
    PSRun run;
    auto book = service.bookPaginationEntity();
    for (auto const& document : book->documents()) {
        run.pageCounts[document->ordinal()] = document->pageCount();
        for (auto const& page : document->pages())
            run.pageNames[document->ordinal()].push_back(page->firstPhysicalPageName().value_or("-"));
    }
    for (auto const& chapter : book->chapters())
        run.chapters.emplace_back(chapter->name(), chapter->firstLocation());
    run.operations = service.operationsStarted();
    return run;
}

void psPaginateBookTwice(BEBookLayoutMode mode, PageProgressDirection direction, std::string const& bookID)
{
    if (getenv("PT_TRACE"))
        OsLogStore::setStandardErrorLevel(OsLogLevel::Debug);
    auto fixture = ptMakeBook(bookID, direction);
    auto provider = std::make_shared<PTBookProvider>();
    provider->book = fixture.book;
    for (OsSize size : { OsSize { 600, 800 }, OsSize { 420, 560 } }) {
        SCOPED_TRACE(size.width);
        auto layout = ptLayout(mode, size, bookID);
        PSRun first;
        {
            auto service = PaginatingService::create(provider, nullptr, layout, ptStylesheets(), std::make_shared<PTHistory>());
            EXPECT_FALSE(service->isPaginationComplete());
            service->startIfNeeded();
            ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return service->isPaginationComplete(); }, 90));
            first = psSummary(*service);
            EXPECT_EQ(first.operations, 3);
            for (auto const& document : fixture.book->documents()) {
                // For the short chapter of a paged layout, the count is also
                // the number of different pages the view shows.
                int64_t snapshots = -1;
                bool countPictures = document->ordinal() == 2 && mode == BEBookLayoutMode::paged;
                int64_t shown = psMeasuredPageCount(*service, *fixture.book, *layout, *document, countPictures ? &snapshots : nullptr);
                EXPECT_EQ(first.pageCounts[document->ordinal()], shown) << document->href();
                if (countPictures)
                    EXPECT_EQ(snapshots, shown) << "distinct page pictures of " << document->href();
            }
            EXPECT_GT(first.pageCounts[1], first.pageCounts[2]) << "the long chapter has more pages";
            EXPECT_GE(first.pageCounts[1], 3);
            int64_t total = 0;
            for (auto const& [ordinal, count] : first.pageCounts)
                total += count;
            EXPECT_EQ(service->bookPaginationEntity()->pageCount(), total);

            // Chapter starts: each chapter's document at its first page, the
            // section at the page of its anchor.
            ASSERT_EQ(first.chapters.size(), 4u);
            EXPECT_EQ(first.chapters[0], (std::pair<std::string, PageLocation> { "Chapter 1", PageLocation(0, 0) }));
            EXPECT_EQ(first.chapters[1], (std::pair<std::string, PageLocation> { "Chapter 2", PageLocation(1, 0) }));
            EXPECT_EQ(first.chapters[2].first, "Section 2");
            EXPECT_EQ(first.chapters[2].second.documentOrdinal, 1);
            EXPECT_GT(first.chapters[2].second.pageOffset, 0);
            EXPECT_LT(first.chapters[2].second.pageOffset, first.pageCounts[1]);
            EXPECT_EQ(first.chapters[3], (std::pair<std::string, PageLocation> { "Chapter 3", PageLocation(2, 0) }));

            // Physical page names: every page of the page list is named on
            // the page its anchor lies on, the pages between carry the last.
            EXPECT_EQ(first.pageNames[0].front(), "1");
            auto book = service->bookPaginationEntity();
            for (auto const& physical : fixture.book->physicalPages()) {
                auto hash = physical->href().find('#');
                auto document = book->documentFor(fixture.book->documentFor(physical->href().substr(0, hash))->ordinal());
                auto anchor = document->anchorEntitiesByName().find(physical->href().substr(hash + 1));
                ASSERT_NE(anchor, document->anchorEntitiesByName().end()) << physical->href();
                ASSERT_FALSE(anchor->second->pageOffsets().empty());
                auto page = document->pages()[size_t(*anchor->second->pageOffsets().begin())];
                bool named = page->firstPhysicalPageName() == physical->name() || page->lastPhysicalPageName() == physical->name();
                EXPECT_TRUE(named) << physical->href();
            }
            int previous = 0;
            for (auto const& [ordinal, names] : first.pageNames)
                for (auto const& name : names) {
                    ASSERT_NE(name, "-") << "ordinal " << ordinal;
                    EXPECT_GE(std::stoi(name), previous);
                    previous = std::stoi(name);
                }
        }
        // The same configuration again: everything from the cache.
        auto service = PaginatingService::create(provider, nullptr, layout, ptStylesheets(), std::make_shared<PTHistory>());
        EXPECT_TRUE(service->isPaginationComplete()) << "complete at once from the cache";
        bool done = false;
        service->paginate(std::vector<int64_t> { 0, 1, 2 }, [&] { done = true; });
        ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return done; }, 30));
        auto second = psSummary(*service);
        EXPECT_EQ(second.operations, 0) << "no document was loaded into a web view";
        EXPECT_FALSE(service->webView()) << "no web view was even made";
        EXPECT_EQ(second.pageCounts, first.pageCounts);
        EXPECT_EQ(second.chapters, first.chapters);
        EXPECT_EQ(second.pageNames, first.pageNames);
    }
}

} // namespace

TEST(PaginatingServiceRun, LeftToRightPagesAtTwoSizesAndReopensFromTheCache)
{
    PT_REQUIRE_DISPLAY();
    psPaginateBookTwice(BEBookLayoutMode::paged, PageProgressDirection::leftToRight, "ltrbook");
}

TEST(PaginatingServiceRun, RightToLeftPagesAtTwoSizesAndReopensFromTheCache)
{
    PT_REQUIRE_DISPLAY();
    psPaginateBookTwice(BEBookLayoutMode::paged, PageProgressDirection::rightToLeft, "rtlbook");
}

TEST(PaginatingServiceRun, VerticalScrollingAtTwoSizesAndReopensFromTheCache)
{
    PT_REQUIRE_DISPLAY();
    psPaginateBookTwice(BEBookLayoutMode::verticalScroll, PageProgressDirection::leftToRight, "vbook");
}
