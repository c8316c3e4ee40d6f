#include "BookEPUBModelTestSupport.h"
#include "OsCodedForm.h"

#include <cmath>
#include <gtest/gtest.h>

using BookEPUBModelTestSupport::documentRect;
using BookEPUBModelTestSupport::logCount;
using BookEPUBModelTestSupport::makeDocument;

namespace DocumentPaginationEntityTestsDetail {

// A document with one element of every kind, physical page names and dates.
std::shared_ptr<DocumentPaginationEntity> richDocument()
{
    auto document = makeDocument(3, 5);
    document->addHighlight(HighlightPaginationEntity::create("h1", { documentRect(3, 100, 10, 50, 10), documentRect(3, 710, 10, 50, 10) }));
    document->addBookmark(BookmarkPaginationEntity::create("b1", { documentRect(3, 1410, 0, 20, 20) }));
    document->addAnchor(AnchorPaginationEntity::create("a1", documentRect(3, 2110, 300, 10, 10)));
    document->addMediaElement(MediaElementPaginationEntity::create("m1", documentRect(3, 0, 500, 600, 300)));
    document->addExpandableContent(ExpandableContentPaginationEntity::create("e1", documentRect(3, 2800, 0, 100, 100)));
    document->addHistory(HistoryPaginationEntity::create("x1", documentRect(3, 720, 0, 1, 1)), OsDate { 50 });
    document->setLatestModifiedAnnotationDate(OsDate { 40 });
    document->pages()[1]->addPhysicalPageName("ii");
    document->updateDerivedValues();
    return document;
}

std::vector<int64_t> referencedPages(std::shared_ptr<DocumentPaginationEntity> const& document)
{
    std::vector<int64_t> pages;
    for (auto const& page : document->pages()) {
        if (!page->highlightPaginationEntityReferences().empty())
            pages.push_back(page->pageOffset());
    }
    return pages;
}

} // namespace DocumentPaginationEntityTestsDetail

TEST(DocumentPaginationEntity, CodedFormHasAllEighteenKeysAndRoundTrips)
{
    auto document = DocumentPaginationEntityTestsDetail::richDocument();
    document->setStartingPageOffset(42);
    document->setTextNodeCharacterCounts(std::map<std::string, int64_t> { { "n1", 10 } });
    auto value = OsEncodeToValue(document);
    ASSERT_TRUE(value) << value.error();
    EXPECT_EQ(value->dictionaryValue().keys(),
        (std::vector<std::string> { "ordinal", "pageSize", "pageWidthIncludingGutter", "paginationComplete", "pageCount",
            "paginationDirection", "contentSize", "paginationMode", "pages", "highlightEntities", "bookmarkEntities",
            "latestModifiedAnnotationDate", "latestModifiedHistoryDate", "anchorEntitiesByName", "mediaEntitiesByName",
            "expandableEntitiesByName", "historyEntitiesByName", "isVerticalDocument" }));
    EXPECT_EQ((*value)["paginationDirection"], OsValue("leftToRight"));
    EXPECT_EQ((*value)["paginationMode"], OsValue("paginated"));
    EXPECT_EQ((*value)["pageSize"], OsValue(OsArray { 650.0, 1000.0 }));

    auto plist = OsEncodeToPropertyList(document);
    ASSERT_TRUE(plist) << plist.error();
    auto json = OsEncodeToJSON(document);
    ASSERT_TRUE(json) << json.error();
    auto fromPlist = OsDecodeFromPropertyList<std::shared_ptr<DocumentPaginationEntity>>(*plist);
    auto fromJSON = OsDecodeFromJSON<std::shared_ptr<DocumentPaginationEntity>>(*json);
    for (auto const* decoded : { &fromPlist, &fromJSON }) {
        ASSERT_TRUE(*decoded) << decoded->error();
        auto const& d = **decoded;
        EXPECT_EQ(d->startingPageOffset(), 0);
        EXPECT_EQ(d->configurationKey(), "");
        EXPECT_FALSE(d->paginationFailed());
        EXPECT_FALSE(d->textNodeCharacterCounts());
        EXPECT_EQ(d->latestModifiedHistoryDate(), OsDate { 50 });
        EXPECT_EQ(d->pages()[1]->firstPhysicalPageName(), "ii");
        // References and element page offsets are rebuilt from the elements.
        EXPECT_EQ(d->highlightEntities()[0]->pageOffsets(), (std::set<int64_t> { 0, 1 }));
        EXPECT_EQ(d->pages()[2]->bookmarkEntityReferences().size(), 1u);
        EXPECT_EQ(d->pages()[3]->anchorEntityReferences().size(), 1u);
        EXPECT_EQ(d->pages()[0]->mediaEntityReferences().size(), 1u);
        EXPECT_EQ(d->pages()[4]->expandableEntityReferences().size(), 1u);
        EXPECT_EQ(d->pages()[1]->historyEntityReferences().size(), 1u);
        // Encoding again gives the same values under the 18 keys.
        EXPECT_EQ(OsEncodeToValue(d).value(), value.value());
    }
}

TEST(DocumentPaginationEntity, DecodingRejectsDamagedEntries)
{
    OsValue good = OsEncodeToValue(DocumentPaginationEntityTestsDetail::richDocument()).value();
    struct Case {
        char const* name;
        char const* key;
        std::optional<OsValue> value; // nothing: the key is removed
    } cases[] = {
        { "missing pages", "pages", std::nullopt },
        { "missing isVerticalDocument", "isVerticalDocument", std::nullopt },
        { "unknown direction", "paginationDirection", OsValue("upward") },
        { "unknown mode", "paginationMode", OsValue("Paginated") },
        { "negative page count", "pageCount", OsValue(-1) },
        { "absurd page count", "pageCount", OsValue(int64_t(1) << 40) },
        { "page count of text", "pageCount", OsValue("5") },
        { "broken page", "pages", OsValue(OsArray { OsDictionary { { "pageOffset", 0 } } }) },
        { "highlight without rects", "highlightEntities",
            OsValue(OsArray { OsDictionary { { "uniqueIdentifier", "h" }, { "rects", OsArray {} }, { "pageOffsets", OsArray {} } } }) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        OsDictionary damaged = good.dictionaryValue();
        if (c.value)
            damaged.set(c.key, *c.value);
        else
            damaged.remove(c.key);
        auto decoded = OsDecodeFromValue<std::shared_ptr<DocumentPaginationEntity>>(damaged);
        ASSERT_FALSE(decoded);
        EXPECT_EQ(decoded.error().domain(), OsCodingErrorDomain);
        EXPECT_NE(decoded.error().description().find(c.key), std::string::npos) << decoded.error();
    }
}

TEST(DocumentPaginationEntity, PageOffsetsInBothFormsOnTheSameInputs)
{
    struct Case {
        char const* name;
        std::vector<OsRect> rects;
        std::vector<int64_t> arithmetic;
        std::vector<int64_t> intersection;
    } cases[] = {
        { "spans two pages", { { 100, 0, 700, 10 } }, { 0, 1 }, { 0, 1 } },
        { "right edge on a boundary", { { 0, 0, 700, 10 } }, { 0, 1 }, { 0 } },
        { "reaching left of page 0", { { -1500, 0, 1600, 10 } }, { 0, 0, 0 }, { 0 } },
        { "two rects on one page", { { 1410, 0, 10, 10 }, { 1420, 0, 10, 10 } }, { 2, 2 }, { 2 } },
        { "beyond the last page", { { 7050, 0, 200, 10 } }, { 10 }, {} },
        { "no rects", {}, {}, {} },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto paginated = makeDocument(1, 10);
        EXPECT_EQ(paginated->pageOffsetsFor(c.rects), c.arithmetic);
        EXPECT_EQ(paginated->pageOffsetsByIntersectionFor(c.rects), c.intersection);
        // Every other kind of document is answered by intersection.
        auto rightToLeft = makeDocument(1, 10, true, 700, DocumentPaginationMode::paginated, DocumentPaginationDirection::rightToLeft);
        auto vertical = makeDocument(1, 10, true, 700, DocumentPaginationMode::paginated, DocumentPaginationDirection::vertical);
        auto scrolled = makeDocument(1, 10, true, 700, DocumentPaginationMode::scroll);
        auto noStride = makeDocument(1, 10, true, 0);
        for (auto const& other : { rightToLeft, vertical, scrolled, noStride })
            EXPECT_EQ(other->pageOffsetsFor(c.rects), other->pageOffsetsByIntersectionFor(c.rects));
    }
}

TEST(DocumentPaginationEntity, PageOffsetsRejectUnusableInput)
{
    OsLogStore::clear();
    double const inf = std::numeric_limits<double>::infinity();
    double const nan = std::numeric_limits<double>::quiet_NaN();
    auto document = makeDocument(1, 10);
    struct Case {
        char const* name;
        OsRect rect;
    } cases[] = {
        { "NaN origin", { nan, 0, 10, 10 } },
        { "NaN width", { 0, 0, nan, 10 } },
        { "infinite width", { 0, 0, inf, 10 } },
        { "beyond 2^53", { 1e300, 0, 10, 10 } },
        { "spanning far more pages than the document", { 0, 0, 1e15, 10 } },
        { "reaching far left", { -1e15, 0, 1e15 + 100, 10 } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(document->pageOffsetsFor({ c.rect }).empty());
        EXPECT_TRUE(document->pageOffsetsByIntersectionFor({ c.rect }).size() <= 10u);
    }
    EXPECT_EQ(logCount("Rejecting rect"), std::size(cases));
    // A good rect next to a bad one still counts.
    EXPECT_EQ(document->pageOffsetsFor({ { nan, 0, 1, 1 }, { 710, 0, 10, 10 } }), (std::vector<int64_t> { 1 }));

    // A stride below one point cannot be divided by; the page rectangles answer.
    for (double stride : { 0.5, -700.0, nan, inf }) {
        SCOPED_TRACE(stride);
        auto odd = makeDocument(1, 3, true, 700);
        DocumentPaginationEntity::Properties p;
        p.ordinal = 1;
        p.pageWidthIncludingGutter = stride;
        p.pageCount = 3;
        p.pages = odd->pages();
        p.configurationKey = "stride";
        auto entity = DocumentPaginationEntity::create(p);
        EXPECT_EQ(entity->pageOffsetsFor({ { 710, 0, 10, 10 } }), (std::vector<int64_t> { 1 }));
    }
}

TEST(DocumentPaginationEntity, RebuildingReferencesPlacesElementsByRectOrigins)
{
    OsLogStore::clear();
    auto document = makeDocument(3, 6);
    // Rect origins on pages 3 and 4; the bounding rect also covers page 5's start.
    auto highlight = HighlightPaginationEntity::create("h", { documentRect(3, 2150, 0, 300, 10), documentRect(3, 2810, 50, 700, 10) });
    // Candidates 5 and 6; page 6 does not exist.
    auto beyond = HighlightPaginationEntity::create("beyond", { documentRect(3, 3550, 0, 700, 10) });
    auto other = HighlightPaginationEntity::create("other", { documentRect(3, 10, 0, 10, 10) });
    auto foreign = HighlightPaginationEntity::create("foreign", { documentRect(9, 10, 0, 10, 10) });
    for (auto const& h : { highlight, beyond, other, foreign })
        document->addHighlight(h);
    document->updateDerivedValues();

    EXPECT_EQ(highlight->pageOffsets(), (std::set<int64_t> { 3, 4 }));
    ASSERT_EQ(document->pages()[3]->highlightPaginationEntityReferences().size(), 1u);
    EXPECT_EQ(document->pages()[3]->highlightPaginationEntityReferences()[0]->rects(), (std::vector { highlight->rects()[0] }));
    EXPECT_EQ(document->pages()[4]->highlightPaginationEntityReferences()[0]->rects(), (std::vector { highlight->rects()[1] }));
    EXPECT_EQ(beyond->pageOffsets(), (std::set<int64_t> { 5 }));
    EXPECT_EQ(logCount("Aborting reference updating due to index 6 beyond pageCount 6"), 1u);
    EXPECT_EQ(other->pageOffsets(), (std::set<int64_t> { 0 }));
    EXPECT_TRUE(foreign->pageOffsets().empty());

    // Rebuilding again gives the same references.
    document->updateDerivedValues();
    EXPECT_EQ(DocumentPaginationEntityTestsDetail::referencedPages(document), (std::vector<int64_t> { 0, 3, 4, 5 }));
    EXPECT_EQ(document->pages()[3]->highlightPaginationEntityReferences().size(), 1u);

    document->removeHighlight("h", true);
    EXPECT_EQ(DocumentPaginationEntityTestsDetail::referencedPages(document), (std::vector<int64_t> { 0, 5 }));
    EXPECT_EQ(document->pageContainingHighlight("h"), nullptr);
}

TEST(DocumentPaginationEntity, ElementReachingLeftOfPageZeroIsReferencedOnce)
{
    auto document = makeDocument(1, 3);
    auto bookmark = BookmarkPaginationEntity::create("b", { documentRect(1, -1500, 0, 1600, 10) });
    document->addBookmark(bookmark, true);
    EXPECT_EQ(document->pages()[0]->bookmarkEntityReferences().size(), 0u); // its origin lies on no page
    auto straddling = BookmarkPaginationEntity::create("s", { documentRect(1, -1500, 0, 10, 10), documentRect(1, 5, 0, 10, 10) });
    document->addBookmark(straddling, true);
    EXPECT_EQ(document->pages()[0]->bookmarkEntityReferences().size(), 1u);
    EXPECT_EQ(straddling->pageOffsets(), (std::set<int64_t> { 0 }));
}

TEST(DocumentPaginationEntity, StateChangesAndPublishers)
{
    auto document = makeDocument(2, 2, false);
    std::vector<std::pair<bool, bool>> completion; // (argument, value read inside)
    int willChange = 0;
    int dataUpdates = 0;
    auto completionSink = document->paginationCompletePublisher().sink([&](bool value) { completion.push_back({ value, document->paginationComplete() }); });
    auto objectSink = document->objectWillChange().sink([&](OsVoid) { ++willChange; });
    auto dataSink = document->dataUpdatedPublisher().sink([&](OsVoid) { ++dataUpdates; });

    document->finishPagination(false);
    EXPECT_TRUE(document->paginationFailed());
    EXPECT_TRUE(document->paginationComplete());
    EXPECT_EQ(completion, (std::vector<std::pair<bool, bool>> { { false, false }, { true, false } }));
    EXPECT_EQ(willChange, 1);
    document->clearPaginationFailure();
    EXPECT_FALSE(document->paginationFailed());
    EXPECT_TRUE(document->paginationComplete());
    document->notifyDataUpdated();
    EXPECT_EQ(dataUpdates, 1);

    auto fresh = makeDocument(2, 3, false);
    auto anchor = AnchorPaginationEntity::create("a", documentRect(2, 0, 0, 1, 1));
    fresh->addAnchor(anchor);
    fresh->setIsVerticalDocument(true);
    document->setPaginationFailed(true);
    document->copyPaginationData(*fresh);
    EXPECT_EQ(document->pageCount(), 3);
    EXPECT_EQ(document->pages(), fresh->pages());
    EXPECT_EQ(document->anchorEntitiesByName().at("a"), anchor);
    EXPECT_TRUE(document->isVerticalDocument());
    EXPECT_FALSE(document->paginationComplete());
    EXPECT_TRUE(document->paginationFailed()); // not part of the result
    EXPECT_EQ(completion.size(), 3u);

    document->addHistory(HistoryPaginationEntity::create("x", documentRect(2, 0, 0, 1, 1)), OsDate { 10 });
    document->addHistory(HistoryPaginationEntity::create("y", documentRect(2, 0, 0, 1, 1)), OsDate { 5 });
    document->addHistory(HistoryPaginationEntity::create("x", documentRect(2, 700, 0, 1, 1)), std::nullopt, true);
    EXPECT_EQ(document->latestModifiedHistoryDate(), OsDate { 10 });
    EXPECT_EQ(document->historyEntitiesByName().size(), 2u);
    EXPECT_EQ(document->pages()[1]->historyEntityReferences().size(), 1u);

    auto previous = makeDocument(1, 4);
    previous->setStartingPageOffset(6);
    document->updateStartingPageOffset(previous.get());
    EXPECT_EQ(document->startingPageOffset(), 10);
    document->updateStartingPageOffset(nullptr);
    EXPECT_EQ(document->startingPageOffset(), 0);
}

TEST(DocumentPaginationEntity, PageLookUps)
{
    OsLogStore::clear();
    auto document = DocumentPaginationEntityTestsDetail::richDocument();
    using Point = DocumentRelativePoint;
    struct Case {
        char const* name;
        std::shared_ptr<PagePaginationEntity> found;
        std::optional<int64_t> expected;
    } cases[] = {
        { "offset 0", document->pageForPageOffset(0), 0 },
        { "last offset", document->pageForPageOffset(4), 4 },
        { "offset -1", document->pageForPageOffset(-1), std::nullopt },
        { "offset pageCount", document->pageForPageOffset(5), std::nullopt },
        { "point on the shared edge", document->pageContaining(Point { DocumentEntityID(3), { 1400, 5 } }), 2 },
        { "point of another document", document->pageContaining(Point { DocumentEntityID(4), { 10, 5 } }), std::nullopt },
        { "point outside every page", document->pageContaining(Point { DocumentEntityID(3), { 10, 5000 } }), std::nullopt },
        { "rect over two pages", document->pageContaining(documentRect(3, 1500, 0, 800, 10)), 2 },
        { "foreign rect", document->pageContaining(documentRect(1, 0, 0, 10, 10)), std::nullopt },
        { "bookmark", document->pageContainingBookmark("b1"), 2 },
        { "highlight", document->pageContainingHighlight("h1"), 0 },
        { "annotation", document->pageContainingAnnotation("b1"), 2 },
        { "unknown annotation", document->pageContainingAnnotation("zz"), std::nullopt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.found != nullptr, c.expected.has_value());
        if (c.found) {
            EXPECT_EQ(c.found->pageOffset(), *c.expected);
        }
    }
    EXPECT_EQ(logCount("Unable to find page for pageOffset:"), 2u);
    EXPECT_EQ(logCount("Impossible to find page for foreign point"), 1u);
    EXPECT_EQ(logCount("Unable to find page for point"), 1u);
    EXPECT_EQ(logCount("Impossible to find page for foreign rect"), 1u);

    // A bookmark takes precedence over a highlight of the same identifier.
    document->addHighlight(HighlightPaginationEntity::create("b1", { documentRect(3, 10, 10, 5, 5) }), true);
    EXPECT_EQ(document->pageContainingAnnotation("b1")->pageOffset(), 2);
    // A bookmark without page offsets answers nothing, without a message.
    document->addBookmark(BookmarkPaginationEntity::create("unplaced", { documentRect(3, 10, 10, 5, 5) }));
    EXPECT_EQ(document->pageContainingBookmark("unplaced"), nullptr);
    EXPECT_EQ(logCount("Found bookmark pageOffset is not within known pages."), 0u);
}

TEST(DocumentPaginationEntity, PagesNeverIndexedPastWhatExists)
{
    OsLogStore::clear();
    // The page count runs ahead of the pages appended so far.
    auto document = makeDocument(1, 3);
    document->setPageCount(5);
    EXPECT_EQ(document->pageForPageOffset(4), nullptr);
    EXPECT_EQ(document->pageForPageOffset(3), nullptr);
    EXPECT_EQ(logCount("Unable to find page for pageOffset:3"), 1u);
    EXPECT_FALSE(document->locationForBookPageOffset(3));
    EXPECT_EQ(document->locationForBookPageOffset(2), PageLocation(1, 2));
    EXPECT_EQ(document->lastLocation(), PageLocation(1, 4));

    // A bookmark whose smallest offset is past the pages.
    auto bookmark = BookmarkPaginationEntity::create("b", { documentRect(1, 0, 0, 1, 1) }, { 7 });
    document->addBookmark(bookmark);
    EXPECT_EQ(document->pageContainingBookmark("b"), nullptr);
    EXPECT_EQ(logCount("Found bookmark pageOffset is not within known pages."), 1u);

    document->appendPage(PagePaginationEntity::create(3, documentRect(1, 2100, 0, 700, 1000)));
    document->appendPage(PagePaginationEntity::create(4, documentRect(1, 2800, 0, 700, 1000)));
    EXPECT_EQ(logCount("exceeds pageCount"), 0u);
    document->appendPage(PagePaginationEntity::create(5, documentRect(1, 3500, 0, 700, 1000)));
    EXPECT_EQ(logCount("Pages.count 6 exceeds pageCount 5 for ordinal 1"), 1u);
    EXPECT_EQ(document->pages().size(), 6u);
}

TEST(DocumentPaginationEntity, LocationsAndDescriptions)
{
    OsLogStore::clear();
    auto empty = makeDocument(4, 0, false);
    EXPECT_FALSE(empty->firstLocation());
    EXPECT_FALSE(empty->lastLocation());
    EXPECT_TRUE(empty->locations().empty());
    EXPECT_EQ(logCount("Pagination incomplete for 4"), 1u);
    EXPECT_TRUE(empty->description().ends_with("\n    historyEntitiesByName = 0"));
    EXPECT_EQ(empty->description().rfind("<DocumentPaginationEntity>\n    ordinal = 4\n    pageSize = (650.0, 1000.0)\n    paginationComplete = false", 0), 0u);

    auto document = makeDocument(4, 3);
    EXPECT_EQ(document->locations(), (std::vector<PageLocation> { { 4, 0 }, { 4, 1 }, { 4, 2 } }));
    EXPECT_EQ(logCount("Pagination incomplete"), 1u);
    EXPECT_EQ(document->firstLocation(), PageLocation(4, 0));
    EXPECT_EQ(document->lastLocation(), PageLocation(4, 2));
    EXPECT_NE(document->description().find("\n    pages = 3\n"), std::string::npos);
    EXPECT_NE(document->debugDescription().find("<PagePaginationEntity>"), std::string::npos);
    EXPECT_EQ(document->id(), DocumentEntityID(4));
}
