#include "AnnotationProviding.h"
#include "BECFIUtilitiesJSOptions.h"
#include "BEContentCleanupJSOptions.h"
#include "BEWebViewFactoryPaginationOptions.h"
#include "BookAnnotationEntity.h"
#include "BookPaginationEntity.h"
#include "DocumentPaginationEntity.h"
#include "DocumentRectList.h"
#include "OsPassthroughSubject.h"
#include "OsUserDefaults.h"
#include "PaginatingService.h"
#include "PaginationCache.h"
#include "PaginationLayoutConfiguration.h"
#include "PaginationTestSupport.h"
#include "PaginationWebViewSupport.h"

#include <gtest/gtest.h>
#include <unicode/uloc.h>

#include <cmath>
#include <limits>

namespace {

struct PLCountingAnnotations : AnnotationProviding {
    std::shared_ptr<BookAnnotationEntity> book = BookAnnotationEntity::create("ptbook");
    std::shared_ptr<OsPassthroughSubject<AnnotationChange<AnnotationEntity>>> bookmarks =
        OsPassthroughSubject<AnnotationChange<AnnotationEntity>>::create();
    std::shared_ptr<OsPassthroughSubject<AnnotationChange<HighlightAnnotationEntity>>> highlights =
        OsPassthroughSubject<AnnotationChange<HighlightAnnotationEntity>>::create();
    mutable int subscriptions = 0;
    std::shared_ptr<BookAnnotationEntity> bookAnnotationEntity() const override { return book; }
    OsPublisher<AnnotationChange<AnnotationEntity>> bookmarkChangePublisher() const override
    {
        ++subscriptions;
        return bookmarks->eraseToAnyPublisher();
    }
    OsPublisher<AnnotationChange<HighlightAnnotationEntity>> highlightChangePublisher() const override
    {
        return highlights->eraseToAnyPublisher();
    }
    void upgradeAnnotationCFILocations(std::map<std::string, std::string> const&) override { }
};

struct PLService {
    PTBook book;
    std::shared_ptr<PTBookProvider> provider = std::make_shared<PTBookProvider>();
    std::shared_ptr<PaginationCacheProvider> cache;
    std::shared_ptr<PaginatingService> service;
    PLService(std::shared_ptr<BookContentLayoutProviding> layout, PageProgressDirection direction = PageProgressDirection::leftToRight,
        std::shared_ptr<AnnotationProviding> annotations = nullptr)
    {
        book = ptMakeBook("ptbook", direction);
        provider->book = book.book;
        cache = PaginationCacheProvider::create(PaginationCacheProvider::StorageType::inMemory, OsUserDefaults::standardUserDefaults());
        service = PaginatingService::create(provider, annotations, std::move(layout), ptStylesheets(), std::make_shared<PTHistory>(), cache);
    }
};

PaginationLayoutConfiguration plConfiguration(uint64_t webMode, double pageLength, double gutter, BEBookLayoutMode mode)
{
    return PaginationLayoutConfiguration::make(0, "", 1, 1, gutter, 1, false, mode == BEBookLayoutMode::horizontalScroll, mode, pageLength,
        webMode, PageProgressDirection::leftToRight, gutter, false, "k");
}

} // namespace

TEST(PaginatingMath, ProgressToPageOffset)
{
    struct Row { double progress; int64_t pageCount; int64_t offset; };
    Row const rows[] = {
        { 0, 11, 0 }, { 0.5, 11, 5 }, { 0.99, 11, 9 }, { 1, 11, 10 }, { 7, 11, 10 }, { -3, 11, 0 },
        { std::nan(""), 11, 0 }, { 0.5, 0, 0 }, { 0.5, 1, 0 }, { 0.5, BookPaginationEntity::notFound, 0 },
        { std::numeric_limits<double>::infinity(), 11, 10 },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.progress);
        EXPECT_EQ(PaginatingMath::pageOffset(row.progress, row.pageCount), row.offset);
    }
}

TEST(PaginatingMath, LayoutModesGiveDirectionsAndModes)
{
    using D = DocumentPaginationDirection;
    struct Row { BEBookLayoutMode mode; PageProgressDirection direction; D expected; DocumentPaginationMode paginationMode; };
    Row const rows[] = {
        { BEBookLayoutMode::reserved, PageProgressDirection::rightToLeft, D::leftToRight, DocumentPaginationMode::paginated },
        { BEBookLayoutMode::paged, PageProgressDirection::leftToRight, D::leftToRight, DocumentPaginationMode::paginated },
        { BEBookLayoutMode::paged, PageProgressDirection::rightToLeft, D::rightToLeft, DocumentPaginationMode::paginated },
        { BEBookLayoutMode::verticalScroll, PageProgressDirection::rightToLeft, D::vertical, DocumentPaginationMode::scroll },
        { BEBookLayoutMode::horizontalScroll, PageProgressDirection::leftToRight, D::leftToRight, DocumentPaginationMode::scroll },
        { BEBookLayoutMode::horizontalScroll, PageProgressDirection::rightToLeft, D::rightToLeft, DocumentPaginationMode::scroll },
    };
    for (auto const& row : rows) {
        EXPECT_EQ(DocumentPaginationDirectionFor(row.mode, row.direction), row.expected);
        EXPECT_EQ(DocumentPaginationModeFor(row.mode), row.paginationMode);
    }
    EXPECT_EQ(DocumentPaginationDirectionFromRawValue("vertical"), D::vertical);
    EXPECT_EQ(BookNavigationDirectionFromRawValue("vertical"), std::nullopt);
}

TEST(PaginationLayoutConfiguration, SanitisesTheModeAndDerivesItFromOptions)
{
    EXPECT_EQ(plConfiguration(2, 600, 0, BEBookLayoutMode::reserved).layoutMode, BEBookLayoutMode::paged);
    EXPECT_EQ(plConfiguration(0, 600, 0, BEBookLayoutMode::verticalScroll).layoutMode, BEBookLayoutMode::verticalScroll);

    struct Row { uint64_t mode; bool horizontal; BEBookLayoutMode expected; };
    Row const rows[] = { { 3, true, BEBookLayoutMode::paged }, { 0, true, BEBookLayoutMode::horizontalScroll },
        { 0, false, BEBookLayoutMode::verticalScroll } };
    for (auto const& row : rows) {
        auto options = BEWebViewFactoryPaginationOptions::create();
        options->setMode(row.mode);
        options->setIsHorizontalScroll(row.horizontal);
        options->setGapBetweenPages(12);
        auto cleanup = BEContentCleanupJSOptions::create();
        cleanup->setFontFamily(std::string("Serif"));
        auto configuration = PaginationLayoutConfiguration::make(*options, *cleanup, PageProgressDirection::leftToRight, 1, "key");
        EXPECT_EQ(configuration.layoutMode, row.expected);
        EXPECT_EQ(configuration.gutterWidth, configuration.gapBetweenPages);
    }
    auto text = plConfiguration(2, 600, 0, BEBookLayoutMode::paged).description();
    EXPECT_NE(text.find("\n    layoutMode:paged | 'paged'"), std::string::npos) << text;
    EXPECT_NE(text.find("\n    key:k"), std::string::npos);
}

TEST(PaginationWebViewSupport, FinalPageCountFollowsTheModeAndSurvivesAZeroPageLength)
{
    struct Row { uint64_t mode; double pageLength; double gutter; OsSize size; int64_t scriptCount; int64_t expected; };
    Row const rows[] = {
        { 0, 500, 0, { 300, 1200 }, 2, 3 },      // scrolling: the size decides
        { 0, 500, 0, { 300, 1000 }, 2, 2 },
        { 2, 600, 20, { 1840, 800 }, 7, 7 },     // paged: the script decides (a mismatch is logged)
        { 3, 600, 20, { 1840, 800 }, 3, 3 },
        { 4, 600, 0, { 600, 5000 }, 4, 4 },
        { 0, 0, 0, { 300, 1200 }, 5, 5 },        // no page length: the script's count stands
        { 2, 0, 0, { 0, 800 }, 4, 4 },
        { 9, 600, 0, { 600, 800 }, 6, 6 },       // unknown mode: logged, kept
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.mode);
        auto configuration = plConfiguration(row.mode, row.pageLength, row.gutter,
            row.mode == 0 ? BEBookLayoutMode::verticalScroll : BEBookLayoutMode::paged);
        EXPECT_EQ(calcFinalPageCount(configuration, row.size, row.scriptCount), row.expected);
    }
}

TEST(DocumentRectList, CleansHighlightRectangles)
{
    auto rect = [](double x, double y, double w, double h) { return DocumentRelativeRect { DocumentEntityID(1), OsRect { { x, y }, { w, h } } }; };
    auto clean = [](std::vector<DocumentRelativeRect> const& input, bool vertical) {
        DocumentRectList list(input, vertical);
        list.removeTinyRects();
        list.sort();
        list.removeEnclosingRects();
        list.mergeAdjacentRects();
        return list.rects();
    };
    struct Row { char const* name; std::vector<DocumentRelativeRect> input; bool vertical; std::vector<DocumentRelativeRect> expected; };
    std::vector<Row> rows = {
        { "empty", {}, false, {} },
        { "slivers go", { rect(0, 0, 10, 0.5), rect(0, 0, 1, 20), rect(5, 5, 1.5, 1.5) }, false, { rect(5, 5, 1.5, 1.5) } },
        { "gap under 15 joins", { rect(0, 0, 100, 20), rect(114.9, 0, 50, 20) }, false, { rect(0, 0, 164.9, 20) } },
        { "gap of 15 stays apart", { rect(0, 0, 100, 20), rect(115, 0, 50, 20) }, false, { rect(0, 0, 100, 20), rect(115, 0, 50, 20) } },
        { "touching lines are not one line", { rect(0, 20, 50, 20), rect(0, 0, 50, 20) }, false, { rect(0, 0, 50, 20), rect(0, 20, 50, 20) } },
        { "the enclosing block goes", { rect(0, 0, 500, 300), rect(10, 10, 100, 20) }, false, { rect(10, 10, 100, 20) } },
        { "equal neighbours: the first stays", { rect(0, 0, 50, 20), rect(0, 0, 50, 20) }, false, { rect(0, 0, 50, 20) } },
        { "lines sort top to bottom, left to right", { rect(200, 40, 50, 20), rect(0, 40, 50, 20), rect(300, 0, 50, 20) }, false,
            { rect(300, 0, 50, 20), rect(0, 40, 50, 20), rect(200, 40, 50, 20) } },
        { "vertical: one column joins downwards", { rect(0, 0, 20, 100), rect(0, 110, 20, 50) }, true, { rect(0, 0, 20, 160) } },
    };
    for (auto const& row : rows)
        EXPECT_EQ(clean(row.input, row.vertical), row.expected) << row.name;

    // A tall rectangle shares a line with two that share none: the order is
    // not a strict weak order, and sorting such input must still be safe.
    std::vector<DocumentRelativeRect> tangled;
    for (int i = 0; i < 40; ++i)
        tangled.push_back(rect(double((i * 37) % 400), double((i * 11) % 60), 5, i % 3 == 0 ? 80 : 10));
    DocumentRectList list(tangled, false);
    list.sort();
    EXPECT_EQ(list.rects().size(), tangled.size());
}

TEST(PaginatingService, ProvisionalPaginationForOneAndTwoColumns)
{
    BookEntity::Properties p;
    p.assetID = "bk";
    for (int64_t ordinal : { 4, 2, 7 }) {
        auto document = DocumentEntity::create("d" + std::to_string(ordinal) + ".xhtml", ordinal, false, "d");
        p.linearDocuments.push_back(document);
    }
    p.pageProgressionDirection = PageProgressDirection::rightToLeft;
    auto book = BookEntity::create(p);
    for (int64_t columns : { 1, 2 }) {
        auto entity = PaginatingService::provisionalPaginationEntity(columns, DocumentPaginationDirection::leftToRight,
            DocumentPaginationMode::paginated, "bk-key", *book, { 300, 400 }, 320);
        std::vector<int64_t> ordinals, counts, starts;
        for (auto const& document : entity->documents()) {
            ordinals.push_back(document->ordinal());
            counts.push_back(document->pageCount());
            starts.push_back(document->startingPageOffset());
            EXPECT_FALSE(document->paginationComplete());
            for (auto const& page : document->pages())
                EXPECT_EQ(page->pageRect().value, (OsRect { { 0, 0 }, { 300, 400 } }));
        }
        EXPECT_EQ(ordinals, (std::vector<int64_t> { 2, 4, 7 }));
        EXPECT_EQ(counts, columns == 1 ? (std::vector<int64_t> { 1, 1, 1 }) : (std::vector<int64_t> { 1, 2, 2 }));
        EXPECT_EQ(starts, columns == 1 ? (std::vector<int64_t> { 0, 1, 2 }) : (std::vector<int64_t> { 0, 1, 3 }));
        EXPECT_EQ(entity->pageCount(), columns == 1 ? 3 : 5);
        EXPECT_FALSE(entity->paginationComplete());
        EXPECT_EQ(entity->navigationDirection(), BookNavigationDirection::rightToLeft);
    }
}

TEST(PaginatingService, PageRectanglesByDirectionAndMode)
{
    auto ids = DocumentEntityID(0);
    {
        // Right to left, paged: the first page is the rightmost.
        PLService fixture(ptLayout(BEBookLayoutMode::paged, { 300, 400 }), PageProgressDirection::rightToLeft);
        auto configuration = plConfiguration(3, 300, 20, BEBookLayoutMode::paged);
        std::vector<double> xs;
        for (int64_t i = 0; i < 3; ++i)
            xs.push_back(fixture.service->pageRect(ids, i, configuration, { 300, 400 }, { 940, 400 }, 3).value.origin.x);
        EXPECT_EQ(xs, (std::vector<double> { 640, 320, 0 }));
    }
    {
        // Right to left, scrolling: the overflow shortens the last page.
        PLService fixture(ptLayout(BEBookLayoutMode::horizontalScroll, { 300, 400 }), PageProgressDirection::rightToLeft);
        auto configuration = plConfiguration(0, 300, 0, BEBookLayoutMode::horizontalScroll);
        std::vector<OsRect> rects;
        for (int64_t i = 0; i < 3; ++i)
            rects.push_back(fixture.service->pageRect(ids, i, configuration, { 300, 400 }, { 750, 400 }, 3).value);
        EXPECT_EQ(rects, (std::vector<OsRect> { { { 450, 0 }, { 300, 400 } }, { { 150, 0 }, { 300, 400 } }, { { 0, 0 }, { 150, 400 } } }));
    }
    {
        PLService fixture(ptLayout(BEBookLayoutMode::verticalScroll, { 300, 500 }));
        auto configuration = plConfiguration(0, 500, 0, BEBookLayoutMode::verticalScroll);
        std::vector<OsRect> rects;
        for (int64_t i = 0; i < 3; ++i)
            rects.push_back(fixture.service->pageRect(ids, i, configuration, { 300, 500 }, { 300, 1200 }, 3).value);
        EXPECT_EQ(rects, (std::vector<OsRect> { { { 0, 0 }, { 300, 500 } }, { { 0, 500 }, { 300, 500 } }, { { 0, 1000 }, { 300, 200 } } }));
    }
}

TEST(PaginatingService, OptionsFollowTheLayoutAndTheBooksLanguage)
{
    PLService fixture(ptLayout(BEBookLayoutMode::horizontalScroll, { 300, 400 }), PageProgressDirection::rightToLeft);
    auto& service = *fixture.service;
    auto paged = ptLayout(BEBookLayoutMode::paged, { 300, 400 });
    EXPECT_EQ(service.paginationJSOptions(*paged, BookType::reflowable, PageProgressDirection::rightToLeft)->mode(), 3u);
    auto scrolling = service.paginationJSOptions(*fixture.service->contentLayout(), BookType::reflowable, PageProgressDirection::rightToLeft);
    EXPECT_EQ(scrolling->mode(), 0u);
    EXPECT_TRUE(scrolling->isHorizontalScroll());
    EXPECT_EQ(service.paginationJSOptions(*paged, BookType::fixedLayout, PageProgressDirection::leftToRight)->pageLength(), 0);
    // The cleanup script marks text with the book's own language only.
    EXPECT_EQ(service.cleanupJSOptions(*paged, BookType::reflowable)->language(), "en");
    EXPECT_EQ(PaginatingService::makeCleanupJSOptions(*paged, BookType::reflowable, std::nullopt)->language(), std::nullopt);
    EXPECT_EQ(PaginatingService::makeCFIUtilityJSOptions("bk", 2, nullptr)->chapterIndex(), 0u);
}

TEST(PaginatingService, InvalidKeysAndFailedFonts)
{
    auto layout = ptLayout(BEBookLayoutMode::paged, { 300, 400 });
    layout->family = "Fancy";
    PLService fixture(layout);
    auto& service = *fixture.service;
    service.invalidateCacheResults("A");
    service.invalidateCacheResults("B");
    service.invalidateCacheResults("A");
    EXPECT_EQ(service.invalidKeys(), (std::vector<std::string> { "A", "B" }));
    service.markValidCacheResults("A");
    EXPECT_EQ(service.invalidKeys(), (std::vector<std::string> { "B" }));

    struct Row { std::set<std::string> now, before; PaginatingService::FontResultKind kind; };
    Row const rows[] = { { { "a" }, { "a" }, PaginatingService::FontResultKind::noop }, { { "a", "b" }, { "a" }, PaginatingService::FontResultKind::added },
        { {}, { "a" }, PaginatingService::FontResultKind::removed }, { { "b" }, { "a" }, PaginatingService::FontResultKind::addedAndRemoved } };
    for (auto const& row : rows)
        EXPECT_EQ(PaginatingService::fontResult(row.now, row.before).kind, row.kind);
}

TEST(PaginatingService, AnnotationChangesAreObservedOnceWhateverTheRuns)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    defaults->setBool(true, "YQT.OnlyPaginateLiveContent");
    auto annotations = std::make_shared<PLCountingAnnotations>();
    PLService fixture(ptLayout(BEBookLayoutMode::paged, { 300, 400 }), PageProgressDirection::leftToRight, annotations);
    fixture.service->startIfNeeded();
    fixture.service->forceRepagination("ptbook");
    fixture.service->forceRepagination("ptbook");
    defaults->setBool(false, "YQT.OnlyPaginateLiveContent");
    EXPECT_EQ(annotations->subscriptions, 1);
}

TEST(PaginatingService, CoordinateFoldingIsBoundedForEmptyLayouts)
{
    for (auto mode : { BEBookLayoutMode::paged, BEBookLayoutMode::verticalScroll }) {
        PLService fixture(ptLayout(mode, { 0, 0 }));
        auto document = fixture.service->bookPaginationEntity()->documents().front();
        // A content size of zero once made the folding loops run for ever.
        auto rect = fixture.service->adjustToDocumentCoordinateSpace(OsRect { { 1e9, 1e9 }, { 5, 5 } },
            300.0, *document);
        EXPECT_EQ(rect.value.size, (OsSize { 5, 5 }));
    }
    PLService paged(ptLayout(BEBookLayoutMode::paged, { 300, 400 }));
    auto document = paged.service->bookPaginationEntity()->documents().front();
    auto folded = paged.service->adjustToDocumentCoordinateSpace(OsRect { { 10, 1000 }, { 5, 5 } }, 300.0, *document);
    EXPECT_EQ(folded.value.origin, (OsPoint { 810, 200 }));
}

TEST(PaginatingService, PagesLeftInAChapterAreCountedInTheUsersLocale)
{
    char const* previous = uloc_getDefault();
    std::string restore = previous ? previous : "";
    UErrorCode status = U_ZERO_ERROR;
    uloc_setDefault("de_DE", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    EXPECT_EQ(PaginatingService::pagesRemainingInChapterString(1234), "1.234 pages left in chapter");
    uloc_setDefault("hi_IN@numbers=deva", &status);
    EXPECT_EQ(PaginatingService::pagesRemainingInChapterString(12), "\xE0\xA5\xA7\xE0\xA5\xA8 pages left in chapter");
    uloc_setDefault(restore.c_str(), &status);
    EXPECT_EQ(PaginatingService::pagesRemainingInChapterString(0), "Last page in chapter");
    EXPECT_EQ(PaginatingService::pagesRemainingInChapterString(1), "1 page left in chapter");
    EXPECT_EQ(PaginatingService::pagesRemainingInChapterString(UINT64_MAX), std::nullopt);
}
