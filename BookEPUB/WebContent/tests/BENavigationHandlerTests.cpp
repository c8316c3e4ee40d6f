#include "BEDocumentExternalLoadApprovalCache.h"
#include "BENavigationHandler.h"
#include "BEWebTestSupport.h"
#include "BEWebViewContentState.h"

#include <filesystem>

namespace {

struct BETestRoutingDelegate : BENavigationHandlerDelegate {
    std::optional<bool> internalAnswer;
    std::optional<std::string> expectedURL;
    std::vector<std::string> calls;
    std::vector<std::string> events;
    std::vector<OsError> failures;

    std::optional<bool> navigationHandlerHandleInternalLoadRequest(BENavigationHandler&, std::string const& url) override
    {
        calls.push_back("internal " + url);
        return internalAnswer;
    }
    std::optional<std::string> urlForNavigationHandler(BENavigationHandler&) override { return expectedURL; }
    void navigationHandlerHandleInternalLoadRequestForNewWindow(BENavigationHandler&, std::string const& url) override
    {
        calls.push_back("newWindow " + url);
    }
    void navigationHandlerHandleExternalLoadRequest(BENavigationHandler&, std::string const& url, bool user) override
    {
        calls.push_back(std::string("external ") + (user ? "user " : "") + url);
    }
    void navigationHandlerHandleUserRequestForFrameToLoadExternalURL(BENavigationHandler&, std::string const& url,
        std::function<void(bool)> completion) override
    {
        calls.push_back("frameRequest " + url);
        completion(false);
    }
    void navigationHandlerDidStartLoadOfURL(BENavigationHandler&, std::string const&) override { events.push_back("start"); }
    void navigationHandlerDidFinishLoadOfURL(BENavigationHandler&, std::string const&) override { events.push_back("finish"); }
    void navigationHandlerFailedToLoadURL(BENavigationHandler&, std::string const&, OsError const&) override { events.push_back("failed"); }
    void navigationHandlerWebContentProcessAttemptingReload(BENavigationHandler&) override { events.push_back("reload"); }
    void navigationHandlerWebContentLoadFailed(BENavigationHandler&, OsError const& error) override
    {
        events.push_back("gaveUp");
        failures.push_back(error);
    }
};

OsWebNavigationActionPolicy beDecide(BENavigationHandler& handler, OsWebView& view, OsWebNavigationAction const& action)
{
    std::optional<OsWebNavigationActionPolicy> decision;
    handler.decidePolicyForNavigationAction(view, action, [&](OsWebNavigationActionPolicy p) { decision = p; });
    return decision.value_or(OsWebNavigationActionPolicy::Download);
}

} // namespace

TEST(BENavigationHandler, LinkPolicy)
{
    BE_WEB_TEST_REQUIRE_DISPLAY();
    auto view = beTestMakeWebView();
    ASSERT_TRUE(view);
    auto root = OsTestMakeTemporaryFolder("bookroot");
    auto handler = BENavigationHandler::create(0);
    handler->setBookID("BOOK");
    handler->setBookRootPath(root.string());
    auto delegate = std::make_shared<BETestRoutingDelegate>();
    handler->setDelegate(delegate);
    BEDocumentExternalLoadApprovalCache::sharedInstance()->cachedApproval(true, "APPROVED");

    using P = OsWebNavigationActionPolicy;
    struct Row {
        char const* name;
        std::string url;
        std::optional<bool> mainFrame;
        bool newWindow;
        OsWebNavigationType type;
        std::optional<bool> internalAnswer;
        std::optional<std::string> expected;
        std::string bookID;
        P policy;
        std::string call;
    };
    std::string inside = "file://" + (root / "ch1.xhtml").string();
    Row const rows[] = {
        { "note link handled by the page", "folira://BOOK/ch1.xhtml#n1__folira_ignore_load", true, false, OsWebNavigationType::LinkActivated, true, {}, "BOOK", P::Cancel, "" },
        { "blank page", "about:blank", true, false, OsWebNavigationType::Other, {}, {}, "BOOK", P::Allow, "" },
        { "book link the delegate accepts", "folira://BOOK/ch2.xhtml", true, false, OsWebNavigationType::LinkActivated, true, {}, "BOOK", P::Allow, "internal folira://BOOK/ch2.xhtml" },
        { "book link the delegate refuses", "folira://BOOK/ch2.xhtml", true, false, OsWebNavigationType::LinkActivated, false, {}, "BOOK", P::Cancel, "internal folira://BOOK/ch2.xhtml" },
        { "delegate names the page", "folira://BOOK/ch2.xhtml#a", true, false, OsWebNavigationType::Other, {}, "folira://BOOK/ch2.xhtml", "BOOK", P::Allow, "internal folira://BOOK/ch2.xhtml#a" },
        { "delegate names another page", "folira://BOOK/ch3.xhtml", true, false, OsWebNavigationType::Other, {}, "folira://BOOK/ch2.xhtml", "BOOK", P::Cancel, "internal folira://BOOK/ch3.xhtml" },
        { "book link to a new window", "folira://BOOK/ch2.xhtml", {}, true, OsWebNavigationType::LinkActivated, {}, {}, "BOOK", P::Cancel, "newWindow folira://BOOK/ch2.xhtml" },
        { "book frame", "folira://BOOK/frame.xhtml", false, false, OsWebNavigationType::Other, {}, {}, "BOOK", P::Allow, "" },
        { "outside link", "https://example.com/", true, false, OsWebNavigationType::LinkActivated, {}, {}, "BOOK", P::Cancel, "external user https://example.com/" },
        { "outside link, frame unknown", "https://example.com/", {}, false, OsWebNavigationType::Other, {}, {}, "BOOK", P::Cancel, "external https://example.com/" },
        { "outside frame, not approved", "https://example.com/f", false, false, OsWebNavigationType::Other, {}, {}, "BOOK", P::Cancel, "" },
        { "outside frame, approved book", "https://example.com/f", false, false, OsWebNavigationType::Other, {}, {}, "APPROVED", P::Allow, "" },
        { "file inside the book", inside, false, false, OsWebNavigationType::Other, {}, {}, "BOOK", P::Allow, "" },
        { "file outside the book", "file:///etc/passwd", false, false, OsWebNavigationType::Other, {}, {}, "BOOK", P::Cancel, "" },
        { "file outside the book, top frame", "file:///etc/passwd", true, false, OsWebNavigationType::Other, {}, {}, "BOOK", P::Cancel, "" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        delegate->calls.clear();
        delegate->internalAnswer = row.internalAnswer;
        delegate->expectedURL = row.expected;
        handler->setBookID(row.bookID);
        OsWebNavigationAction action;
        action.url = row.url;
        action.targetIsMainFrame = row.mainFrame;
        action.opensNewWindow = row.newWindow;
        action.navigationType = row.type;
        action.isUserGesture = row.type == OsWebNavigationType::LinkActivated;
        EXPECT_EQ(beDecide(*handler, *view, action), row.policy);
        EXPECT_EQ(delegate->calls.empty() ? std::string() : delegate->calls.front(), row.call);
    }

    // A user-initiated frame link of a book without approval asks the reader.
    delegate->calls.clear();
    handler->setBookID("BOOK");
    OsWebNavigationAction frameLink;
    frameLink.url = "https://example.com/video";
    frameLink.targetIsMainFrame = false;
    frameLink.navigationType = OsWebNavigationType::LinkActivated;
    frameLink.isUserGesture = true;
    EXPECT_EQ(beDecide(*handler, *view, frameLink), P::Cancel);
    EXPECT_EQ(delegate->calls, std::vector<std::string> { "frameRequest https://example.com/video" });
    EXPECT_FALSE(BEDocumentExternalLoadApprovalCache::sharedInstance()->didApproveLoadingExternalContentForBookID("BOOK"));
    EXPECT_TRUE(BEDocumentExternalLoadApprovalCache::sharedInstance()->hasCachedLoadExternalContentApprovalForBookID("BOOK"));

    EXPECT_TRUE(be_isEquivalentToURL("folira://B/a.xhtml#x", "folira://B/a.xhtml#y", true));
    EXPECT_FALSE(be_isEquivalentToURL("folira://B/a.xhtml#x", "folira://B/a.xhtml#y", false));
}

TEST(BENavigationHandler, ALoadCompletesOnceWhenTheEngineAndThePageBothReportedIt)
{
    BE_WEB_TEST_REQUIRE_DISPLAY();
    auto view = beTestMakeWebView();
    ASSERT_TRUE(view);
    auto handler = BENavigationHandler::create(0);
    handler->setShouldWaitForJavascriptLoadComplete(true);
    auto delegate = std::make_shared<BETestRoutingDelegate>();
    handler->setDelegate(delegate);
    auto signal = [&](OsValue body) {
        handler->userContentControllerDidReceiveScriptMessage(view, OsWebScriptMessage { BENavigationHandler::loadCompleteMessageName, body });
    };
    auto respond = [&](std::string mime) {
        OsWebNavigationResponse response;
        response.mimeType = mime;
        handler->decidePolicyForNavigationResponse(*view, response, [](auto) { });
    };

    struct Row { char const* name; std::string mime; bool signalFirst; bool signalAfter; int finishes; };
    Row const rows[] = {
        { "signal before finish", "application/xhtml+xml", true, false, 1 },
        { "signal after finish", "text/html", false, true, 1 },
        { "no signal yet", "application/xhtml+xml", false, false, 0 },
        { "images do not wait", "image/svg+xml", false, false, 1 },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        delegate->events.clear();
        handler->didStartProvisionalNavigation(*view);
        EXPECT_TRUE(be_hasPendingOperations(*view));
        respond(row.mime);
        if (row.signalFirst)
            signal(true);
        handler->didFinishNavigation(*view);
        if (row.signalAfter)
            signal(true);
        if (row.finishes)
            signal(true); // a repeated signal completes nothing twice
        int finishes = int(std::count(delegate->events.begin(), delegate->events.end(), "finish"));
        EXPECT_EQ(finishes, row.finishes);
        EXPECT_EQ(be_hasCompletedLoad(*view), row.finishes == 1);
    }

    // A page posting anything but the load script's value is ignored.
    delegate->events.clear();
    handler->didStartProvisionalNavigation(*view);
    respond("application/xhtml+xml");
    handler->didFinishNavigation(*view);
    signal(OsValue("true"));
    signal(OsDictionary { { "x", 1 } });
    EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "finish"), 0);

    // Queued work runs in order; observers hear only after the last item continued.
    delegate->events.clear();
    std::vector<std::string> order;
    std::function<void()> firstContinue;
    handler->performAfterLoadCompleteOrFailure([&](std::optional<OsError>, std::function<void()> next) {
        order.push_back("first");
        firstContinue = next;
    });
    handler->performAfterLoadCompleteOrFailure([&](std::optional<OsError>, std::function<void()> next) {
        order.push_back("second");
        next();
    });
    handler->didStartProvisionalNavigation(*view);
    respond("image/png");
    handler->didFinishNavigation(*view);
    EXPECT_EQ(order, std::vector<std::string> { "first" });
    EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "finish"), 0);
    firstContinue();
    EXPECT_EQ(order, (std::vector<std::string> { "first", "second" }));
    EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "finish"), 1);

    // A failure reaches queued work with the error, then the observers.
    std::optional<OsError> seen;
    handler->performAfterLoadCompleteOrFailure([&](std::optional<OsError> error, std::function<void()> next) {
        seen = error;
        next();
    });
    handler->didStartProvisionalNavigation(*view);
    handler->didFailNavigation(*view, OsError("Test", 7, "broken"));
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->code(), 7);
    EXPECT_EQ(delegate->events.back(), "failed");
}

TEST(BENavigationHandler, CrashesReloadThreeTimesThenGiveUp)
{
    BE_WEB_TEST_REQUIRE_DISPLAY();
    auto view = beTestMakeWebView();
    ASSERT_TRUE(view);
    std::string html = "<p>x</p>";
    view->loadData(OsData(html.begin(), html.end()), "text/html", "utf-8", "about:blank#page");
    ASSERT_EVENTUALLY(!view->isLoading() && !view->url().empty());
    auto handler = BENavigationHandler::create(0);
    auto delegate = std::make_shared<BETestRoutingDelegate>();
    handler->setDelegate(delegate);
    OsVirtualClockScope clock;

    for (int i = 0; i < 3; ++i)
        handler->webContentProcessDidTerminate(*view, OsWebProcessTerminationReason::Crash);
    EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "reload"), 3);
    EXPECT_EQ(handler->retryCount(), 3u);
    handler->webContentProcessDidTerminate(*view, OsWebProcessTerminationReason::Crash);
    ASSERT_EQ(delegate->failures.size(), 1u);
    EXPECT_EQ(delegate->failures[0].domain(), OsWebErrorDomain);
    EXPECT_EQ(delegate->failures[0].code(), 3);
    EXPECT_TRUE(be_requiresReload(*view));

    // A reload that starts no navigation within 3 s counts as a failure
    // (reason 64); unknown termination reasons count as the memory limit.
    auto second = BENavigationHandler::create(0);
    auto observer = std::make_shared<BETestRoutingDelegate>();
    second->setDelegate(observer);
    second->setMaxReloadAttempts(1);
    second->webContentProcessDidTerminate(*view, OsWebProcessTerminationReason::ExceededMemoryLimit);
    clock.advance(3.1);
    ASSERT_EVENTUALLY(!observer->failures.empty());
    EXPECT_EQ(observer->failures[0].code(), 64);
    EXPECT_EQ(BENavigationHandlerFailureReasonName(0), "Memory Limit");
    EXPECT_EQ(BENavigationHandlerFailureReasonName(99), "<Unhandled Case>");
}

TEST(BENavigationHandler, AFailedLoadDuringAReloadIsReportedOnce)
{
    BE_WEB_TEST_REQUIRE_DISPLAY();
    auto view = beTestMakeWebView();
    ASSERT_TRUE(view);
    std::string html = "<p>x</p>";
    view->loadData(OsData(html.begin(), html.end()), "text/html", "utf-8", "about:blank#page");
    ASSERT_EVENTUALLY(!view->isLoading() && !view->url().empty());
    auto handler = BENavigationHandler::create(0);
    auto delegate = std::make_shared<BETestRoutingDelegate>();
    handler->setDelegate(delegate);
    OsVirtualClockScope clock;

    // The crash schedules the reload time-out; the reloaded page then fails
    // before it commits. That failure ends the reload's watch too, so no
    // second failure follows three seconds later.
    handler->webContentProcessDidTerminate(*view, OsWebProcessTerminationReason::Crash);
    ASSERT_EQ(delegate->events, std::vector<std::string> { "reload" });
    handler->didFailProvisionalNavigation(*view, OsError(OsWebErrorDomain, 7, "refused"));
    EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "failed"), 1);
    clock.advance(3.5);
    OsTestRunMainLoopUntil([] { return false; }, 0.05);
    EXPECT_TRUE(delegate->failures.empty());
    EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "failed"), 1);
    EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "reload"), 1);
}
