#include "BEJavascriptProvider.h"
#include "BEWebContentTestView.h"
#include "BEWebViewContentState.h"
#include "BEWebViewGeometry.h"
#include "OsJSON.h"

namespace {

// A stand-in for the CFI utilities whose answers the test sets: every call
// records the text it received and answers with `window.answer`.
constexpr char const* beGeometryUtilities = R"JS(
window.received = [];
window.answer = undefined;
window.__folira_cfi_utilities = {
    getClientRectsForCFI: (cfi) => { window.received.push(cfi); return window.answer; },
    setSelectedRange: (cfi) => { window.received.push(cfi); return window.answer; },
};
)JS";

struct BEGeometryView {
    BETestWebView web;
    bool make(std::string const& body)
    {
        OsUserScript script;
        script.source = beGeometryUtilities;
        script.world = BEEngineContentWorld();
        script.injectionTime = OsUserScriptInjectionTime::AtDocumentStart;
        web.controller->addUserScript(script);
        if (!web.make(nullptr, OsRect(0, 0, 400, 300)))
            return false;
        int before = web.navigation->finished;
        web.view->loadHTMLString("<html><body style=\"margin: 0\">" + body + "</body></html>", "about:blank");
        return OsTestRunMainLoopUntil([&] { return web.navigation->finished > before; }, 30);
    }
    void answer(std::string const& value)
    {
        std::optional<OsWebEvaluationResult> done;
        web.view->evaluateJavaScript("window.answer = " + value + "; true", BEEngineContentWorld(), [&](OsWebEvaluationResult r) { done = r; });
        ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return done.has_value(); }));
    }
    template<class T, class Call> T wait(Call call)
    {
        std::optional<T> out;
        int calls = 0;
        call([&](T value) {
            ++calls;
            out = std::move(value);
        });
        EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return out.has_value(); }));
        OsTestRunMainLoopUntil([] { return false; }, 0.05);
        EXPECT_EQ(calls, 1);
        return std::move(*out);
    }
};

} // namespace

TEST(BEWebViewGeometry, FinalPageCountsReconcileTheScriptsWithTheSize)
{
    struct Row { char const* name; BEPageCountLayout layout; OsSize size; int64_t scripts; int64_t expected; };
    Row const rows[] = {
        { "scroll: the size wins", { 0, false, 100, 0 }, { 300, 450 }, 4, 5 },
        { "scroll: agreeing", { 0, false, 100, 0 }, { 300, 400 }, 4, 4 },
        { "scroll: horizontal reads the width", { 0, true, 100, 0 }, { 250, 900 }, 9, 3 },
        { "paged: the scripts win", { 2, false, 460, 40 }, { 1960, 800 }, 3, 3 },
        { "right to left agreeing", { 3, false, 460, 40 }, { 1960, 800 }, 4, 4 },
        { "fixed layout unsupported", { 1, false, 460, 40 }, { 1960, 800 }, 7, 7 },
        { "top to bottom unsupported", { 4, false, 460, 40 }, { 1960, 800 }, 2, 2 },
        // A page length of 0 (or no finite quotient) keeps the scripts' count.
        { "zero page length", { 0, false, 0, 0 }, { 300, 450 }, 6, 6 },
        { "zero page length paged", { 2, false, 0, 0 }, { 300, 450 }, 6, 6 },
        { "infinite size", { 0, false, 100, 0 }, { 300, std::numeric_limits<double>::infinity() }, 2, 2 },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(be_calcFinalPageCount(row.layout, row.size, row.scripts), row.expected);
    }
}

TEST(BEWebViewGeometry, ScriptCallsGiveResultsOrFailuresAndPassCFIsAsLiterals)
{
    if (!OsWebView::isAvailable())
        GTEST_SKIP() << "no display for web views";
    BEGeometryView t;
    ASSERT_TRUE(t.make("<p>x</p>"));
    auto& view = *t.web.view;

    t.answer("[{ left: 10, top: 20, width: 30, height: 40 }]");
    auto rects = t.wait<OsResult<std::vector<OsRect>>>([&](auto done) { be_rectsForCFI(view, "epubcfi(/6/2!/4/2)", done); });
    ASSERT_TRUE(rects) << rects.error();
    ASSERT_EQ(rects->size(), 1u);
    EXPECT_EQ((*rects)[0], (OsRect { { 10, 20 }, { 30, 40 } }));

    t.answer("[]");
    auto first = t.wait<OsResult<OsRect>>([&](auto done) { be_firstRectForCFI(view, "epubcfi(/6/2!/4/2)", done); });
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, OsRect {});

    struct Failure { char const* answer; int64_t code; };
    for (auto const& failure : { Failure { "undefined", 4 }, Failure { "42", 5 }, Failure { "[1, 2]", 5 } }) {
        SCOPED_TRACE(failure.answer);
        t.answer(failure.answer);
        auto failed = t.wait<OsResult<OsRect>>([&](auto done) { be_firstRectForCFI(view, "epubcfi(/6/2!/4/2)", done); });
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().domain(), OsWebErrorDomain);
        EXPECT_EQ(failed.error().code(), failure.code);
    }

    // A CFI with quotes and a line break reaches the page as the same text,
    // with its assertions unredacted: it cannot change the script around it.
    std::string hostile = "epubcfi(/6/4[c1]!/4/2[a'b\\\"]\n');window.pwned=1;//)";
    t.answer("true");
    EXPECT_TRUE(t.wait<bool>([&](auto done) { be_selectRangeForCFI(view, hostile, done); }));
    t.answer("'yes'");
    EXPECT_FALSE(t.wait<bool>([&](auto done) { be_selectRangeForCFI(view, hostile, done); }));
    std::optional<OsWebEvaluationResult> seen;
    view.evaluateJavaScript("JSON.stringify({ received: window.received.slice(-2), pwned: window.pwned === 1 })", BEEngineContentWorld(),
        [&](OsWebEvaluationResult r) { seen = r; });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return seen.has_value(); }));
    ASSERT_TRUE(*seen);
    auto parsed = OsJSONParse((*seen)->stringValue());
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)["received"], OsValue(OsArray { OsValue(hostile), OsValue(hostile) }));
    EXPECT_EQ((*parsed)["pwned"], OsValue(false));
}

TEST(BEWebViewGeometry, PageCountsSizesConversionsAndSelection)
{
    if (!OsWebView::isAvailable())
        GTEST_SKIP() << "no display for web views";
    BEGeometryView t;
    ASSERT_TRUE(t.make("<div style=\"height: 2001px\"><span id=\"s\">Some words to select here.</span></div>"));
    auto& view = *t.web.view;
    std::optional<OsStatus> measured;
    view.updateScrollGeometry([&](OsStatus s) { measured = s; });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return measured.has_value(); }));
    ASSERT_EQ(view.contentSize().height, 2001);

    // Unpaginated: the page length divides the content length.
    EXPECT_FALSE(be_estimatedContentSize(view));
    view.setPageLength(1000);
    EXPECT_EQ(be_calculatedPageCount(view), 3);
    view.setPageLength(0.5);
    EXPECT_EQ(be_calculatedPageCount(view), 2001);
    view.setPageLength(1000);
    be_state(view).estimatedContentSizeValue = OsSize { 300, 4500 };
    EXPECT_EQ(be_estimatedContentSize(view), (OsSize { 400, 4500 }));
    EXPECT_EQ(be_calculatedPageCount(view), 5);
    be_state(view).isHorizontalScroll = true;
    EXPECT_EQ(be_calculatedPageCount(view), 1);
    be_state(view).isHorizontalScroll = false;
    EXPECT_EQ(be_paginatedContentLength(view), 2001);

    be_setDesiredContentOffset(view, OsPoint { 0, 50 });
    EXPECT_EQ(be_desiredContentOffset(view), (OsPoint { 0, 50 }));
    be_setDesiredContentOffset(view, std::nullopt);
    EXPECT_FALSE(be_desiredContentOffset(view));

    // Conversions follow the scroll offset; rectangles come back standardised.
    std::optional<OsStatus> scrolled;
    view.setContentOffset({ 0, 500 }, [&](OsStatus s) { scrolled = s; });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return scrolled.has_value(); }));
    auto rect = be_convertFromContent(view, OsRect { { 10, 600 }, { 20, 30 } });
    EXPECT_EQ(rect.base.get(), &view);
    EXPECT_EQ(rect.value, (OsRect { { 10, 100 }, { 20, 30 } }));
    EXPECT_EQ(be_convertToContent(view, rect), (OsRect { { 10, 600 }, { 20, 30 } }));
    EXPECT_EQ(be_convertToContent(view, BERelativeRect { view.sharedAs<OsView>(), OsRect { { 30, 130 }, { -20, -30 } } }),
        (OsRect { { 10, 600 }, { 20, 30 } }));

    // Selection asked of the page.
    EXPECT_FALSE(t.wait<bool>([&](auto done) { be_hasSelection(view, done); }));
    EXPECT_FALSE(t.wait<std::optional<std::vector<OsRect>>>([&](auto done) { be_selectionRects(view, done); }));
    std::optional<OsWebEvaluationResult> selected;
    view.evaluateJavaScript("const r = document.createRange(); r.selectNodeContents(document.getElementById('s'));"
                            "getSelection().removeAllRanges(); getSelection().addRange(r); true",
        [&](OsWebEvaluationResult r) { selected = r; });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return selected.has_value(); }));
    EXPECT_EQ(t.wait<std::optional<std::string>>([&](auto done) { be_selectedText(view, done); }), "Some words to select here.");
    auto selectionRects = t.wait<std::optional<std::vector<OsRect>>>([&](auto done) { be_selectionRects(view, done); });
    ASSERT_TRUE(selectionRects);
    ASSERT_FALSE(selectionRects->empty());
    EXPECT_LT((*selectionRects)[0].minY(), 50);
    be_clearSelection(view);
    EXPECT_FALSE(t.wait<bool>([&](auto done) { be_hasSelection(view, done); }));
}
