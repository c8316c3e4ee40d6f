#include "LayoutControllerTestSupport.h"
#include "OsLog.h"
#include "OsTestSupport.h"
#include "OsWebTypes.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace LayoutControllerTestSupport;
using LayoutState = BookContentLayoutController::LayoutState;

namespace {

// A book of three documents of 10 pages, document 2 shown and loaded, then
// a layout change whose reloads succeed, with `location` requested.
struct Fulfilment {
    explicit Fulfilment(Location location, std::deque<OsResult<OsRect>> rects = {}, BEBookLayoutMode mode = BEBookLayoutMode::paged)
        : h({ 10, 10, 10 }, 1, mode, Location(PageLocation(2, 0)))
    {
        h.settle();
        loader = h.loaderFor(2);
        loader->rectResults = std::move(rects);
        auto document = h.pagination->book->documentFor(2);
        document->addAnchor(AnchorPaginationEntity::create("footnote-3", { DocumentEntityID(2), OsRect { 5000, 10, 10, 10 } }));
        document->addAnchor(AnchorPaginationEntity::create("note", { DocumentEntityID(2), OsRect { 7000, 10, 10, 10 } }));
        document->addAnchor(AnchorPaginationEntity::create("x", { DocumentEntityID(2), OsRect { 100, 10, 10, 10 } }));
        for (auto const& l : h.made)
            l->reloadOutcomes = { ContentLoadingOutcome(ContentLoadingResult::loaded) };
        h.locations->setLocation(location);
        h.controller->setContentLayoutProvider(h.layout);
    }
    std::vector<std::pair<int64_t, bool>> pages() const
    {
        std::vector<std::pair<int64_t, bool>> result;
        for (auto const& f : h.locations->fulfilled)
            result.emplace_back(f.page, f.pageNotFound);
        return result;
    }
    Harness h;
    std::shared_ptr<FakeLoader> loader;
};

Location cfiLocation(std::string cfi, double context = 0)
{
    return Location(PageLocation(2, 0), std::nullopt, std::nullopt, Location::CFIRequest { std::move(cfi), context });
}

Location anchorLocation(std::string fragment)
{
    return Location(PageLocation(2, 0), std::nullopt, Location::AnchorRequest { std::move(fragment), 0 });
}

Location pageChange(int64_t page)
{
    return Location(PageLocation(2, page), std::nullopt, std::nullopt, std::nullopt, std::nullopt, true);
}

OsError webError(OsWebError code)
{
    return OsWebMakeError(code, "scripted");
}

}

TEST(RequestedLocation, CFIResolvesToItsPageAndEndsDone)
{
    Fulfilment f(cfiLocation("epubcfi(/6/4!/4/2/1:0)"), { OsRect { 4200, 300, 10, 20 } });
    EXPECT_EVENTUALLY(f.h.controller->layoutState() == LayoutState::done);
    EXPECT_EQ(f.pages(), (std::vector<std::pair<int64_t, bool>> { { 4, false } }));
    EXPECT_EQ(f.h.locations->fulfilled[0].rect->value, (OsRect { 4200, 300, 10, 20 }));
    EXPECT_EQ(f.h.controller->requestedLocationInFlight(), std::nullopt);
    EXPECT_EQ(f.loader->rectRequests, std::vector<std::string> { "epubcfi(/6/4!/4/2/1:0)" });
}

TEST(RequestedLocation, CFIFailuresFallBackToTheDocumentStart)
{
    struct Case {
        char const* name;
        std::vector<OsWebError> failures;
        size_t lookUps;
    };
    Case const cases[] = {
        // An unusable (null) result: page 0 at once.
        { "code 5", { OsWebError::JavaScriptResultTypeIsUnsupported }, 1 },
        // Any other failure is retried once; a second failure falls back the same way.
        { "code 4 twice", { OsWebError::JavaScriptExceptionOccurred, OsWebError::JavaScriptExceptionOccurred }, 2 },
    };
    for (auto const& c : cases) {
        std::deque<OsResult<OsRect>> failures;
        for (auto code : c.failures)
            failures.push_back(webError(code));
        Fulfilment f(cfiLocation("epubcfi(/6/4!/4/2)"), failures);
        EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return f.h.controller->layoutState() == LayoutState::done; })) << c.name;
        EXPECT_EQ(f.pages(), (std::vector<std::pair<int64_t, bool>> { { 0, false } })) << c.name;
        EXPECT_EQ(f.loader->rectRequests.size(), c.lookUps) << c.name;
        EXPECT_EQ(f.h.controller->requestedLocationInFlight(), std::nullopt) << c.name;
        EXPECT_FALSE(f.h.locations->currentLocation().hasRequestedLocation()) << c.name;
    }

    // A retry that succeeds goes to the CFI's page.
    Fulfilment retried(cfiLocation("epubcfi(/6/4!/4/2)"), { webError(OsWebError::JavaScriptExceptionOccurred), OsRect { 2500, 0, 5, 5 } });
    EXPECT_EVENTUALLY(retried.h.controller->layoutState() == LayoutState::done);
    EXPECT_EQ(retried.pages(), (std::vector<std::pair<int64_t, bool>> { { 2, false } }));
}

TEST(RequestedLocation, AnchorsAndPageChanges)
{
    struct Case {
        char const* name;
        Location location;
        std::vector<std::pair<int64_t, bool>> pages;
    };
    Case const cases[] = {
        // An exact name wins over a name that merely contains the fragment.
        { "exact anchor", anchorLocation("note"), { { 7, false } } },
        { "substring anchor", anchorLocation("footnote"), { { 5, false } } },
        { "missing anchor", anchorLocation("nowhere"), { { 0, false } } },
        { "page change", pageChange(6), { { 6, false } } },
        { "page past the end", pageChange(12), { { 9, false } } },
    };
    for (auto const& c : cases) {
        Fulfilment f(c.location);
        EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return f.h.controller->layoutState() == LayoutState::done; })) << c.name;
        EXPECT_EQ(f.pages(), c.pages) << c.name;
    }
}

TEST(RequestedLocation, GuardsAndScrollPageChanges)
{
    // A web view without a URL: nothing is taken in flight, nothing fulfilled.
    {
        Harness h({ 10, 10, 10 }, 1, BEBookLayoutMode::paged, Location(PageLocation(2, 0)));
        h.settle();
        h.loaderFor(2)->url.reset();
        for (auto const& l : h.made)
            l->reloadOutcomes = { ContentLoadingOutcome(ContentLoadingResult::loaded) };
        h.locations->setLocation(anchorLocation("x"));
        h.controller->setContentLayoutProvider(h.layout);
        h.settle();
        EXPECT_TRUE(h.locations->fulfilled.empty());
        EXPECT_EQ(h.controller->requestedLocationInFlight(), std::nullopt);
    }
    // The same location while its CFI look-up is pending is skipped.
    {
        Harness h({ 10, 10, 10 }, 1, BEBookLayoutMode::paged, Location(PageLocation(2, 0)));
        h.settle();
        auto loader = h.loaderFor(2);
        loader->rectResults = { OsRect { 1500, 0, 1, 1 } };
        h.locations->setLocation(cfiLocation("epubcfi(/6/4!/4/2)"));
        ASSERT_TRUE(h.controller->requestedLocationInFlight().has_value());
        OsLogStore::clear();
        h.controller->updatedVisibleContent(cfiLocation("epubcfi(/6/4!/4/2)"), {}, true);
        EXPECT_FALSE(OsLogStore::find("Skipping handleRequestedLocation").empty());
        EXPECT_EVENTUALLY(!h.locations->fulfilled.empty());
        EXPECT_EQ(loader->rectRequests.size(), 1u);
        EXPECT_EQ(h.locations->fulfilled[0].page, 1);
    }
    // A page change in a scroll layout is left to the view controller.
    {
        Fulfilment f(pageChange(3), {}, BEBookLayoutMode::verticalScroll);
        f.h.settle();
        EXPECT_TRUE(f.h.locations->fulfilled.empty());
        EXPECT_EQ(f.h.controller->layoutState(), LayoutState::changing);
    }
}

TEST(RequestedLocation, RevealingAndEstimates)
{
    DocumentRelativeRect at25 { DocumentEntityID(2), OsRect { 10, 25, 5, 5 } };
    DocumentRelativeRect at100 { DocumentEntityID(2), OsRect { 10, 100, 5, 5 } };
    EXPECT_EQ(BookContentLayoutController::revealing(at25, 40, BEBookLayoutMode::verticalScroll).value.origin.y, 0);
    EXPECT_EQ(BookContentLayoutController::revealing(at100, 40, BEBookLayoutMode::verticalScroll).value.origin.y, 60);
    EXPECT_EQ(BookContentLayoutController::revealing(at100, 40, BEBookLayoutMode::paged).value, at100.value);

    DocumentRelativeRect at2100 { DocumentEntityID(2), OsRect { 2100, 0, 5, 5 } };
    EXPECT_EQ(BookContentLayoutController::estimatedPageOffset(at2100, { 1000, 800 }, BEBookLayoutMode::paged), 2);
    EXPECT_EQ(BookContentLayoutController::estimatedPageOffset(at100, { 1000, 40 }, BEBookLayoutMode::verticalScroll), 2);
    // Sizes and origins from the page that give no finite page number end at page 0.
    DocumentRelativeRect broken { DocumentEntityID(2), OsRect { NAN, INFINITY, 5, 5 } };
    for (OsSize size : { OsSize { 0, 0 }, OsSize { NAN, NAN }, OsSize { INFINITY, 1 }, OsSize { -5, -5 } })
        EXPECT_EQ(BookContentLayoutController::estimatedPageOffset(at2100, size, BEBookLayoutMode::paged), 0);
    EXPECT_EQ(BookContentLayoutController::estimatedPageOffset(broken, { 1000, 800 }, BEBookLayoutMode::paged), 0);
    EXPECT_EQ(BookContentLayoutController::estimatedPageOffset(at2100, { 1e-300, 1 }, BEBookLayoutMode::paged), 0);
}

TEST(RequestedLocation, RectangleOnNoPageUsesTheEstimate)
{
    // Beyond the document's ten pages: estimated from the page width.
    Fulfilment f(cfiLocation("epubcfi(/6/4!/4/2)"), { OsRect { 12500, 10, 1, 1 } });
    EXPECT_EVENTUALLY(f.h.controller->layoutState() == LayoutState::done);
    EXPECT_EQ(f.pages(), (std::vector<std::pair<int64_t, bool>> { { 12, false } }));
}

TEST(LayoutControllerLoading, PairsReusableLoadersWithMissingDocuments)
{
    Harness h({ 5, 5, 5, 5 }, 1, BEBookLayoutMode::paged, Location(PageLocation(1, 0)), false);
    // Document 2 already loaded; wanting 1-3 reuses the two other loaders, in
    // pool order, for documents 1 and 3 in book order.
    h.controller->updatedVisibleContent(Location(PageLocation(2, 0)), {}, true);
    h.settle();
    EXPECT_NE(h.loaderFor(1), nullptr);
    EXPECT_NE(h.loaderFor(2), nullptr);
    EXPECT_NE(h.loaderFor(3), nullptr);
    int loads = 0;
    for (auto const& l : h.made)
        loads += l->loads;
    EXPECT_EQ(loads, 3);
    // All wanted documents loaded: nothing is loaded again.
    h.controller->updatedVisibleContent(Location(PageLocation(2, 0)), {}, true);
    int again = 0;
    for (auto const& l : h.made)
        again += l->loads;
    EXPECT_EQ(again, 3);
}

TEST(LayoutControllerSnapshots, RequestsThatCannotRun)
{
    Harness h({ 5, 5, 5 }, 1, BEBookLayoutMode::paged, Location(PageLocation(2, 0)));
    h.settle();
    // No snapshot loaders exist: a location snapshot reports corrupt content.
    std::vector<OsResult<OsImage>> results;
    h.controller->createSnapshotImage(PageLocation(2, 1), [&](OsResult<OsImage> r) { results.push_back(r); });
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].error().code(), int64_t(BookContent::SnapshotError::Case::contentCorrupted));

    // Two sides with the same location: corrupt spread, no loader moved.
    auto loader = h.loaderFor(2);
    auto request = h.controller->makeSnapshotRequest(loader, loader, PageLocation(2, 1));
    ASSERT_TRUE(request);
    size_t moves = loader->moves.size();
    std::vector<OsResult<BookContent::SpreadSnapshots>> spreads;
    h.controller->generateSnapshots({ BookContentLayoutController::RequestType::Kind::twoPage, *request, *request },
        [&](auto r) { spreads.push_back(r); });
    ASSERT_EQ(spreads.size(), 1u);
    EXPECT_EQ(spreads[0].error().code(), int64_t(BookContent::SnapshotError::Case::corruptSpread));
    EXPECT_EQ(loader->moves.size(), moves);

    // One loader, two pages: the leading side is taken first; its failure
    // leaves the trailing side untaken and reports one error.
    auto trailing = h.controller->makeSnapshotRequest(loader, loader, PageLocation(2, 2));
    spreads.clear();
    h.controller->generateSnapshots({ BookContentLayoutController::RequestType::Kind::twoPage, *request, *trailing },
        [&](auto r) { spreads.push_back(r); });
    ASSERT_EQ(spreads.size(), 1u);
    EXPECT_EQ(spreads[0].error().code(), int64_t(BookContent::SnapshotError::Case::snapshotFailed));
    EXPECT_EQ(loader->moves.size(), moves + 1);
    EXPECT_EQ(loader->moves.back().value, (OsPoint { 1000, 0 }));

    // A loader that has not loaded cannot be asked.
    auto unloaded = std::make_shared<FakeLoader>();
    auto refused = h.controller->makeSnapshotRequest(unloaded, loader, PageLocation(2, 1));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code(), int64_t(BookContent::SnapshotError::Case::contentNotLoaded));
}

TEST(LayoutControllerSnapshots, SpreadSnapshotsWithoutSnapshotLoaders)
{
    struct Case {
        int64_t columns;
        BookContent::SnapshotError::Case expected;
    };
    Case const cases[] = {
        { 2, BookContent::SnapshotError::Case::contentCorrupted },
        { 1, BookContent::SnapshotError::Case::missingCurrentDocument },
        { 3, BookContent::SnapshotError::Case::unsupportedColumnCount },
    };
    for (auto const& c : cases) {
        Harness h({ 5, 5, 5 }, 1, BEBookLayoutMode::paged, Location(PageLocation(2, 1)));
        h.settle();
        h.layout->columns = c.columns;
        size_t moves = h.loaderFor(2)->moves.size();
        std::vector<OsResult<BookContent::SpreadSnapshots>> results;
        h.controller->createSpreadSnapshots([&](auto r) { results.push_back(r); });
        ASSERT_EQ(results.size(), 1u) << c.columns;
        EXPECT_EQ(results[0].error().code(), int64_t(c.expected)) << c.columns;
        EXPECT_EQ(h.loaderFor(2)->moves.size(), moves);
    }
}

namespace {

// A snapshot loader that has loaded the document the visible loader of that
// ordinal shows.
std::shared_ptr<FakeLoader> rlSnapshotLoader(Harness& h, int64_t ordinal)
{
    auto loader = std::make_shared<FakeLoader>();
    loader->self = loader;
    loader->load(h.loaderFor(ordinal)->document(), h.layout, nullptr, nullptr, [](ContentLoadingOutcome) { });
    h.settle();
    return loader;
}

// The pages a loader was moved to since `from`, as (ordinal, page) with
// pages 1000 points wide.
std::vector<std::pair<int64_t, int64_t>> rlMovedPages(FakeLoader const& loader, size_t from = 0)
{
    std::vector<std::pair<int64_t, int64_t>> pages;
    for (size_t i = from; i < loader.moves.size(); ++i)
        pages.emplace_back(loader.moves[i].base.value, int64_t(loader.moves[i].value.x / 1000));
    return pages;
}

} // namespace

TEST(LayoutControllerSnapshots, OneColumnSpreadsPairPagesByTheParityOfTheirNumber)
{
    using Pages = std::vector<std::pair<int64_t, int64_t>>;
    using Case = BookContent::SnapshotError::Case;
    struct Row {
        char const* name;
        PageLocation current;
        bool even;
        PageLocation leading;
        PageLocation trailing;
        Pages fromNeighbour; // pages the next or previous loader on screen rendered
        std::optional<Case> error;
    };
    Row const rows[] = {
        { "odd page leads", PageLocation(2, 2), false, PageLocation(2, 2), PageLocation(2, 3), {}, std::nullopt },
        { "even page trails", PageLocation(2, 3), true, PageLocation(2, 2), PageLocation(2, 3), {}, std::nullopt },
        { "odd last page pairs with the next document", PageLocation(2, 4), false, PageLocation(2, 4), PageLocation(3, 0), { { 3, 0 } },
            std::nullopt },
        { "even first page pairs with the previous document", PageLocation(2, 0), true, PageLocation(1, 4), PageLocation(2, 0),
            { { 1, 4 } }, std::nullopt },
        { "no document before the first", PageLocation(1, 0), true, {}, {}, {}, Case::missingPreviousDocument },
        { "no document after the last", PageLocation(3, 4), false, {}, {}, {}, Case::missingNextDocument },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        Harness h({ 5, 5, 5 }, 1, BEBookLayoutMode::paged, Location(row.current));
        h.settle();
        auto snapshot = rlSnapshotLoader(h, row.current.documentOrdinal);
        snapshot->takesSnapshots = true;
        h.controller->setSnapshotContent({ { snapshot }, nullptr, nullptr });
        auto content = h.controller->currentVisibleContent();
        auto neighbour = std::static_pointer_cast<FakeLoader>(row.even ? content.previousLoader : content.nextLoader);
        size_t neighbourMoves = neighbour ? neighbour->moves.size() : 0;
        if (neighbour)
            neighbour->takesSnapshots = true;

        std::vector<OsResult<BookContent::SpreadSnapshots>> results;
        h.controller->createOneColumnSpreadSnapshots(row.even, [&](auto r) { results.push_back(r); });
        h.settle();
        ASSERT_EQ(results.size(), 1u) << "answered once";
        if (row.error) {
            ASSERT_FALSE(results[0]);
            EXPECT_EQ(results[0].error().code(), int64_t(*row.error));
            EXPECT_TRUE(snapshot->moves.empty());
            continue;
        }
        ASSERT_TRUE(results[0]) << results[0].error().description();
        auto const* pages = std::get_if<BookContent::SpreadSnapshots::TwoPages>(&results[0]->value);
        ASSERT_TRUE(pages);
        EXPECT_EQ(pages->leadingSnapshot.location, row.leading);
        EXPECT_EQ(pages->trailingSnapshot.location, row.trailing);
        if (!row.fromNeighbour.empty()) {
            ASSERT_TRUE(neighbour);
            EXPECT_EQ(rlMovedPages(*neighbour, neighbourMoves), row.fromNeighbour);
        }
    }
}

TEST(LayoutControllerSnapshots, TwoColumnSpreadsSnapshotTheSpreadsFirstAndLastLocations)
{
    using Case = BookContent::SnapshotError::Case;
    Harness h({ 5, 5, 5 }, 2, BEBookLayoutMode::paged, Location(PageLocation(2, 1)));
    h.settle();
    ASSERT_EQ(h.controller->currentVisibleContent().loaders.size(), 1u);
    auto snapshot = rlSnapshotLoader(h, 2);
    h.controller->setSnapshotContent({ { snapshot }, nullptr, nullptr });
    struct Row {
        char const* name;
        std::optional<SpreadPaginationEntity> spread;
        std::optional<Case> error;
        char const* message;
    };
    Row const rows[] = {
        { "no spread", std::nullopt, Case::corruptSpread, "No current spread" },
        { "first equals last", SpreadPaginationEntity::nonInitial({ PageLocation(2, 1) }, 1, "config"), Case::corruptSpread,
            "location after current location is same?!" },
        { "a spread in one loader: one picture", SpreadPaginationEntity::nonInitial({ PageLocation(2, 1), PageLocation(2, 2) }, 2, "config"),
            std::nullopt, nullptr },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        h.locations->spread = row.spread;
        snapshot->moves.clear();
        OsLogStore::clear();
        std::vector<OsResult<BookContent::SpreadSnapshots>> results;
        h.controller->createSpreadSnapshots([&](auto r) { results.push_back(r); });
        h.settle();
        ASSERT_EQ(results.size(), 1u);
        ASSERT_FALSE(results[0]);
        if (row.error) {
            EXPECT_EQ(results[0].error().code(), int64_t(*row.error));
            EXPECT_FALSE(OsLogStore::find(row.message).empty()) << row.message;
            continue;
        }
        EXPECT_EQ(rlMovedPages(*snapshot), (std::vector<std::pair<int64_t, int64_t>> { { 2, 1 } }));
        EXPECT_TRUE(OsLogStore::find("Requesting 2up snapshot").empty());
    }
    // A snapshot content that does not match what is on screen.
    h.controller->setSnapshotContent({ { snapshot, snapshot }, nullptr, nullptr });
    std::vector<OsResult<BookContent::SpreadSnapshots>> results;
    h.controller->createTwoColumnSpreadSnapshots([&](auto r) { results.push_back(r); });
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].error().code(), int64_t(Case::contentCorrupted));
}
