#include "BookEPUBModelTestSupport.h"

#include <gtest/gtest.h>

using BookEPUBModelTestSupport::documentRect;
using BookEPUBModelTestSupport::logCount;
using BookEPUBModelTestSupport::makeDocument;

namespace BookPaginationEntityTestsDetail {

std::shared_ptr<BookPaginationEntity> makeBook(std::vector<std::shared_ptr<DocumentPaginationEntity>> documents,
    int64_t columns = 1, BookPaginationEntity::Chapters chapters = {}, int64_t pageCount = 0,
    BookNavigationDirection direction = BookNavigationDirection::leftToRight, std::string key = "config")
{
    return BookPaginationEntity::create(false, pageCount, columns, std::move(documents), std::move(chapters), direction,
        false, std::move(key));
}

std::shared_ptr<ChapterPaginationEntity> chapter(std::string name, int64_t ordinal, int64_t page)
{
    return ChapterPaginationEntity::create(std::move(name), PageLocation(ordinal, page), 0, 0);
}

std::vector<std::string> names(BookPaginationEntity::Chapters const& chapters)
{
    std::vector<std::string> result;
    for (auto const& c : chapters)
        result.push_back(c->name());
    return result;
}

std::string text(std::optional<SpreadPaginationEntity> const& spread)
{
    return spread ? spread->description() : "none";
}

SpreadPaginationEntity spreadOf(std::string const& description, BookPaginationEntity const& book)
{
    for (auto const& spread : book.spreads()) {
        if (spread.description() == description)
            return spread;
    }
    ADD_FAILURE() << "no spread " << description;
    return {};
}

} // namespace BookPaginationEntityTestsDetail

TEST(BookPaginationEntity, BookWithoutDocuments)
{
    auto book = BookPaginationEntityTestsDetail::makeBook({}, 2, {}, 7);
    EXPECT_TRUE(book->paginationComplete());
    EXPECT_EQ(book->pageCount(), 0);
    EXPECT_FALSE(book->firstLocation());
    EXPECT_FALSE(book->lastLocation());
    for (int64_t offset : { -1, 0, 1 })
        EXPECT_FALSE(book->locationForBookPageOffset(offset));
    EXPECT_EQ(book->spreads().count(), 0);
    EXPECT_TRUE(book->chaptersAtBookPageOffset(0).empty());
    EXPECT_EQ(book->pageOffsetFor(PageLocation(1, 0)), BookPaginationEntity::notFound);
}

TEST(BookPaginationEntity, PageOffsetsAndPageCount)
{
    using namespace BookPaginationEntityTestsDetail;
    auto d1 = makeDocument(1, 3), d2 = makeDocument(2, 5), d3 = makeDocument(3, 2);
    auto book = makeBook({ d1, d2, d3 });
    EXPECT_TRUE(book->paginationComplete());
    EXPECT_EQ(book->pageCount(), 10);
    EXPECT_EQ((std::vector<int64_t> { d1->startingPageOffset(), d2->startingPageOffset(), d3->startingPageOffset() }),
        (std::vector<int64_t> { 0, 3, 8 }));
    struct Case {
        int64_t bookOffset;
        std::optional<PageLocation> location;
    } cases[] = { { 0, PageLocation(1, 0) }, { 2, PageLocation(1, 2) }, { 3, PageLocation(2, 0) }, { 8, PageLocation(3, 0) },
        { 9, PageLocation(3, 1) }, { 10, std::nullopt }, { -1, std::nullopt }, { INT64_MIN, std::nullopt } };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.bookOffset);
        EXPECT_EQ(book->locationForBookPageOffset(c.bookOffset), c.location);
        if (c.location) {
            EXPECT_EQ(book->pageOffsetFor(*c.location), c.bookOffset);
        }
    }
    EXPECT_EQ(book->pageOffsetFor(Location(PageLocation(2, 4))), 7);
    EXPECT_EQ(book->pageOffsetFor(PageLocation(9, 0)), BookPaginationEntity::notFound);
    // A stored location far beyond the book names no page instead of overflowing.
    EXPECT_EQ(book->pageOffsetFor(PageLocation(2, INT64_MAX)), BookPaginationEntity::notFound);
    EXPECT_EQ(book->pageOffsetFor(PageLocation(2, INT64_MAX - 3)), BookPaginationEntity::notFound);
    EXPECT_EQ(book->pagePaginationEntityFor(Location(PageLocation(2, 4))), d2->pages()[4]);
    EXPECT_EQ(book->pagePaginationEntityFor(Location(PageLocation(2, 5))), nullptr);
    EXPECT_EQ(book->pagePaginationEntityFor(Location(PageLocation(9, 0))), nullptr);
    EXPECT_EQ(book->firstLocation(), PageLocation(1, 0));
    EXPECT_EQ(book->lastLocation(), PageLocation(3, 1));
    EXPECT_EQ(book->documentWith(DocumentEntityID(2)), d2);
    EXPECT_EQ(book->description(),
        "<BookPaginationEntity>\n    self.paginationComplete = true\n    self.pageCount = 10\n    self.documents = 3\n"
        "    self.isVertical = false\n    self.chapters = 0\n    self.navigationDirection = leftToRight");
}

TEST(BookPaginationEntity, PageCountRecalculation)
{
    OsLogStore::clear();
    using namespace BookPaginationEntityTestsDetail;
    auto d1 = makeDocument(1, 3), d2 = makeDocument(2, 5, false), d3 = makeDocument(3, 2);
    auto book = makeBook({ d1, d2, d3 }, 1, {}, 99);
    // Incomplete: the page count keeps its given value; the offsets still chain.
    EXPECT_FALSE(book->paginationComplete());
    EXPECT_EQ(book->pageCount(), 99);
    EXPECT_EQ(d3->startingPageOffset(), 8);
    EXPECT_EQ(book->spreads().count(), 10);

    d2->finishPagination(true);
    book->updatePaginationState();
    EXPECT_TRUE(book->paginationComplete());
    EXPECT_EQ(book->pageCount(), 10);
    EXPECT_EQ(logCount("Mismatch in our previously calculated pageCount"), 0u);

    // A later report of more pages is noticed and the count recomputed.
    auto bigger = makeDocument(3, 4);
    d3->copyPaginationData(*bigger);
    book->updatePaginationState();
    EXPECT_EQ(logCount("Mismatch in our previously calculated pageCount: 10 and checkedPageCount:12 -- recalculating"), 1u);
    EXPECT_EQ(book->pageCount(), 12);
    EXPECT_EQ(book->spreads().count(), 12);

    // A document that starts paginating again makes the book incomplete.
    d1->setPaginationComplete(false);
    book->updatePaginationState();
    EXPECT_FALSE(book->paginationComplete());
    EXPECT_EQ(book->pageCount(), 12);
}

TEST(BookPaginationEntity, DocumentsWithoutPagesAndRepeatedOrdinals)
{
    OsLogStore::clear();
    using namespace BookPaginationEntityTestsDetail;
    auto empty = makeDocument(1, 0), d2 = makeDocument(2, 3), again = makeDocument(2, 4);
    auto book = makeBook({ empty, d2, again });
    EXPECT_FALSE(book->firstLocation()); // the first document has no pages yet
    EXPECT_EQ(book->documentFor(2), d2);
    EXPECT_EQ(book->pageOffsetFor(PageLocation(2, 1)), 1);
    EXPECT_EQ(logCount("Mismatch in our starting offsets map. Current Page offsets - [(1, 0, 0), (2, 0, 3), (2, 3, 4)]"), 1u);
    EXPECT_EQ(book->pageCount(), 7);

    auto lastEmpty = makeBook({ makeDocument(1, 2), makeDocument(2, 0) });
    EXPECT_FALSE(lastEmpty->lastLocation());
}

TEST(BookPaginationEntity, ChaptersStaySortedAndRunByLocation)
{
    using namespace BookPaginationEntityTestsDetail;
    auto book = makeBook({ makeDocument(1, 3), makeDocument(2, 5), makeDocument(3, 2) }, 1,
        { chapter("C", 2, 2), chapter("A", 1, 1), chapter("B1", 2, 0), chapter("B2", 2, 0), chapter("D", 3, 0) });
    EXPECT_EQ(names(book->chapters()), (std::vector<std::string> { "A", "B1", "B2", "C", "D" }));

    struct Case {
        PageLocation start, end;
        std::vector<std::string> chapters;
    } cases[] = {
        { { 2, 0 }, { 2, 0 }, { "B1", "B2" } },     // two entries start here
        { { 1, 0 }, { 1, 0 }, {} },                 // before the first entry
        { { 1, 2 }, { 1, 2 }, { "A" } },            // in progress
        { { 2, 3 }, { 3, 1 }, { "C", "D" } },
        { { 1, 1 }, { 3, 0 }, { "A", "B1", "B2", "C", "D" } },
        { { 3, 0 }, { 2, 0 }, {} },                 // start after end
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.start.description() + "-" + c.end.description());
        EXPECT_EQ(names(book->chaptersFromTo(c.start, c.end)), c.chapters);
    }
    EXPECT_EQ(names(book->chaptersAtBookPageOffset(3)), (std::vector<std::string> { "B1", "B2" }));
    EXPECT_EQ(names(book->chaptersAtBookPageOffset(4)), (std::vector<std::string> { "B2" }));
    EXPECT_TRUE(book->chaptersAtBookPageOffset(10).empty());

    book->setChapters({ chapter("Z", 3, 1), chapter("Y", 1, 0) });
    EXPECT_EQ(names(book->chapters()), (std::vector<std::string> { "Y", "Z" }));

    book->updateChapterNavigationInfo({ { "a", "1" }, { "b", "2" } });
    book->updateChapterNavigationInfo({ { "a", "3" } });
    EXPECT_EQ(book->chapterNavigationInfo(), (std::map<std::string, std::string> { { "a", "3" }, { "b", "2" } }));
    book->updateTOC(true, std::nullopt);
    EXPECT_TRUE(book->isTOCVertical());
    EXPECT_FALSE(book->tocIdCssRules());
}

TEST(BookPaginationEntity, AnnotationSearches)
{
    using namespace BookPaginationEntityTestsDetail;
    auto d1 = makeDocument(1, 2), d2 = makeDocument(2, 2);
    d2->addBookmark(BookmarkPaginationEntity::create("shared", { documentRect(2, 10, 10, 5, 5) }), true);
    d1->addHighlight(HighlightPaginationEntity::create("shared", { documentRect(1, 10, 10, 5, 5) }), true);
    d1->addHighlight(HighlightPaginationEntity::create("h", { documentRect(1, 10, 10, 5, 5) }), true);
    auto book = makeBook({ d1, d2 });
    EXPECT_EQ(book->documentContainingBookmark("shared"), d2);
    EXPECT_EQ(book->documentContainingHighlight("shared"), d1);
    EXPECT_EQ(book->documentContainingAnnotation("shared"), d2);
    EXPECT_EQ(book->documentContainingAnnotation("h"), d1);
    EXPECT_FALSE(book->documentContainingAnnotation("none"));
}

// Spread navigation. Book: documents 1 (5 pages), 2 (3 pages), 3 (4 pages)
// in two columns: s0 [____|<1:0>], s1 [<1:1>|<1:2>], s2 [<1:3>|<1:4>],
// s3 [<2:0>|<2:1>], s4 [<2:2>|<3:0>], s5 [<3:1>|<3:2>], s6 [<3:3>|____];
// contents entries A <1:0>, B <1:3>, C <2:1>, D <3:0>. The navigation
// direction plays no part, so every case runs for both page progressions.
class BookPaginationSpreadNavigation : public testing::TestWithParam<BookNavigationDirection> {
protected:
    void SetUp() override
    {
        OsLogStore::clear();
        using namespace BookPaginationEntityTestsDetail;
        book = makeBook({ makeDocument(1, 5), makeDocument(2, 3), makeDocument(3, 4) }, 2,
            { chapter("A", 1, 0), chapter("B", 1, 3), chapter("C", 2, 1), chapter("D", 3, 0) }, 0, GetParam(),
            "navigation-" + std::string(descriptionOf(GetParam())));
        for (auto const& spread : book->spreads())
            s.push_back(spread);
        ASSERT_EQ(s.size(), 7u);
    }
    std::string at(std::optional<SpreadPaginationEntity> const& spread) const
    {
        if (!spread)
            return "none";
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == *spread)
                return "s" + std::to_string(i);
        }
        return spread->description();
    }
    std::shared_ptr<BookPaginationEntity> book;
    std::vector<SpreadPaginationEntity> s;
};

TEST_P(BookPaginationSpreadNavigation, SpreadContainingWithTheFallbackChain)
{
    struct Case {
        PageLocation location;
        char const* exact;
        char const* adjusted;
        char const* log;
    } cases[] = {
        { { 1, 2 }, "s1", "s1", "Returning #spread" },
        { { 1, 7 }, "none", "s2", "Requested pageOffset 7 > pageCount 5 - defaulting to last spread for document" },
        { { 1, 5 }, "none", "s2", "Unable to find spread containing 5. Paginated Document has 5 pages -- falling back to End of document" },
        { { 1, -1 }, "none", "s0", "Unable to find spread containing -1. Paginated Document has 5 pages -- falling back to Start of document" },
        { { 9, 0 }, "none", "s0", "Completely failed to get any spreads for ordinal 9 - Returning `spreads.first!`" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.location.description());
        EXPECT_EQ(at(book->spreadContaining(c.location)), c.exact);
        EXPECT_EQ(at(book->adjustedSpreadContaining(c.location)), c.adjusted);
        EXPECT_GE(logCount(c.log), 1u);
    }
    // The missing-spread error is written once per configuration key.
    EXPECT_EQ(logCount("Failed to find spread for <1:7> in"), 2u); // the once-only error and adjustedSpread's own
    EXPECT_EQ(logCount("Maybe try `adjustedSpread(containing:`"), 1u);
    EXPECT_EQ(logCount("Unable to find paginated document for 9"), 1u);
}

TEST_P(BookPaginationSpreadNavigation, MovingBySpreads)
{
    using M = LocationMovement;
    auto older = SpreadPaginationEntity::nonInitial({ { 1, 3 }, { 1, 4 } }, 2, "an older pagination");
    struct Case {
        char const* name;
        std::optional<SpreadPaginationEntity> result;
        char const* expected;
    } cases[] = {
        { "last forward", book->spreadOffsetBy(s[6], 1), "none" },
        { "second back one", book->spreadOffsetBy(s[1], -1), "s0" },
        { "second back two", book->spreadOffsetBy(s[1], -2), "none" },
        { "first back zero", book->spreadOffsetBy(s[0], 0), "s0" },
        { "to the last", book->spreadOffsetBy(s[0], 6), "s6" },
        { "past the end", book->spreadOffsetBy(s[0], 7), "none" },
        { "older pagination, zero", book->spreadOffsetBy(older, 0), "s2" },
        { "older pagination, one", book->spreadOffsetBy(older, 1), "s3" },
        { "all blank", book->spreadOffsetBy({ { SpreadPaginationEntity::Column::blank() }, "x" }, 1), "none" },
        { "two back by movement", book->spreadByMoving(s[3], { M::Direction::backward, M::Magnitude::spread, 2 }), "s1" },
        { "forward by movement", book->spreadByMoving(s[3], M::spreadForward), "s4" },
        { "smallest count", book->spreadByMoving(s[3], { M::Direction::backward, M::Magnitude::spread, INT64_MIN }), "none" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(at(c.result), c.expected);
    }
    EXPECT_EQ(logCount("and spread doesn't have a first location"), 1u);
    EXPECT_EQ(book->spreadByMoving(s[3], { M::Direction::backward, M::Magnitude::spread, 2 }), book->spreadOffsetBy(s[3], -2));
}

TEST_P(BookPaginationSpreadNavigation, MovingByChapters)
{
    using M = LocationMovement;
    struct Case {
        char const* name;
        size_t from;
        LocationMovement movement;
        char const* expected;
    } cases[] = {
        { "chapter end within the book", 3, M::chapterEnd, "s4" },       // page before D's first page: <2:2>
        { "chapter end of the last chapter", 5, M::chapterEnd, "s6" },   // the book's last location
        { "chapter start", 3, M::chapterStart, "s2" },                   // B starts at <1:3>
        { "next chapter", 3, M::chapterForward, "s4" },                  // D after the spread's last chapter C
        { "previous chapter", 3, M::chapterBackward, "s0" },             // A before the spread's first chapter B
        { "two chapters back from B", 3, { M::Direction::backward, M::Magnitude::chapter, 2 }, "none" },
        { "past the last chapter", 6, M::chapterForward, "none" },
        { "chapter start on the first page", 0, M::chapterStart, "s0" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(at(book->spreadByMoving(s[c.from], c.movement)), c.expected);
    }
    EXPECT_EQ(logCount("Failed to find an end location for movement"), 2u);
}

TEST_P(BookPaginationSpreadNavigation, DirectionsBetweenSpreads)
{
    EXPECT_EQ(book->directionFromTo(s[0], s[6]), LocationMovement::Direction::forward);
    EXPECT_EQ(book->directionFromTo(s[6], s[0]), LocationMovement::Direction::backward);
    EXPECT_FALSE(book->directionFromTo(s[2], s[2]));
    EXPECT_FALSE(book->directionFromTo(s[2], SpreadPaginationEntity::initial(PageLocation(1, 0), 1, "other")));
    EXPECT_EQ(logCount("Failed to find indices of start"), 2u);
}

INSTANTIATE_TEST_SUITE_P(BothPageProgressions, BookPaginationSpreadNavigation,
    testing::Values(BookNavigationDirection::leftToRight, BookNavigationDirection::rightToLeft));

TEST(BookPaginationEntity, ChapterMovementsFromBeforeTheContentsAndOnSharedPages)
{
    OsLogStore::clear();
    using namespace BookPaginationEntityTestsDetail;
    auto book = makeBook({ makeDocument(1, 4), makeDocument(2, 4) }, 2,
        { chapter("Late", 1, 2), chapter("E1", 2, 1), chapter("E2", 2, 1) }, 0, BookNavigationDirection::leftToRight, "shared-pages");
    // s1 [<1:1>|<1:2>] starts before the first entry, even though one starts on its second page.
    EXPECT_FALSE(book->spreadByMoving(spreadOf("[<1:1>|<1:2>]", *book), LocationMovement::chapterForward));
    EXPECT_EQ(logCount("Failed to find a movement by chapter in direction 'forward' starting from [<1:1>|<1:2>]"), 1u);
    // Two entries starting on the spread's first page both belong to it; the
    // chapter start is that page.
    auto shared = spreadOf("[<2:1>|<2:2>]", *book);
    EXPECT_EQ(names(book->chaptersFromTo(PageLocation(2, 1), PageLocation(2, 2))), (std::vector<std::string> { "E1", "E2" }));
    EXPECT_EQ(text(book->spreadByMoving(shared, LocationMovement::chapterStart)), "[<2:1>|<2:2>]");
    EXPECT_EQ(text(book->spreadByMoving(shared, LocationMovement::chapterBackward)), "[<1:1>|<1:2>]");
}

TEST(BookPaginationEntity, SpreadErrorIsWrittenOncePerConfiguration)
{
    OsLogStore::clear();
    using namespace BookPaginationEntityTestsDetail;
    auto book = makeBook({ makeDocument(1, 2) }, 1, {}, 0, BookNavigationDirection::leftToRight, "once-only-key");
    EXPECT_FALSE(book->spreadContaining(PageLocation(1, 5)));
    EXPECT_FALSE(book->spreadContaining(PageLocation(1, 6)));
    EXPECT_EQ(logCount("Maybe try `adjustedSpread(containing:`"), 1u);

    auto empty = makeBook({}, 2, {}, 0, BookNavigationDirection::leftToRight, "no-spreads-key");
    auto fallback = empty->adjustedSpreadContaining(PageLocation(4, 2));
    EXPECT_EQ(fallback, (SpreadPaginationEntity { { SpreadPaginationEntity::Column::location(PageLocation(4, 2)) }, "no-spreads-key" }));
    empty->adjustedSpreadContaining(PageLocation(4, 2));
    EXPECT_EQ(logCount("Returning a spread for page location and hoping for the best."), 1u);
}

TEST(BookPaginationEntity, ExtremeOrdinalsInTheLogWindow)
{
    using namespace BookPaginationEntityTestsDetail;
    for (int64_t ordinal : { INT64_MAX, INT64_MIN }) {
        SCOPED_TRACE(ordinal);
        auto book = makeBook({ makeDocument(ordinal, 2) }, 1, {}, 0, BookNavigationDirection::leftToRight, "extreme-" + std::to_string(ordinal));
        EXPECT_EQ(book->spreadsAround(ordinal).size(), 2u);
        EXPECT_EQ(text(book->adjustedSpreadContaining(PageLocation(ordinal, 5))), "[<" + std::to_string(ordinal) + ":1>]");
    }
}

TEST(BookPaginationEntity, BookmarksOfASpreadInColumnOrder)
{
    OsLogStore::clear();
    using namespace BookPaginationEntityTestsDetail;
    auto d1 = makeDocument(1, 3);
    auto second = BookmarkPaginationEntity::create("second", { documentRect(1, 1410, 0, 5, 5) });
    auto first = BookmarkPaginationEntity::create("first", { documentRect(1, 710, 0, 5, 5) });
    auto both = BookmarkPaginationEntity::create("both", { documentRect(1, 720, 0, 5, 5), documentRect(1, 1420, 0, 5, 5) });
    for (auto const& b : { second, first, both })
        d1->addBookmark(b);
    d1->updateDerivedValues();
    // The page count says 4 but only 3 pages exist: the missing page adds nothing.
    d1->setPageCount(4);
    auto book = makeBook({ d1 }, 2);
    std::vector<std::string> found;
    for (auto const& b : book->bookmarksFor(Location(PageLocation(1, 1))))
        found.push_back(b->uniqueIdentifier());
    EXPECT_EQ(found, (std::vector<std::string> { "first", "both", "second", "both" }));
    EXPECT_TRUE(book->bookmarksFor(Location(PageLocation(1, 3))).empty());
    EXPECT_TRUE(book->bookmarksFor(Location(PageLocation(1, 9))).empty());
    EXPECT_EQ(logCount("Unable to find spread for location <1:9> - Will not attempt to discover bookmarks"), 1u);
}
