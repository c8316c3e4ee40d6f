#include "BEStyleManaging.h"
#include "BEWKWebView.h"
#include "BEWebProcessController.h"
#include "BEWebTestSupport.h"
#include "BEWebViewContentState.h"

#include <stdexcept>

namespace {

struct BETestStyleManager : BEStyleManaging {
    std::string family;
    bool preregistered { false };
    bool available { true };
    explicit BETestStyleManager(std::string f) : family(std::move(f)) { }
    std::string font() const override { return family; }
    void setFont(std::string const& f) override { family = f; }
    float fontSizeForFont(std::string const&, std::string const&) const override { return 17; }
    std::vector<std::shared_ptr<BEFont>> fonts() const override { return {}; }
    std::shared_ptr<BEFont> fontForFontFamily(std::string const&) const override { return nullptr; }
    bool isFontPreregistered(std::string const&) const override { return preregistered; }
    bool isFontAvailable(std::string const&) const override { return available; }
};

// Holds every reply until the test answers it (or never).
struct BETestHeldProxy : BEWebProcessControllerProtocol {
    std::vector<std::pair<std::string, std::function<void(bool)>>> requests;
    void registerFontFamily(std::string const& family, std::function<void(bool)> completion) override
    {
        requests.emplace_back(family, std::move(completion));
    }
    void enableAXWithIdentifier(std::string const&) override { }
    void updateAXCurrentReadingStateWithMessage(std::string const&, OsDictionary const&) override { }
};

std::shared_ptr<BEWKWebView> beTestBookWebView()
{
    auto made = BEWKWebView::create(OsRect { { 0, 0 }, { 300, 200 } }, OsWebViewConfiguration {});
    return made ? *made : nullptr;
}

} // namespace

TEST(BEWKWebView, SuspendedLoadsKeepOnlyTheNewestAndRefusedLoadsThrow)
{
    BE_WEB_TEST_REQUIRE_DISPLAY();
    auto webView = beTestBookWebView();
    ASSERT_TRUE(webView);
    EXPECT_TRUE(webView->be_finishedInit());

    webView->be_resumeLoading();
    EXPECT_EQ(webView->be_suspendCount(), 0);

    webView->be_suspendLoading();
    webView->be_suspendLoading();
    webView->loadURL("about:blank#first");
    std::string html = "<p>second</p>";
    webView->loadData(OsData(html.begin(), html.end()), "text/html", "utf-8", "about:blank#second");
    webView->be_resumeLoading();
    EXPECT_TRUE(webView->be_isLoadingSuspended());
    EXPECT_TRUE(webView->url().empty()) << "nothing is sent before the count drops to zero";
    webView->be_resumeLoading();
    EXPECT_FALSE(webView->be_pendingRequest().has_value());
    ASSERT_EVENTUALLY(!webView->isLoading() && webView->url() == "about:blank#second");
    EXPECT_EQ(beTestEvaluate(*webView, "document.body.textContent").value(), OsValue("second"));

    EXPECT_THROW(webView->loadHTMLString("<p/>", "about:blank"), std::logic_error);
    EXPECT_THROW((void)webView->loadFileURL("file:///tmp/x.html", "/tmp"), std::logic_error);
    EXPECT_FALSE(webView->canPerformAction("copy:"));
    EXPECT_TRUE(webView->canPerformAction("startSpeaking:"));
}

TEST(BEWKWebView, VisibleRectanglesCoverNeighbouringPages)
{
    BE_WEB_TEST_REQUIRE_DISPLAY();
    auto webView = beTestBookWebView();
    ASSERT_TRUE(webView);
    be_state(*webView).gutterLength = 10;
    OsRect visible { { 620, 0 }, { 300, 200 } };
    webView->setPaginationMode(OsWebPaginationMode::LeftToRight);
    EXPECT_EQ(webView->be_visibleContentRect(visible, { 600, 200 }), (OsRect { { 0, 0 }, { 600, 200 } }));
    EXPECT_EQ(webView->be_visibleContentRect(visible, { 3000, 200 }), (OsRect { { 310, 0 }, { 920, 200 } }));
    webView->setPaginationMode(OsWebPaginationMode::RightToLeft);
    EXPECT_EQ(webView->be_visibleContentRect(visible, { 600, 200 }), visible);

    // Selection tint: the standard blue, a lighter blue on dark pages.
    OsColor tint = webView->tintColor();
    EXPECT_EQ(tint.red, OsColor::systemBlueColor().red);
    EXPECT_EQ(tint.blue, OsColor::systemBlueColor().blue);
    ASSERT_TRUE(tint.dark);
    EXPECT_EQ(*tint.dark, (OsColor::Components { 70 / 255.0, 147 / 255.0, 1.0, 1.0 }));
}

TEST(BEWKWebView, FontRegistrationDefersAndSupersedes)
{
    BE_WEB_TEST_REQUIRE_DISPLAY();
    auto webView = beTestBookWebView();
    ASSERT_TRUE(webView);
    auto proxy = std::make_shared<BETestHeldProxy>();
    webView->setWebProcessPluginProxy(proxy);

    std::vector<std::pair<int, BEWKFontRegistrationResult>> results;
    auto request = [&](int index, std::string family) {
        webView->be_configureFontWithStyleManager(std::make_shared<BETestStyleManager>(family),
            [&results, index](BEWKFontRegistrationResult r) { results.emplace_back(index, r); });
    };
    request(0, "Family A");
    EXPECT_EQ(be_contentViewState(*webView), BEWebViewContentViewState::FontRegistering);
    request(1, "Family B");
    request(2, "Family C");
    request(3, "Family D");
    ASSERT_EQ(proxy->requests.size(), 1u);
    proxy->requests[0].second(true);
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0], std::make_pair(0, BEWKFontRegistrationResultRegistered));
    EXPECT_EQ(results[1], std::make_pair(1, BEWKFontRegistrationResultSuperseded));
    EXPECT_EQ(results[2], std::make_pair(2, BEWKFontRegistrationResultSuperseded));
    ASSERT_EVENTUALLY(proxy->requests.size() == 2u);
    EXPECT_EQ(proxy->requests[1].first, "Family D");
    proxy->requests[1].second(false);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[3], std::make_pair(3, BEWKFontRegistrationResultFailed));
    EXPECT_EQ(be_fontFamiliesHavingFailedRegistration(*webView), std::vector<std::string> { "Family D" });

    // Registered families answer at once, passing through the font states.
    results.clear();
    request(4, "Family A");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].second, BEWKFontRegistrationResultRegistered);
    EXPECT_EQ(be_contentViewState(*webView), BEWebViewContentViewState::FontRegistered);
}

TEST(BEWKWebView, FontRegistrationShortcutsAndFailures)
{
    BE_WEB_TEST_REQUIRE_DISPLAY();
    auto webView = beTestBookWebView();
    ASSERT_TRUE(webView);
    auto proxy = std::make_shared<BETestHeldProxy>();
    webView->setWebProcessPluginProxy(proxy);

    std::optional<BEWKFontRegistrationResult> result;
    auto record = [&](BEWKFontRegistrationResult r) { result = r; };
    webView->be_configureFontWithStyleManager(nullptr, record);
    EXPECT_EQ(result, BEWKFontRegistrationResultFailed);

    result.reset();
    webView->be_configureFontWithStyleManager(std::make_shared<BETestStyleManager>(""), record);
    EXPECT_EQ(result, BEWKFontRegistrationResultRegistered);

    result.reset();
    auto missing = std::make_shared<BETestStyleManager>("Not Here");
    missing->available = false;
    webView->be_configureFontWithStyleManager(missing, record);
    EXPECT_EQ(result, BEWKFontRegistrationResultFailed);
    EXPECT_EQ(be_fontFamiliesHavingFailedRegistration(*webView), std::vector<std::string> { "Not Here" });

    result.reset();
    auto builtIn = std::make_shared<BETestStyleManager>("Not Here");
    builtIn->preregistered = true;
    webView->be_configureFontWithStyleManager(builtIn, record);
    EXPECT_EQ(result, BEWKFontRegistrationResultRegistered);
    EXPECT_TRUE(webView->be_isFontRegistered("Not Here"));
    EXPECT_TRUE(be_fontFamiliesHavingFailedRegistration(*webView).empty());
    EXPECT_TRUE(proxy->requests.empty());

    // The installed-font controller registers what the device has.
    auto installed = beTestBookWebView();
    result.reset();
    installed->be_configureFontWithStyleManager(std::make_shared<BETestStyleManager>("No Such Family 1234"), record);
    ASSERT_EVENTUALLY(result.has_value());
    EXPECT_EQ(result, BEWKFontRegistrationResultFailed);
}

TEST(BEWKWebView, ALostReplyTimesOutAndLaterRequestsStillRun)
{
    BE_WEB_TEST_REQUIRE_DISPLAY();
    auto webView = beTestBookWebView();
    ASSERT_TRUE(webView);
    auto proxy = std::make_shared<BETestHeldProxy>();
    webView->setWebProcessPluginProxy(proxy);
    OsVirtualClockScope clock;

    std::vector<BEWKFontRegistrationResult> results;
    auto record = [&](BEWKFontRegistrationResult r) { results.push_back(r); };
    webView->be_configureFontWithStyleManager(std::make_shared<BETestStyleManager>("Lost"), record);
    webView->be_configureFontWithStyleManager(std::make_shared<BETestStyleManager>("Next"), record);
    clock.advance(3.9);
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_TRUE(results.empty());
    clock.advance(0.2);
    ASSERT_EVENTUALLY(results.size() == 1u);
    EXPECT_EQ(results[0], BEWKFontRegistrationResultFailed);
    ASSERT_EVENTUALLY(proxy->requests.size() == 2u);
    proxy->requests[1].second(true);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1], BEWKFontRegistrationResultRegistered);
    // The late reply completes nothing twice.
    proxy->requests[0].second(true);
    EXPECT_EQ(results.size(), 2u);
}

TEST(BEWKWebView, AReleasedViewCompletesItsPendingRegistrationWithFailure)
{
    BE_WEB_TEST_REQUIRE_DISPLAY();
    auto webView = beTestBookWebView();
    ASSERT_TRUE(webView);
    auto proxy = std::make_shared<BETestHeldProxy>();
    webView->setWebProcessPluginProxy(proxy);
    std::optional<BEWKFontRegistrationResult> result;
    webView->be_configureFontWithStyleManager(std::make_shared<BETestStyleManager>("Gone"),
        [&](BEWKFontRegistrationResult r) { result = r; });
    webView.reset();
    proxy->requests[0].second(true);
    EXPECT_EQ(result, BEWKFontRegistrationResultFailed);
}
