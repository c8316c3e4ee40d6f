#include "OsWebTestSupport.h"

namespace {

// Three pages: each block ends its column, so the count does not hang on fonts.
std::string const osWebPaginationChapter = R"HTML(<html><head><style>
body { margin: 0; }
.page { block-size: 120px; break-after: column; }
.page:last-of-type { break-after: auto; }
</style></head><body>
<div class="page" style="background: rgb(255, 0, 0)">one</div>
<div class="page" style="background: rgb(0, 255, 0)">two</div>
<div class="page" style="background: rgb(0, 0, 255)">three</div>
</body></html>)HTML";

std::string osWebPaginationText()
{
    std::string html = "<html><body style=\"margin: 0; font-size: 16px\">";
    for (int i = 0; i < 24; ++i)
        html += "<p>Paragraph " + std::to_string(i) + " of a chapter long enough to fill a few pages of text.</p>";
    return html + "</body></html>";
}

OsResult<OsImage> osWebPaginationSnapshot(OsWebTestView& t, std::optional<OsRect> rect = std::nullopt)
{
    std::optional<OsStatus> drawn;
    t.view->doAfterNextPresentationUpdate([&](OsStatus status) { drawn = status; });
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return drawn.has_value(); }));
    std::optional<OsResult<OsImage>> snapshot;
    t.view->takeSnapshot(rect, [&](OsResult<OsImage> result) { snapshot = std::move(result); });
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return snapshot.has_value(); }));
    return snapshot.value_or(OsResult<OsImage>(OsError(OsPlatformError::TimedOut, "no snapshot")));
}

int64_t osWebPaginationCount(OsWebTestView& t)
{
    std::optional<OsResult<int64_t>> count;
    t.view->updatePageCount([&](OsResult<int64_t> result) { count = result; });
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return count.has_value(); }));
    return count && *count ? **count : -1;
}

} // namespace

TEST(OsWebViewPagination, PaginatesAChapterInEachProgression)
{
    OS_WEB_TEST_REQUIRE_DISPLAY();
    struct Row {
        OsWebPaginationMode mode;
        char const* name;
        bool horizontal;
    };
    Row const rows[] = {
        { OsWebPaginationMode::LeftToRight, "left to right", true },
        { OsWebPaginationMode::RightToLeft, "right to left", true },
        { OsWebPaginationMode::TopToBottom, "top to bottom", false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        OsWebTestView t;
        t.book->files["chapter.html"] = { osWebPaginationChapter, "text/html" };
        ASSERT_TRUE(t.make(OsRect(0, 0, 400, 300)));
        t.view->setPaginationMode(row.mode);
        t.view->setGapBetweenPages(20);
        ASSERT_TRUE(t.load("folira://book/chapter.html"));
        // Measured before the finish was reported.
        EXPECT_EQ(t.view->pageCount(), 3);
        EXPECT_EQ(osWebPaginationCount(t), 3);
        if (!row.horizontal)
            continue;

        auto first = osWebPaginationSnapshot(t);
        ASSERT_TRUE(first) << first.error();
        EXPECT_EQ(first->pixelWidth(), 400);
        EXPECT_EQ(first->bitmap()->pixel(200, 60) & 0xFFFFFF, 0xFF0000u);

        std::optional<OsStatus> scrolled;
        t.view->scrollToPage(1, [&](OsStatus status) { scrolled = status; });
        ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return scrolled.has_value(); }));
        ASSERT_TRUE(*scrolled);
        double stride = row.mode == OsWebPaginationMode::RightToLeft ? -420 : 420;
        EXPECT_EQ(t.view->contentOffset(), (OsPoint { stride, 0 }));
        auto second = osWebPaginationSnapshot(t);
        ASSERT_TRUE(second) << second.error();
        EXPECT_NE(second->bitmap()->pixels, first->bitmap()->pixels);
        EXPECT_EQ(second->bitmap()->pixel(200, 60) & 0xFFFFFF, 0x00FF00u);
        ASSERT_TRUE(t.view->lastSnapshot());
        EXPECT_EQ(t.view->lastSnapshot()->bitmap()->pixels, second->bitmap()->pixels);

        // A part of the view, and content points mapped into the view.
        auto part = osWebPaginationSnapshot(t, OsRect(100, 50, 50, 20));
        ASSERT_TRUE(part);
        EXPECT_EQ(part->pixelWidth(), 50);
        EXPECT_EQ(part->pixelHeight(), 20);
        EXPECT_EQ(t.view->convertPointFromContent({ stride + 10, 5 }), (OsPoint { 10, 5 }));
        EXPECT_EQ(t.view->convertPointToContent({ 10, 5 }), (OsPoint { stride + 10, 5 }));
    }
}

TEST(OsWebViewPagination, ZoomAndGapChangesRepaginateTheShownPage)
{
    OS_WEB_TEST_REQUIRE_DISPLAY();
    OsWebTestView t;
    t.book->files["text.html"] = { osWebPaginationText(), "text/html" };
    ASSERT_TRUE(t.make(OsRect(0, 0, 400, 300)));
    t.view->setPaginationMode(OsWebPaginationMode::LeftToRight);
    ASSERT_TRUE(t.load("folira://book/text.html"));
    int64_t plain = t.view->pageCount();
    ASSERT_GE(plain, 2);

    t.view->setTextZoomFactor(2);
    int64_t zoomed = osWebPaginationCount(t);
    EXPECT_GT(zoomed, plain);
    EXPECT_GT(t.view->contentSize().width, 400 * plain);

    t.view->setTextZoomFactor(1);
    EXPECT_EQ(osWebPaginationCount(t), plain);

    // A shorter page gives more pages at once, without a reload.
    t.view->setPageLength(200);
    EXPECT_GT(osWebPaginationCount(t), plain);

    // Absurd numbers are refused and change nothing.
    t.view->setPageLength(std::nan(""));
    t.view->setGapBetweenPages(-5);
    t.view->setTextZoomFactor(std::numeric_limits<double>::infinity());
    EXPECT_EQ(t.view->pageLength(), 200);
    EXPECT_EQ(t.view->gapBetweenPages(), 0);
    EXPECT_EQ(t.view->textZoomFactor(), 1);

    t.view->setPaginationMode(OsWebPaginationMode::Unpaginated);
    EXPECT_EQ(osWebPaginationCount(t), 0);
    EXPECT_GT(t.view->contentSize().height, 300);
}

// A paged page is laid out once for its count: the sentinel is in place when
// the page's own load handlers run, and settings given again, or style sheets
// replaced by the same ones, do not make the shown page restyle.
TEST(OsWebViewPagination, UnchangedSettingsLeaveTheShownPageAlone)
{
    OS_WEB_TEST_REQUIRE_DISPLAY();
    OsWebTestView t;
    std::string page = osWebPaginationText();
    page.replace(page.find("<body"), 5,
        "<head><script>window.addEventListener('load', () => { window.sentinelAtLoad = !!document.getElementById('__osPaginationSentinel')"
        " && document.body.lastElementChild.id === '__osPaginationSentinel'; });"
        "window.rootChanges = 0; new MutationObserver((records) => { window.rootChanges += records.length; })"
        ".observe(document.documentElement, { attributes: true, attributeFilter: ['style'] });</script></head><body");
    t.book->files["text.html"] = { page, "text/html" };
    OsUserStyleSheet sheet;
    sheet.source = "p { color: rgb(1, 2, 3); }";
    sheet.world = OsContentWorld::world("sheets");
    t.controller->addUserStyleSheet(sheet);
    OsUserStyleSheet other;
    other.source = "p { letter-spacing: 1px; }";
    t.controller->addUserStyleSheet(other);
    ASSERT_TRUE(t.make(OsRect(0, 0, 400, 300)));
    t.view->setPaginationMode(OsWebPaginationMode::LeftToRight);
    t.view->setGapBetweenPages(20);
    ASSERT_TRUE(t.load("folira://book/text.html"));
    EXPECT_EQ(t.evaluate("window.sentinelAtLoad")->boolValue(), true);
    int64_t pages = t.view->pageCount();
    ASSERT_GE(pages, 2);

    t.view->setPaginationMode(OsWebPaginationMode::LeftToRight);
    t.view->setGapBetweenPages(20);
    t.view->setPageLength(t.view->pageLength());
    t.controller->replaceUserStyleSheets(sheet.world, { sheet });
    EXPECT_EQ(osWebPaginationCount(t), pages);
    EXPECT_EQ(t.evaluate("window.rootChanges")->integerValue(), 0);
    // The world's sheet is replaced in place; the page world's stays.
    ASSERT_EQ(t.controller->userStyleSheets().size(), 2u);
    EXPECT_EQ(t.controller->userStyleSheets()[0], sheet);
    EXPECT_EQ(t.controller->userStyleSheets()[1], other);

    // A real change still reaches the shown page at once.
    t.view->setGapBetweenPages(40);
    EXPECT_GT(t.evaluate("window.rootChanges")->integerValue(), 0);
    OsUserStyleSheet changed = sheet;
    changed.source = "p { color: rgb(4, 5, 6); }";
    t.controller->replaceUserStyleSheets(sheet.world, { changed });
    ASSERT_TRUE(t.load("folira://book/text.html"));
    EXPECT_EQ(t.evaluate("getComputedStyle(document.querySelector('p')).color")->stringValue(), "rgb(4, 5, 6)");
    EXPECT_EQ(t.evaluate("getComputedStyle(document.querySelector('p')).letterSpacing")->stringValue(), "1px");
}
