#include "BEProtocolCacheItem.h"
#include "BEWebViewFactoryStylesheetSet.h"
#include "BookContentLayoutController.h"
#include "BookEntity.h"
#include "BookPaginationEntity.h"
#include "BookThemeEntity.h"
#include "ContentLayoutProvider.h"
#include "ContentLoaderView.h"
#include "DocumentEntity.h"
#include "DocumentPaginationEntity.h"
#include "LocationControlling.h"
#include "LocationProviding.h"
#include "OsImage.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"
#include "OsWebView.h"
#include "PagePaginationEntity.h"
#include "NonPaginatingService.h"
#include "StylesheetProvider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class WebTestLocations : public LocationProviding, public LocationControlling {
public:
    explicit WebTestLocations(Location start) : m_subject(OsCurrentValueSubject<Location>::create(std::move(start))) { }
    Location currentLocation() const override { return m_subject->value(); }
    OsPublisher<Location> currentLocationPublisher() const override { return m_subject->eraseToAnyPublisher(); }
    void setLocation(Location location) { m_subject->send(std::move(location)); }
    std::optional<SpreadPaginationEntity> currentSpread() const override { return std::nullopt; }
    std::optional<SpreadPaginationEntity> destination(SpreadPaginationEntity const&, LocationMovement const&) const override { return std::nullopt; }
    void moveTo(std::string const&, double) override { }
    void requestedLocationFulfilled(int64_t ordinal, int64_t page, bool, std::optional<DocumentRelativeRect>) override
    {
        fulfilled.emplace_back(ordinal, page);
        setLocation(Location(PageLocation(ordinal, page)));
    }
    std::vector<std::pair<int64_t, int64_t>> fulfilled;

private:
    std::shared_ptr<OsCurrentValueSubject<Location>> m_subject;
};

// The pagination as the pagination service will hand it over; the test
// fills it from the page counts the loaded web views measured.
class WebTestPagination : public NonPaginatingService {
public:
    std::shared_ptr<BookPaginationEntity> bookPaginationEntity() const override { return book; }
    std::shared_ptr<BookPaginationEntity> book;
};

std::string webTestChapter(std::string const& title, int paragraphs)
{
    std::string body = "<h1>" + title + "</h1>";
    for (int i = 0; i < paragraphs; ++i)
        body += "<p>" + title + ", paragraph " + std::to_string(i) + ": enough words to fill the lines of a page of this reader.</p>";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>" + title
        + "</title></head><body>" + body + "</body></html>";
}

}

TEST(BookContentLayoutControllerWeb, RequestedPageAndCFIInChapterTwoAreShown)
{
    if (!OsWebView::isAvailable())
        GTEST_SKIP() << "no display for web views";
    OsUserDefaults::standardUserDefaults()->setBool(true, "YQT.UseWebViewReusePool");

    // A book of three chapters; the second one runs over several pages.
    std::string bookID = "LAYOUT-BOOK";
    fs::path root = OsTestMakeTemporaryFolder("book") / "OEBPS";
    fs::create_directories(root);
    OsDictionary manifest;
    BookEntity::Properties p;
    int const paragraphs[] = { 3, 60, 3 };
    for (int i = 0; i < 3; ++i) {
        std::string href = "ch" + std::to_string(i + 1) + ".xhtml";
        auto text = webTestChapter("Chapter " + std::to_string(i + 1), paragraphs[i]);
        std::ofstream(root / href) << text;
        manifest.set(href, OsDictionary { { "href", href }, { "mime", "application/xhtml+xml" }, { "fileSize", int64_t(text.size()) } });
        p.linearDocuments.push_back(DocumentEntity::create(href, i + 1, false, "item" + std::to_string(i + 1)));
    }
    p.allDocuments = p.linearDocuments;
    p.assetID = bookID;
    auto item = BEProtocolCacheItem::create();
    item->setBookID(bookID);
    item->setRootPath(root.string() + "/");
    item->setDocuments(manifest);
    auto book = BookEntity::create(p);
    book->setProtocolCacheItem(item);

    BookThemeEntity theme;
    theme.fontFamily = "DejaVu Serif";
    auto layout = std::make_shared<ContentLayoutProvider>(*book, OsSize { 600, 500 }, BEBookLayoutMode::paged, BookContentLayoutEnvironment {},
        "OsContentSizeCategoryLarge", 1.0, theme);
    ASSERT_EQ(layout->columnCount(), 1);

    auto locations = std::make_shared<WebTestLocations>(Location(PageLocation(1, 0)));
    auto pagination = std::make_shared<WebTestPagination>();
    auto stylesheets = StylesheetProvider::create(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    BookContentLayoutController::Dependencies d;
    d.currentLocationProvider = locations;
    d.currentLocationController = locations;
    d.bookEntity = book;
    d.contentLayoutProvider = layout;
    d.paginationProvider = pagination;
    d.stylesheetProvider = stylesheets;
    d.reloadAction = [] { };
    auto controller = BookContentLayoutController::create(std::move(d));
    auto host = OsView::create({ 0, 0, 600, 500 });
    controller->registerBackgroundHostView(host);

    // Chapters 1 and 2 load around the start; chapter 1 is visible.
    auto loaderOf = [&](int64_t ordinal) -> std::shared_ptr<ContentLoading> {
        for (auto const& loader : controller->contentLoaders())
            if (loader->ordinal() == ordinal)
                return loader;
        return nullptr;
    };
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return loaderOf(2) && loaderOf(2)->contentLoaded() && loaderOf(1)->contentLoaded(); }, 60));

    // The pagination the service would produce from the measured web views.
    BookPaginationEntity::Documents documents;
    double stride = 0;
    for (int64_t ordinal : { 1, 2, 3 }) {
        int64_t pages = 1;
        double width = 600;
        if (auto loader = loaderOf(ordinal)) {
            auto web = loader->contentView()->webView();
            std::optional<int64_t> count;
            web->updatePageCount([&](OsResult<int64_t> r) { count = r ? *r : 1; });
            ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return count.has_value(); }, 15));
            pages = std::max<int64_t>(*count, 1);
            width = web->pageLength() > 0 ? web->pageLength() + web->gapBetweenPages() : web->bounds().size.width;
        }
        if (ordinal == 2)
            stride = width;
        DocumentPaginationEntity::Properties dp;
        dp.ordinal = ordinal;
        dp.pageSize = { width, 500 };
        dp.pageWidthIncludingGutter = width;
        dp.paginationComplete = true;
        dp.pageCount = pages;
        dp.contentSize = { width * double(pages), 500 };
        dp.configurationKey = layout->key();
        for (int64_t i = 0; i < pages; ++i)
            dp.pages.push_back(PagePaginationEntity::create(i, { DocumentEntityID(ordinal), OsRect { width * double(i), 0, width, 500 } }));
        documents.push_back(DocumentPaginationEntity::create(std::move(dp)));
    }
    ASSERT_GE(documents[1]->pageCount(), 3) << "chapter two runs over several pages";
    ASSERT_GT(stride, 0);
    pagination->book = BookPaginationEntity::create(true, 0, 1, documents, {}, BookNavigationDirection::leftToRight, false, layout->key());

    // Ask for the third page of chapter 2.
    locations->setLocation(Location(PageLocation(2, 2), std::nullopt, std::nullopt, std::nullopt, std::nullopt, true));
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return !locations->fulfilled.empty(); }, 20));
    EXPECT_EQ(locations->fulfilled.front(), (std::pair<int64_t, int64_t> { 2, 2 }));
    ASSERT_TRUE(OsTestRunMainLoopUntil(
        [&] { return controller->currentVisibleContent().loaders.size() == 1 && controller->currentVisibleContent().loaders[0]->ordinal() == 2; },
        20));
    auto shown = controller->currentVisibleContent().loaders[0];
    auto web = shown->contentView()->webView();
    // The document sits at the requested page.
    ASSERT_TRUE(OsTestRunMainLoopUntil(
        [&] {
            std::optional<OsStatus> measured;
            web->updateScrollGeometry([&](OsStatus s) { measured = s; });
            OsTestRunMainLoopUntil([&] { return measured.has_value(); }, 5);
            return std::fabs(web->contentOffset().x - 2 * stride) < 1;
        },
        20))
        << web->contentOffset().x << " vs " << 2 * stride;

    // The page's picture is taken and is not blank.
    bool painted = false;
    web->doAfterNextPresentationUpdate([&](OsStatus) { painted = true; });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return painted; }, 10));
    std::optional<OsResult<OsImage>> picture;
    shown->takeSnapshot([&](OsResult<OsImage> r) { picture = std::move(r); });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return picture.has_value(); }, 15));
    ASSERT_TRUE(*picture) << picture->error().description();
    auto png = (*picture)->pngData();
    ASSERT_TRUE(png);
    // A page of text, not a blank picture (which compresses to a few hundred bytes).
    EXPECT_GT(png->size(), 4000u);
    EXPECT_TRUE((*picture)->writePNGToFile((OsTestDeviceFolder() / "chapter2-page3.png").string()));

    // A CFI of paragraph 40 of chapter 2: its first rectangle, looked up in
    // the page, decides the page; the document moves there.
    locations->fulfilled.clear();
    locations->setLocation(Location(PageLocation(2, 0), std::nullopt, std::nullopt, Location::CFIRequest { "epubcfi(/6/4!/4/84/1:0)", 0 }));
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return !locations->fulfilled.empty(); }, 20));
    int64_t cfiPage = locations->fulfilled.front().second;
    EXPECT_EQ(locations->fulfilled.front().first, 2);
    EXPECT_GT(cfiPage, 2) << "paragraph 40 lies well past the third page";
    ASSERT_TRUE(OsTestRunMainLoopUntil(
        [&] {
            std::optional<OsStatus> measured;
            web->updateScrollGeometry([&](OsStatus s) { measured = s; });
            OsTestRunMainLoopUntil([&] { return measured.has_value(); }, 5);
            return std::fabs(web->contentOffset().x - double(cfiPage) * stride) < 1;
        },
        20))
        << web->contentOffset().x << " vs " << double(cfiPage) * stride;
    std::optional<OsWebEvaluationResult> shownText;
    // Paragraph 40 starts inside the visible page.
    web->evaluateJavaScript("var r = document.querySelectorAll('p')[40].getBoundingClientRect();"
                            " String(r.left >= 0 && r.left < window.innerWidth)",
        [&](OsWebEvaluationResult r) { shownText = r; });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return shownText.has_value(); }, 10));
    ASSERT_TRUE(*shownText) << shownText->error().description();
    EXPECT_EQ((*shownText)->stringValue(), "true");
}
