#include "BEContentBlockingRules.h"
#include "BEWebTestSupport.h"
#include "BEWebViewContentState.h"
#include "OsContentRuleListStore.h"
#include "OsLog.h"
#include "OsUserContentController.h"

#include <filesystem>
#include <fstream>

using S = BEWebViewContentViewState;

namespace {
struct BETransitionRow {
    char const* name;
    S from;
    void (*operation)(OsWebView&);
    S to;
    bool reportsInvalid;
};
} // namespace

TEST(BEWebViewContentState, TransitionTable)
{
    BE_WEB_TEST_REQUIRE_DISPLAY();
    auto webView = beTestMakeWebView();
    ASSERT_TRUE(webView);
    EXPECT_EQ(be_contentViewState(*webView), S::Initial);

    BETransitionRow const rows[] = {
        { "font from Initial", S::Initial, be_willAttemptFontRegistration, S::FontRegistering, false },
        { "font done", S::FontRegistering, [](OsWebView& v) { be_fontRegistrationCompleted(v, false); }, S::FontRegistered, false },
        { "full configure while registering", S::FontRegistering, be_willFullyConfigure, S::FontRegistering, false },
        { "completed from ReadyForLoad", S::ReadyForLoad, be_completedLoad, S::ContentLoaded, true },
        { "completed blank", S::LoadingAboutBlank, be_completedLoad, S::AvailableForReuse, false },
        { "failed from ContentLoaded stays", S::ContentLoaded, be_failedLoad, S::ContentLoaded, true },
        { "failed while loading", S::ContentLoading, be_failedLoad, S::FailedLoad, false },
        { "cancel while available", S::AvailableForReuse, be_paginationOperationCanceled, S::AvailableForReuse, false },
        { "cancel from Initial", S::Initial, be_paginationOperationCanceled, S::PaginationCanceled, true },
        { "cancel while loading", S::ContentLoading, be_paginationOperationCanceled, S::PaginationCanceled, false },
        { "returning checks only", S::ContentLoaded, be_returningContentViewToPool, S::ContentLoaded, true },
        { "skip from FontRegistered", S::FontRegistered, be_willSkipLoad, S::ContentLoadingSkipped, false },
        { "skip from Initial", S::Initial, be_willSkipLoad, S::ContentLoadingSkipped, true },
        { "reuse", S::ContentLoaded, be_preparingForReuse, S::PreparingForReuse, false },
        { "blank", S::PreparingForReuse, be_willLoadAboutBlank, S::LoadingAboutBlank, false },
        { "host", S::AvailableForReuse, be_processingContentViewForHost, S::ProcessingForHost, false },
        { "discard", S::AvailableForReuse, be_discardingContentView, S::Discarded, false },
        { "reload while loading", S::ContentLoading, be_prepareForReload, S::ReadyForLoad, false },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        be_state(*webView).contentViewState = int32_t(row.from);
        OsLogStore::clear();
        row.operation(*webView);
        EXPECT_EQ(be_contentViewState(*webView), row.to);
        EXPECT_EQ(!OsLogStore::find("Error Transitioning webView").empty(), row.reportsInvalid);
    }
    EXPECT_EQ(be_contentViewStateDescriptionForState(99), "unknown");
}

TEST(BEWebViewContentState, FailedFontFamiliesAreObservable)
{
    BE_WEB_TEST_REQUIRE_DISPLAY();
    auto webView = beTestMakeWebView();
    ASSERT_TRUE(webView);
    std::vector<std::vector<std::string>> seen;
    auto subscription = be_state(*webView).fontFamiliesHavingFailedRegistration->sink([&](auto const& v) { seen.push_back(v); });
    be_fontFamilyFailedToRegister(*webView, "");
    be_fontFamilyFailedToRegister(*webView, "Serif One");
    be_fontFamilySuccessfullyRegistered(*webView, "Other");
    be_fontFamilySuccessfullyRegistered(*webView, "Serif One");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].empty());
    EXPECT_EQ(seen[1], std::vector<std::string> { "Serif One" });
    EXPECT_TRUE(seen[2].empty());
}

TEST(BEWebViewContentState, OffsetsWithAndWithoutScript)
{
    BE_WEB_TEST_REQUIRE_DISPLAY();
    auto webView = beTestMakeWebView({ 300, 200 });
    ASSERT_TRUE(webView);
    std::string tall = "<html><body style='margin:0'><div style='height:3000px'>x</div></body></html>";
    webView->loadHTMLString(tall, "about:blank");
    ASSERT_EVENTUALLY(!webView->isLoading() && webView->url() == "about:blank");

    bool bypassed = false;
    be_setContentOffset(*webView, { 0, 100 }, true, [&] { bypassed = true; });
    EXPECT_TRUE(bypassed) << "bypassing the script completes at once";

    bool scripted = false;
    be_setContentOffset(*webView, { 0, 400 }, false, [&] { scripted = true; });
    EXPECT_FALSE(scripted);
    ASSERT_EVENTUALLY(scripted);
    EXPECT_EQ(beTestEvaluate(*webView, "window.scrollY").value().integerValue(), 400);

    // A requested offset at the far edge of the content is kept for later.
    bool measured = false;
    webView->updateScrollGeometry([&](OsStatus) { measured = true; });
    ASSERT_EVENTUALLY(measured);
    be_state(*webView).requestedContentOffset = OsPoint { 0, webView->contentSize().height };
    be_applyRequestedContentOffset(*webView);
    EXPECT_TRUE(be_state(*webView).requestedContentOffset.has_value());
    be_state(*webView).requestedContentOffset = OsPoint { 0, 50 };
    be_applyRequestedContentOffset(*webView);
    EXPECT_FALSE(be_state(*webView).requestedContentOffset.has_value());
}

TEST(BEContentBlockingRules, CompilesOnceInstallsAndSkipsTheSameRule)
{
    BE_WEB_TEST_REQUIRE_DISPLAY();
    auto webView = beTestMakeWebView();
    ASSERT_TRUE(webView);
    auto rules = BEContentBlockingRules::sharedInstance();

    std::optional<bool> applied;
    rules->applyContentBlockingRule(BEContentBlockingRuleNone, *webView, [&](bool a, auto) { applied = a; });
    ASSERT_EQ(applied, std::optional<bool>(false)) << "a fresh view already has rule 0";

    applied.reset();
    std::optional<OsError> error;
    rules->applyContentBlockingRule(BEContentBlockingRuleRemoteContentAllowed, *webView, [&](bool a, auto e) {
        applied = a;
        error = e;
    });
    ASSERT_EVENTUALLY(applied.has_value());
    EXPECT_TRUE(*applied);
    EXPECT_FALSE(error);
    ASSERT_EQ(webView->userContentController()->contentRuleLists().size(), 1u);
    EXPECT_EQ(webView->userContentController()->contentRuleLists()[0]->identifier(), "RemoteContentAllowed");
    EXPECT_TRUE(std::filesystem::exists(BEContentBlockingRules::storePath()));

    applied.reset();
    rules->applyContentBlockingRule(BEContentBlockingRuleNone, *webView, [&](bool a, auto) { applied = a; });
    ASSERT_EVENTUALLY(applied.has_value());
    EXPECT_EQ(webView->userContentController()->contentRuleLists()[0]->identifier(), "RemoteContentBlocked");
    EXPECT_EQ(be_state(*webView).appliedContentBlockingRule, BEContentBlockingRuleNone);

    // A second view gets the kept list at once.
    auto second = beTestMakeWebView();
    applied.reset();
    rules->applyContentBlockingRule(BEContentBlockingRuleRemoteContentBlocked, *second, [&](bool a, auto) { applied = a; });
    EXPECT_EQ(applied, std::optional<bool>(true));
}

TEST(BEContentBlockingRules, AFailedCompileIsNotReportedAsApplied)
{
    BE_WEB_TEST_REQUIRE_DISPLAY();
    auto webView = beTestMakeWebView();
    ASSERT_TRUE(webView);
    // A store whose folder cannot be made: the compile fails.
    std::filesystem::path blocker = OsTestDeviceFolder() / "Library" / "Caches";
    std::filesystem::create_directories(blocker.parent_path());
    std::filesystem::remove_all(blocker);
    { std::ofstream(blocker.string()) << "not a folder"; }
    std::optional<bool> applied;
    std::optional<OsError> error;
    BEContentBlockingRules::sharedInstance()->applyContentBlockingRule(BEContentBlockingRuleRemoteContentBlocked, *webView,
        [&](bool a, auto e) {
            applied = a;
            error = e;
        });
    ASSERT_EVENTUALLY(applied.has_value());
    EXPECT_FALSE(*applied);
    EXPECT_TRUE(error.has_value());
    EXPECT_EQ(be_state(*webView).appliedContentBlockingRule, BEContentBlockingRuleNone);
    EXPECT_TRUE(webView->userContentController()->contentRuleLists().empty());
}
