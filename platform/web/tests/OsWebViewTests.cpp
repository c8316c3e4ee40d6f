#include "OsWebTestSupport.h"

#include <gio/gio.h>

#include <fstream>

namespace {

class OsWebTestMessages : public OsScriptMessageHandler {
public:
    std::vector<OsWebScriptMessage> received;
    void userContentControllerDidReceiveScriptMessage(std::weak_ptr<OsWebView>, OsWebScriptMessage const& message) override
    {
        received.push_back(message);
    }
};

class OsWebTestEcho : public OsScriptMessageHandlerWithReply {
public:
    void userContentControllerDidReceiveScriptMessage(std::weak_ptr<OsWebView>, OsWebScriptMessage const& message, Reply reply) override
    {
        if (message.body["fail"].boolValue())
            return reply(OsError(OsPlatformError::InvalidArgument, "refused"));
        if (message.body["drop"].boolValue())
            return; // never answered: the page's promise must still settle
        reply(OsValue(OsDictionary { { "echo", message.body["n"] } }));
    }
};

std::string const osWebTestChapter = R"(<?xml version="1.0" encoding="utf-8"?>
<html xmlns="http://www.w3.org/1999/xhtml"><head><title>Chapter</title></head>
<body><p id="first">Hello</p><a id="link" href="other.xhtml">next</a>
<script>
try { window.webkit.messageHandlers.engine.postMessage({ forged: true }); document.title = 'forged-sent'; }
catch (e) { document.title = 'forged-blocked'; }
</script></body></html>)";

} // namespace

TEST(OsWebView, ServesBookPagesThroughTheSchemeWithByteRangesAndIsolatedMessages)
{
    OS_WEB_TEST_REQUIRE_DISPLAY();
    OsWebTestView t;
    t.book->files["chapter.xhtml"] = { osWebTestChapter, "application/xhtml+xml" };
    t.book->files["data.bin"] = { "0123456789", "application/octet-stream" };
    std::string big(300000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = char(i * 7 % 251);
    auto bigPath = OsTestMakeTemporaryFolder("web") / "big.bin";
    std::ofstream(bigPath, std::ios::binary) << big;
    t.book->diskFiles["big.bin"] = bigPath.string();

    auto engine = std::make_shared<OsWebTestMessages>();
    auto world = OsContentWorld::world("engine");
    ASSERT_TRUE(t.controller->addScriptMessageHandler(engine, world, "engine"));
    // A name may live in one world only: the engine's signal cannot tell worlds apart.
    EXPECT_FALSE(t.controller->addScriptMessageHandler(engine, OsContentWorld::pageWorld(), "engine"));
    t.controller->addUserScript({ "window.webkit.messageHandlers.engine.postMessage({ kind: 'start', state: document.readyState,"
                                  " hasBody: !!document.body, url: location.href });",
        OsUserScriptInjectionTime::AtDocumentStart, true, world, {} });
    ASSERT_TRUE(t.make());

    ASSERT_TRUE(t.load("folira://book/chapter.xhtml"));
    EXPECT_EQ(t.navigation->events, (std::vector<std::string> { "start", "commit", "finish" }));
    EXPECT_EQ(t.evaluate("document.title").value(), OsValue("forged-blocked"));
    ASSERT_EQ(engine->received.size(), 1u);
    EXPECT_EQ(engine->received[0].world, world);
    EXPECT_EQ(engine->received[0].body["kind"], OsValue("start"));
    EXPECT_EQ(engine->received[0].body["state"], OsValue("loading"));
    EXPECT_EQ(engine->received[0].body["hasBody"], OsValue(false));
    EXPECT_EQ(engine->received[0].body["url"], OsValue("folira://book/chapter.xhtml"));

    auto ranged = t.call(R"(
        const r = await fetch('data.bin', { headers: { Range: 'bytes=2-5' } });
        const whole = await fetch('data.bin');
        let missing;
        try { await fetch('nothing.css'); missing = 'resolved'; } catch (e) { missing = 'rejected'; }
        return { status: r.status, range: r.headers.get('Content-Range'), body: await r.text(),
                 wholeStatus: whole.status, wholeBody: await whole.text(), missing };)");
    ASSERT_TRUE(ranged) << ranged.error();
    EXPECT_EQ((*ranged)["status"], OsValue(206));
    EXPECT_EQ((*ranged)["range"], OsValue("bytes 2-5/10"));
    EXPECT_EQ((*ranged)["body"], OsValue("2345"));
    EXPECT_EQ((*ranged)["wholeStatus"], OsValue(200));
    EXPECT_EQ((*ranged)["wholeBody"], OsValue("0123456789"));
    EXPECT_EQ((*ranged)["missing"], OsValue("rejected"));
    bool sawRange = false;
    for (auto const& request : t.book->requests)
        sawRange = sawRange || request.valueForHTTPHeaderField("Range") == "bytes=2-5";
    EXPECT_TRUE(sawRange);

    // A large file streams from the read queue in small chunks, whole or in part.
    auto streamed = t.call(R"(
        const sum = bytes => bytes.reduce((a, b) => (a * 31 + b) % 1000000007, 0);
        const whole = new Uint8Array(await (await fetch('big.bin')).arrayBuffer());
        const part = await fetch('big.bin', { headers: { Range: 'bytes=150000-150009' } });
        const partBytes = new Uint8Array(await part.arrayBuffer());
        return { length: whole.length, sum: sum(whole), partStatus: part.status, part: Array.from(partBytes) };)");
    ASSERT_TRUE(streamed) << streamed.error();
    int64_t expectedSum = 0;
    OsArray expectedPart;
    for (size_t i = 0; i < big.size(); ++i)
        expectedSum = (expectedSum * 31 + uint8_t(big[i])) % 1000000007;
    for (size_t i = 150000; i < 150010; ++i)
        expectedPart.push_back(int64_t(uint8_t(big[i])));
    EXPECT_EQ((*streamed)["length"], OsValue(300000));
    EXPECT_EQ((*streamed)["sum"], OsValue(expectedSum));
    EXPECT_EQ((*streamed)["partStatus"], OsValue(206));
    EXPECT_EQ((*streamed)["part"], OsValue(expectedPart));
}

TEST(OsWebView, MessagesWithReplySettleThePagePromiseOnce)
{
    OS_WEB_TEST_REQUIRE_DISPLAY();
    OsWebTestView t;
    t.book->files["chapter.xhtml"] = { osWebTestChapter, "application/xhtml+xml" };
    auto world = OsContentWorld::world("engine");
    ASSERT_TRUE(t.controller->addScriptMessageHandlerWithReply(std::make_shared<OsWebTestEcho>(), world, "echo"));
    ASSERT_TRUE(t.make());
    ASSERT_TRUE(t.load("folira://book/chapter.xhtml"));
    auto replies = t.call(R"(
        const post = async body => { try { return await window.webkit.messageHandlers.echo.postMessage(body); }
                                     catch (e) { return 'rejected'; } };
        return [await post({ n: 5 }), await post({ fail: true }), await post({ drop: true })];)", {}, world);
    ASSERT_TRUE(replies) << replies.error();
    EXPECT_EQ(*replies, OsValue(OsArray { OsDictionary { { "echo", 5 } }, "rejected", "rejected" }));
    auto pageSees = t.evaluate("typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.echo)");
    EXPECT_EQ(pageSees.value(), OsValue("undefined"));
}

TEST(OsWebView, EvaluationPassesArgumentsAsValuesAndReportsErrorsByCode)
{
    OS_WEB_TEST_REQUIRE_DISPLAY();
    OsWebTestView t;
    t.book->files["chapter.xhtml"] = { osWebTestChapter, "application/xhtml+xml" };
    ASSERT_TRUE(t.make());
    ASSERT_TRUE(t.load("folira://book/chapter.xhtml"));

    std::string hostile = "'); document.title = 'pwned'; ('\"</script>\u2028\\";
    auto echoed = t.call("return { text, sum: n + 1, nested: list[1].k, kind: typeof missing };",
        { { "text", hostile }, { "n", 41 }, { "list", OsArray { 0, OsDictionary { { "k", "v" } } } }, { "missing", OsValue() } });
    ASSERT_TRUE(echoed) << echoed.error();
    EXPECT_EQ((*echoed)["text"], OsValue(hostile));
    EXPECT_EQ((*echoed)["sum"], OsValue(42));
    EXPECT_EQ((*echoed)["nested"], OsValue("v"));
    EXPECT_EQ((*echoed)["kind"], OsValue("object")); // null arrives as null
    EXPECT_EQ(t.evaluate("document.title").value(), OsValue("forged-blocked"));

    struct Row {
        char const* script;
        std::optional<OsWebError> error;
        char const* userInfoKey;
    };
    Row const rows[] = {
        { "document.querySelectorAll('p').length * 10 + 0.5", std::nullopt, nullptr },
        { "undefined", OsWebError::JavaScriptExceptionOccurred, OsWebJavaScriptNoValueKey },
        { "nonExistingFunction()", OsWebError::JavaScriptExceptionOccurred, OsWebJavaScriptExceptionMessageKey },
        { "(function () {})", OsWebError::JavaScriptResultTypeIsUnsupported, nullptr },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.script);
        auto result = t.evaluate(row.script);
        if (!row.error) {
            ASSERT_TRUE(result) << result.error();
            EXPECT_EQ(*result, OsValue(10.5));
            continue;
        }
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().is(OsWebErrorDomain, int64_t(*row.error))) << result.error();
        if (row.userInfoKey) {
            EXPECT_TRUE(result.error().userInfo().contains(row.userInfoKey));
        }
    }
    auto null = t.evaluate("null");
    ASSERT_TRUE(null);
    EXPECT_TRUE(null->isNull());
    auto required = OsWebRequireNonNullResult(null);
    ASSERT_FALSE(required);
    EXPECT_TRUE(required.error().is(OsWebErrorDomain, int64_t(OsWebError::JavaScriptResultTypeIsUnsupported)));

    auto badName = t.call("return 1;", { { "a-b", 1 } });
    ASSERT_FALSE(badName);
    EXPECT_TRUE(badName.error().is(OsWebErrorDomain, int64_t(OsWebError::InvalidArgument)));

    // Worlds share the document but not globals.
    ASSERT_TRUE(t.evaluate("window.pageSecret = 7; 1"));
    EXPECT_EQ(t.evaluate("typeof window.pageSecret + ' ' + document.getElementById('first').textContent",
                  OsContentWorld::world("engine")).value(), OsValue("undefined Hello"));

    // A completion still pending when the view goes away is called once, with code 3.
    int calls = 0;
    std::optional<OsWebEvaluationResult> late;
    t.view->callAsyncJavaScript("await new Promise(() => {});", {}, OsContentWorld::pageWorld(), [&](OsWebEvaluationResult result) {
        ++calls;
        late = result;
    });
    t.view.reset();
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return late.has_value(); }));
    OsTestRunMainLoopUntil([] { return false; }, 0.3);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(late->error().is(OsWebErrorDomain, int64_t(OsWebError::WebViewInvalidated)));
}

TEST(OsWebView, ReportsAKilledWebProcessAndRecovers)
{
    OS_WEB_TEST_REQUIRE_DISPLAY();
    OsWebTestView t;
    t.book->files["chapter.xhtml"] = { osWebTestChapter, "application/xhtml+xml" };
    ASSERT_TRUE(t.make());
    ASSERT_TRUE(t.load("folira://book/chapter.xhtml"));
    EXPECT_TRUE(t.view->isWebProcessRunning());

    std::optional<OsWebEvaluationResult> pending;
    int calls = 0;
    t.view->callAsyncJavaScript("await new Promise(() => {});", {}, OsContentWorld::pageWorld(), [&](OsWebEvaluationResult result) {
        ++calls;
        pending = result;
    });
    t.view->terminateWebProcess();
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return t.navigation->termination.has_value() && pending.has_value(); }));
    EXPECT_EQ(*t.navigation->termination, OsWebProcessTerminationReason::RequestedByClient);
    EXPECT_FALSE(t.view->isWebProcessRunning());
    ASSERT_FALSE(*pending);
    EXPECT_TRUE(pending->error().is(OsWebErrorDomain, int64_t(OsWebError::WebContentProcessTerminated)));
    OsTestRunMainLoopUntil([] { return false; }, 0.3);
    EXPECT_EQ(calls, 1);

    ASSERT_TRUE(t.load("folira://book/chapter.xhtml"));
    EXPECT_EQ(t.evaluate("document.getElementById('first').textContent").value(), OsValue("Hello"));
}

namespace {

class OsWebTestDialogs : public OsWebUIDelegate {
public:
    std::vector<std::string> shown;
    void runJavaScriptAlertPanel(OsWebView&, std::string const& message, std::function<void()> done) override
    {
        shown.push_back("alert:" + message);
        done();
    }
    void runJavaScriptConfirmPanel(OsWebView&, std::string const& message, std::function<void(bool)> done) override
    {
        shown.push_back("confirm:" + message);
        done(true);
    }
    void runJavaScriptTextInputPanel(OsWebView&, std::string const& prompt, std::string const& defaultText,
        std::function<void(std::optional<std::string>)> done) override
    {
        shown.push_back("prompt:" + prompt + "/" + defaultText);
        done("typed");
    }
};

} // namespace

TEST(OsWebView, AnswersDialogsAtOnceAndDeniesPermissions)
{
    OS_WEB_TEST_REQUIRE_DISPLAY();
    OsWebTestView t;
    t.book->files["chapter.xhtml"] = { osWebTestChapter, "application/xhtml+xml" };
    ASSERT_TRUE(t.make());
    ASSERT_TRUE(t.load("folira://book/chapter.xhtml"));
    char const* script = "alert('hi'); return [confirm('sure?'), prompt('name?', 'anon')];";

    // No delegate: the defaults answer, so a headless page never waits.
    EXPECT_EQ(t.call(script).value(), OsValue(OsArray { false, OsValue() }));

    auto dialogs = std::make_shared<OsWebTestDialogs>();
    t.view->setUIDelegate(dialogs);
    EXPECT_EQ(t.call(script).value(), OsValue(OsArray { true, "typed" }));
    EXPECT_EQ(dialogs->shown, (std::vector<std::string> { "alert:hi", "confirm:sure?", "prompt:name?/anon" }));

    auto permission = t.call("return await Notification.requestPermission();");
    ASSERT_TRUE(permission) << permission.error();
    EXPECT_EQ(*permission, OsValue("denied"));
}

TEST(OsWebView, NavigationPoliciesFailClosed)
{
    OS_WEB_TEST_REQUIRE_DISPLAY();
    OsWebTestView t;
    t.book->files["chapter.xhtml"] = { osWebTestChapter, "application/xhtml+xml" };
    t.book->files["other.xhtml"] = { "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body><p id=\"first\">Other</p></body></html>",
        "application/xhtml+xml" };
    ASSERT_TRUE(t.make());
    ASSERT_TRUE(t.load("folira://book/chapter.xhtml"));
    auto settle = [&] {
        std::optional<OsStatus> done;
        t.view->doAfterNextPresentationUpdate([&](OsStatus status) { done = status; });
        EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return done.has_value(); }));
        OsTestRunMainLoopUntil([] { return false; }, 0.3);
    };

    struct Row {
        char const* name;
        std::function<void(std::function<void(OsWebNavigationActionPolicy)>)> answer;
        bool navigates;
    };
    std::vector<Row> rows = {
        { "cancelled", [](auto handler) { handler(OsWebNavigationActionPolicy::Cancel); }, false },
        { "never answered", [](auto) { }, false },
        { "answered twice", [](auto handler) { handler(OsWebNavigationActionPolicy::Cancel); handler(OsWebNavigationActionPolicy::Allow); }, false },
        { "allowed", [](auto handler) { handler(OsWebNavigationActionPolicy::Allow); }, true },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        t.navigation->decider = [&](OsWebNavigationAction const& action, auto handler) {
            if (action.url.find("other.xhtml") != std::string::npos)
                row.answer(std::move(handler));
            else
                handler(OsWebNavigationActionPolicy::Allow);
        };
        size_t before = t.navigation->actions.size();
        ASSERT_TRUE(t.evaluate("document.getElementById('link').click(); 1"));
        ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return t.navigation->actions.size() > before; }));
        EXPECT_EQ(t.navigation->actions.back().navigationType, OsWebNavigationType::LinkActivated);
        if (row.navigates) {
            ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return t.view->url() == "folira://book/other.xhtml" && !t.view->isLoading(); }));
        } else {
            settle();
            EXPECT_EQ(t.view->url(), "folira://book/chapter.xhtml");
        }
    }

    // File URLs reach only folders granted by a file load.
    auto folder = OsTestMakeTemporaryFolder("granted");
    std::ofstream(folder / "page.html") << "<html><body><p id=\"first\">File</p></body></html>";
    auto outside = OsTestMakeTemporaryFolder("outside");
    std::ofstream(outside / "secret.html") << "<html><body>secret</body></html>";
    t.navigation->decider = nullptr;
    EXPECT_FALSE(t.view->loadFileURL("file://" + (outside / "secret.html").string(), folder.string()));
    int finished = t.navigation->finished;
    ASSERT_TRUE(t.view->loadFileURL("file://" + (folder / "page.html").string(), folder.string()));
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return t.navigation->finished > finished; }, 30));
    ASSERT_TRUE(t.evaluate("location.href = " + std::string("'file://") + (outside / "secret.html").string() + "'; 1"));
    settle();
    EXPECT_EQ(t.evaluate("document.getElementById('first').textContent").value(), OsValue("File"));
}

TEST(OsWebView, CancelsSchemeTasksWhenTheLoadStops)
{
    OS_WEB_TEST_REQUIRE_DISPLAY();
    OsWebTestView t;
    t.book->heldPaths.insert("slow.xhtml");
    ASSERT_TRUE(t.make());
    t.view->loadURL("folira://book/slow.xhtml");
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return t.book->heldTasks.size() == 1; }, 30));
    auto task = t.book->heldTasks[0];
    int handlerCalls = 0;
    task->setCancellationHandler([&] { ++handlerCalls; });
    EXPECT_FALSE(task->isCancelled());
    t.view->stopLoading();
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return task->isCancelled(); }));
    EXPECT_EQ(t.book->stopCalls, 1);
    EXPECT_EQ(handlerCalls, 1);
    // Late answers are ignored.
    task->respondWithData(OsData { 'x' }, "text/html");
    t.view->stopLoading();
    OsTestRunMainLoopUntil([] { return false; }, 0.2);
    EXPECT_EQ(t.book->stopCalls, 1);
}

namespace {

// Counts requests on a loopback port: the remote side of the rule-list test.
struct OsWebTestRemoteServer {
    GSocketService* service { g_socket_service_new() };
    uint16_t port { 0 };
    int hits { 0 };

    OsWebTestRemoteServer()
    {
        port = g_socket_listener_add_any_inet_port(G_SOCKET_LISTENER(service), nullptr, nullptr);
        g_signal_connect(service, "incoming", G_CALLBACK(+[](GSocketService*, GSocketConnection* connection, GObject*, gpointer data) -> gboolean {
            static_cast<OsWebTestRemoteServer*>(data)->hits++;
            char buffer[2048];
            g_input_stream_read(g_io_stream_get_input_stream(G_IO_STREAM(connection)), buffer, sizeof buffer, nullptr, nullptr);
            std::string reply = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
            g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(connection)), reply.data(), reply.size(), nullptr, nullptr, nullptr);
            g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
            return TRUE;
        }), this);
        g_socket_service_start(service);
    }
    ~OsWebTestRemoteServer()
    {
        g_socket_service_stop(service);
        g_socket_listener_close(G_SOCKET_LISTENER(service));
        g_object_unref(service);
    }
};

template<class T> T osWebTestAwait(std::function<void(std::function<void(T)>)> start)
{
    std::optional<T> outcome;
    start([&](T value) { outcome = std::move(value); });
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return outcome.has_value(); }, 30));
    return std::move(*outcome);
}

} // namespace

TEST(OsWebView, RuleListsBlockRemoteContentFromTheNextLoad)
{
    OS_WEB_TEST_REQUIRE_DISPLAY();
    OsWebTestRemoteServer remote;
    ASSERT_NE(remote.port, 0);
    std::string page = "<html><body><p id=\"first\">Images</p><img id=\"remote\" src=\"http://127.0.0.1:" + std::to_string(remote.port)
        + "/picture.png\"/></body></html>";
    OsWebTestView t;
    t.book->files["remote.html"] = { page, "text/html" };
    ASSERT_TRUE(t.make());
    ASSERT_TRUE(t.load("folira://book/remote.html"));
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return remote.hits > 0; }));

    auto store = OsContentRuleListStore::defaultStore();
    using ListResult = OsResult<std::shared_ptr<OsContentRuleList>>;
    auto bad = osWebTestAwait<ListResult>([&](auto done) { store->compileContentRuleListForIdentifier("Broken", "[{ not json", done); });
    ASSERT_FALSE(bad);
    EXPECT_TRUE(bad.error().is(OsWebErrorDomain, int64_t(OsWebError::ContentRuleListStoreCompileFailed)));
    auto list = osWebTestAwait<ListResult>([&](auto done) {
        store->compileContentRuleListForIdentifier("RemoteBlocked",
            R"([{"trigger": {"url-filter": "^https?://"}, "action": {"type": "block"}}])", done);
    });
    ASSERT_TRUE(list) << list.error();
    t.controller->addContentRuleList(*list);

    int before = remote.hits;
    ASSERT_TRUE(t.load("folira://book/remote.html?again"));
    auto probe = t.call("const i = document.getElementById('remote');"
                        "if (!i.complete) await new Promise(r => { i.onload = i.onerror = r; });"
                        "return i.naturalWidth;");
    EXPECT_EQ(probe.value(), OsValue(0));
    OsTestRunMainLoopUntil([] { return false; }, 0.3);
    EXPECT_EQ(remote.hits, before);

    // The store keeps what it compiled; a missing name is an error, by code.
    auto found = osWebTestAwait<ListResult>([&](auto done) { store->lookUpContentRuleListForIdentifier("RemoteBlocked", done); });
    ASSERT_TRUE(found);
    EXPECT_EQ((*found)->identifier(), "RemoteBlocked");
    auto ids = osWebTestAwait<std::vector<std::string>>([&](auto done) { store->getAvailableContentRuleListIdentifiers(done); });
    EXPECT_EQ(ids, std::vector<std::string> { "RemoteBlocked" });
    EXPECT_TRUE(osWebTestAwait<OsStatus>([&](auto done) { store->removeContentRuleListForIdentifier("RemoteBlocked", done); }));
    auto again = osWebTestAwait<OsStatus>([&](auto done) { store->removeContentRuleListForIdentifier("RemoteBlocked", done); });
    ASSERT_FALSE(again);
    EXPECT_TRUE(again.error().is(OsWebErrorDomain, int64_t(OsWebError::ContentRuleListStoreRemoveFailed)));
    auto gone = osWebTestAwait<ListResult>([&](auto done) { store->lookUpContentRuleListForIdentifier("RemoteBlocked", done); });
    ASSERT_FALSE(gone);
    EXPECT_TRUE(gone.error().is(OsWebErrorDomain, int64_t(OsWebError::ContentRuleListStoreLookUpFailed)));
}

TEST(OsWebView, PoolsShareProcessesAndFixTheirSandboxOnceStarted)
{
    OS_WEB_TEST_REQUIRE_DISPLAY();
    auto pool = OsWebProcessPool::poolForKey("reading");
    EXPECT_EQ(OsWebProcessPool::poolForKey("reading"), pool);
    EXPECT_NE(OsWebProcessPool::poolForKey("other"), pool);
    EXPECT_TRUE(pool->addReadOnlySandboxPath(OsTestMakeTemporaryFolder("book").string()));
    EXPECT_FALSE(pool->addReadOnlySandboxPath("/"));
    EXPECT_FALSE(pool->addReadOnlySandboxPath("/no/such/folder"));

    auto navigation = std::make_shared<OsWebTestNavigationRecorder>();
    OsWebViewConfiguration configuration;
    configuration.processPool = pool;
    auto first = OsWebView::create(OsRect(0, 0, 300, 200), configuration).value();
    first->setNavigationDelegate(navigation);
    first->loadHTMLString("<p id=\"first\">from a string</p>", "about:blank");
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return navigation->finished == 1; }, 30));
    EXPECT_TRUE(pool->hasStartedWebProcess());
    auto late = pool->addReadOnlySandboxPath(OsTestMakeTemporaryFolder("late").string());
    ASSERT_FALSE(late);
    EXPECT_TRUE(late.error().is(OsPlatformError::NotPermitted));

    OsWebViewConfiguration relatedConfiguration;
    relatedConfiguration.relatedWebView = first;
    auto second = OsWebView::create(OsRect(0, 0, 300, 200), relatedConfiguration).value();
    second->setNavigationDelegate(navigation);
    std::string html = "<p id=\"first\">from data</p>";
    second->loadData(OsData(html.begin(), html.end()), "text/html", "utf-8", "about:blank");
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return navigation->finished == 2; }, 30));
    std::optional<OsWebEvaluationResult> text;
    second->evaluateJavaScript("document.getElementById('first').textContent", [&](OsWebEvaluationResult r) { text = r; });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return text.has_value(); }));
    EXPECT_EQ(text->value(), OsValue("from data"));
}
