#include "BookContentLayoutProviding.h"
#include "ContentLoaderViewReusePool.h"
#include "ContentLoadingTestSupport.h"
#include "NonPaginatingService.h"
#include "StylesheetProvider.h"

#include <set>

namespace {

struct CLPoolFixture {
    std::shared_ptr<NonPaginatingService> service = std::make_shared<NonPaginatingService>();
    std::shared_ptr<BookContentLayout> layout = std::make_shared<BookContentLayout>();
    std::shared_ptr<StylesheetProvider> stylesheets;
    std::shared_ptr<ContentLoaderViewReusePool> pool;
    std::vector<std::shared_ptr<BEWKWebView>> built;
    std::vector<std::function<void(OsResult<std::shared_ptr<OsWebView>>)>> heldBuilds;
    bool holdBuilds { false };

    explicit CLPoolFixture(std::string font = {})
    {
        OsUserDefaults::standardUserDefaults()->setBool(true, "YQT.UseWebViewReusePool");
        layout->size = { 300, 400 };
        stylesheets = clTestStylesheets(std::make_shared<CLTestStyleManager>(font));
        pool = ContentLoaderViewReusePool::create(BookType::reflowable, service, layout, stylesheets, BEContentBlockingRuleNone, [] { });
        pool->setWebViewBuilder([this](WebViewConfiguration const&, auto const&, auto completion) {
            if (holdBuilds) {
                heldBuilds.push_back(completion);
                return;
            }
            auto view = clTestBuildWebView();
            built.push_back(view);
            completion(std::static_pointer_cast<OsWebView>(view));
        });
    }
};

int64_t& clDeliveryCounter()
{
    static int64_t counter = 0;
    return counter;
}

struct CLHostRecord {
    std::shared_ptr<ContentViewHost> host;
    std::vector<std::shared_ptr<ContentLoaderView>> delivered;
    // When each view arrived, across all hosts.
    std::vector<int64_t> deliveredAt;
};

std::shared_ptr<CLHostRecord> clRequest(ContentLoaderViewReusePool& pool, int64_t ordinal)
{
    auto record = std::make_shared<CLHostRecord>();
    std::weak_ptr<CLHostRecord> weak = record;
    record->host = pool.requestContentViewHost(clTestDocument("BOOK", "ch" + std::to_string(ordinal) + ".xhtml", ordinal), [](auto) { },
        [weak](std::shared_ptr<ContentLoaderView> view) {
            if (auto r = weak.lock()) {
                r->delivered.push_back(view);
                r->deliveredAt.push_back(++clDeliveryCounter());
            }
        });
    return record;
}

} // namespace

TEST(ContentLoaderViewReusePool, BuildsThenWaitsAtTheLimitAndHandsEachReturnedViewToOneHost)
{
    CL_TEST_REQUIRE_DISPLAY();
    CLPoolFixture fixture;
    auto& pool = *fixture.pool;
    ASSERT_TRUE(pool.useReusePool());

    std::vector<std::shared_ptr<CLHostRecord>> hosts;
    for (int i = 0; i < 10; ++i)
        hosts.push_back(clRequest(pool, i));
    EXPECT_EQ(pool.poolCount(), 10);
    for (auto const& record : hosts) {
        ASSERT_EQ(record->delivered.size(), 1u);
        EXPECT_EQ(record->host->state(), ContentViewHostState::contentViewAvailable);
    }

    auto waitingA = clRequest(pool, 20);
    auto waitingB = clRequest(pool, 21);
    EXPECT_EQ(waitingA->host->state(), ContentViewHostState::waitingOnContentView);
    EXPECT_EQ(pool.waitingContentViewHosts().size(), 2u);
    EXPECT_EQ(fixture.built.size(), 10u) << "no build above the waiting threshold";

    auto first = hosts[0]->delivered[0];
    auto second = hosts[1]->delivered[0];
    pool.doneWith(hosts[0]->host);
    pool.doneWith(hosts[0]->host);
    pool.doneWith(hosts[1]->host);
    ASSERT_EVENTUALLY(waitingA->delivered.size() == 1u && waitingB->delivered.size() == 1u);
    // Returned views are reset before they are offered again, and the engine
    // may finish the two resets in either order: the host that waited first is
    // served first, with whichever view was ready first.
    EXPECT_LT(waitingA->deliveredAt[0], waitingB->deliveredAt[0]) << "the host that waited first is served first";
    EXPECT_EQ((std::set<ContentLoaderView*> { waitingA->delivered[0].get(), waitingB->delivered[0].get() }),
        (std::set<ContentLoaderView*> { first.get(), second.get() }));
    EXPECT_TRUE(pool.contentViews().empty());
    EXPECT_EQ(pool.poolCount(), 10);
    EXPECT_EQ(be_contentViewState(*first->webView()), BEWebViewContentViewState::FontRegistered);

    // Every view went to exactly one host.
    std::set<ContentLoaderView*> seen;
    for (auto const& record : hosts)
        for (auto const& view : record->delivered)
            seen.insert(view.get());
    EXPECT_EQ(seen.size(), 10u);
    OsTestRunMainLoopUntil([] { return false; }, 0.5);
    EXPECT_EQ(waitingA->delivered.size(), 1u);
    EXPECT_EQ(waitingB->delivered.size(), 1u);
}

TEST(ContentLoaderViewReusePool, GivenBackViewsAreResetKeptAndReusedOrDiscardedAboveTheKeepLimit)
{
    CL_TEST_REQUIRE_DISPLAY();
    CLPoolFixture fixture;
    auto& pool = *fixture.pool;
    std::vector<std::shared_ptr<CLHostRecord>> hosts;
    for (int i = 0; i < 7; ++i)
        hosts.push_back(clRequest(pool, i));
    ASSERT_EQ(pool.poolCount(), 7);

    auto firstView = hosts[0]->delivered[0];
    pool.doneWith(hosts[0]->host);
    ASSERT_EVENTUALLY(pool.preparingForReuseViews().empty());
    EXPECT_EQ(pool.poolCount(), 6) << "above the keep limit a reset view is discarded";
    EXPECT_TRUE(pool.contentViews().empty());
    EXPECT_EQ(be_contentViewState(*firstView->webView()), BEWebViewContentViewState::Discarded);

    auto secondView = hosts[1]->delivered[0];
    pool.doneWith(hosts[1]->host);
    ASSERT_EVENTUALLY(pool.contentViews().size() == 1u);
    EXPECT_EQ(secondView->webView()->url(), "about:blank");
    EXPECT_EQ(be_contentViewState(*secondView->webView()), BEWebViewContentViewState::AvailableForReuse);
    EXPECT_TRUE(secondView->availableForReuse());

    auto again = clRequest(pool, 30);
    ASSERT_EQ(again->delivered.size(), 1u) << "a registered (empty) font hands the idle view over at once";
    EXPECT_EQ(again->delivered[0], secondView);
    EXPECT_EQ(fixture.built.size(), 7u);
}

TEST(ContentLoaderViewReusePool, FontTimeoutHandsOverOnceAndRefusedBuildsReachTheHost)
{
    CL_TEST_REQUIRE_DISPLAY();
    CLPoolFixture fixture("Some Family");
    auto& pool = *fixture.pool;
    auto first = clRequest(pool, 1);
    ASSERT_EQ(first->delivered.size(), 1u);
    auto view = first->delivered[0];
    auto proxy = std::make_shared<CLTestHeldProxy>();
    std::static_pointer_cast<BEWKWebView>(view->webView())->setWebProcessPluginProxy(proxy);
    pool.doneWith(first->host);
    ASSERT_EVENTUALLY(pool.contentViews().size() == 1u);

    OsVirtualClockScope clock;
    auto second = clRequest(pool, 2);
    EXPECT_TRUE(second->delivered.empty());
    EXPECT_EQ(second->host->state(), ContentViewHostState::preparingContentView);
    ASSERT_EQ(proxy->replies.size(), 1u);
    clock.advance(4.1);
    ASSERT_EVENTUALLY(second->delivered.size() == 1u);
    proxy->replies[0](true);
    OsTestRunMainLoopUntil([] { return false; }, 0.2);
    EXPECT_EQ(second->delivered.size(), 1u) << "a late registration does not hand the view over again";

    // A refused build tells the host (with no view) instead of leaving it waiting.
    CLPoolFixture refusing;
    refusing.pool->setWebViewBuilder([](WebViewConfiguration const&, auto const&, auto completion) {
        completion(OsError("Test", 1, "no view"));
    });
    auto refused = clRequest(*refusing.pool, 3);
    ASSERT_EQ(refused->delivered.size(), 1u);
    EXPECT_EQ(refused->delivered[0], nullptr);
    EXPECT_EQ(refusing.pool->poolCount(), 0);
}

TEST(ContentLoaderWebView, AResetWithoutNavigationHandlerGivesUpInsteadOfHanging)
{
    CL_TEST_REQUIRE_DISPLAY();
    auto made = BEWKWebView::create(OsRect { { 0, 0 }, { 200, 200 } }, OsWebViewConfiguration {});
    ASSERT_TRUE(made);
    auto view = ContentLoaderWebView::forWebView(*made);
    EXPECT_EQ(ContentLoaderWebView::forWebView(*made), view) << "one interface object per web view";
    OsVirtualClockScope clock;
    std::vector<bool> results;
    view->prepareForReuse([&](bool ready) { results.push_back(ready); });
    EXPECT_TRUE(results.empty());
    clock.advance(ContentLoaderWebView::resetTimeoutSeconds + 0.1);
    ASSERT_EVENTUALLY(results.size() == 1u);
    EXPECT_FALSE(results[0]);
    clock.advance(30);
    OsTestRunMainLoopUntil([] { return false; }, 0.2);
    EXPECT_EQ(results.size(), 1u);
}
