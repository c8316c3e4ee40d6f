#include "ThemesTestSupport.h"

#include "ThemeOptionsPresenter.h"
#include "ThemePreviewWebView.h"
#include "OsWebView.h"

#include <gtest/gtest.h>

namespace {

OsValue evaluated(OsWebView& webView, std::string const& script)
{
    std::optional<OsWebEvaluationResult> result;
    webView.evaluateJavaScript(script, [&](OsWebEvaluationResult r) { result = std::move(r); });
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return result.has_value(); }));
    if (!result || !*result)
        return OsValue();
    return **result;
}

}

TEST(ThemePreviewWebView, ShowsAHostileBookTextAsTextWithoutScriptsOrRemoteLoads)
{
    if (!OsWebView::isAvailable())
        GTEST_SKIP() << "no display";
    auto created = ThemePreviewWebView::create({ 0, 0, 400, 300 });
    ASSERT_TRUE(created) << created.error().description();
    auto preview = *created;

    BookThemeEntity theme;
    theme.identifier = "theme5";
    theme.textColor = OsColor::colorWithRGBA(0x37 / 255.0, 0x2D / 255.0, 0x24 / 255.0);
    theme.backgroundColor = OsColor::colorWithRGBA(0xF1 / 255.0, 0xE2 / 255.0, 0xC9 / 255.0);
    theme.fontFamily = "Pala\"tino</style><script>document.title='family'</script>";
    std::string hostile = "<script>document.title='ran'</script><img src=\"https://example.com/p.png\"><a href=\"https://example.com\">link</a> "
                          "& 'single' \"double\"";
    auto html = ThemeOptionsPreviewHTML({ theme, std::nullopt, false, false, hostile });
    std::optional<OsStatus> loaded;
    preview->loadPreviewHTML(html, [&](OsStatus status) { loaded = status; });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return loaded.has_value(); }));
    ASSERT_TRUE(*loaded) << loaded->error().description();

    auto& webView = *preview->webView();
    // The whole hostile text is the body's text, and nothing of it became an element.
    EXPECT_EQ(evaluated(webView, "document.body.textContent").stringValue(), hostile + "\n");
    EXPECT_EQ(evaluated(webView, "document.querySelectorAll('body *').length").integerValue(-1), 0);
    EXPECT_EQ(evaluated(webView, "document.querySelectorAll('script').length").integerValue(-1), 0);
    EXPECT_EQ(evaluated(webView, "document.title").stringValue(), "");
    // The quoted family stays one family name, and the page keeps its colours.
    EXPECT_EQ(evaluated(webView, "getComputedStyle(document.body).fontFamily").stringValue(),
        "\"Pala\\\"tino</style><script>document.title='family'</script>\"");
    EXPECT_EQ(evaluated(webView, "getComputedStyle(document.body).backgroundColor").stringValue(), "rgb(241, 226, 201)");

    // A page handed over with a script of its own does not run it, and a
    // navigation elsewhere is refused.
    loaded.reset();
    preview->loadPreviewHTML("<html><body><script>document.title='ran'</script>x</body></html>", [&](OsStatus status) { loaded = status; });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return loaded.has_value(); }));
    EXPECT_EQ(evaluated(webView, "document.title").stringValue(), "");
    evaluated(webView, "location.href = 'https://example.com/'; 1");
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return preview->refusedNavigations() > 0; }));
    EXPECT_EQ(webView.url(), "about:blank");
}
