#include "BEJavascriptProvider.h"
#include "BEUIHandler.h"
#include "ContentMessage.h"
#include "ContentMessageMediator.h"
#include "OsAlertController.h"
#include "OsLog.h"
#include "OsTestSupport.h"
#include "OsUserContentController.h"
#include "OsWebView.h"

#include <gtest/gtest.h>

namespace {

struct RecordingMessageHandler : WebContentMessageHandler {
    std::vector<ContentMessage> received;
    void content(ContentMessageMediator&, ContentMessage const& message) override { received.push_back(message); }
};

struct RecordingAlertHandler : ContentAlertHandler {
    int presented { 0 };
    void content(ContentMessageMediator&, std::shared_ptr<OsAlertController> const&, std::function<void()>) override { ++presented; }
};

// A web view with its own content controller and UI handler, showing a page
// that tries to reach the reader from its own script world.
struct MediatorTestView {
    std::shared_ptr<OsWebView> view;

    bool make()
    {
        OsWebViewConfiguration configuration;
        configuration.userContentController = OsUserContentController::create();
        auto created = OsWebView::create(OsRect(0, 0, 400, 300), configuration);
        if (!created)
            return false;
        view = *created;
        be_setUIHandler(*view, BEUIHandler::create());
        view->loadHTMLString("<html><body><p>Call me Ishmael.</p></body></html>", "about:blank");
        return OsTestRunMainLoopUntil([&] {
            auto ready = run("return document.readyState === 'complete' && !!document.querySelector('p');", OsContentWorld::pageWorld());
            return ready && ready->boolValue();
        }, 30);
    }

    // Runs a function body in a world and waits for its value.
    OsWebEvaluationResult run(std::string const& body, OsContentWorld const& world)
    {
        std::optional<OsWebEvaluationResult> outcome;
        view->callAsyncJavaScript(body, {}, world, [&](OsWebEvaluationResult result) { outcome = std::move(result); });
        EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return outcome.has_value(); }, 30));
        return outcome.value_or(OsWebEvaluationResult(OsError("MediatorTest", 1, "no answer")));
    }

    void post(std::string const& name, std::string const& body, OsContentWorld const& world = BEEngineContentWorld())
    {
        auto result = run("window.webkit.messageHandlers." + name + ".postMessage(" + body + "); return true;", world);
        EXPECT_TRUE(result) << name;
    }
};

#define MEDIATOR_REQUIRE_DISPLAY() \
    do { \
        if (!OsWebView::isAvailable()) \
            GTEST_SKIP() << "no display for web views"; \
    } while (0)

std::string const mediatorSelectionBody
    = "{selectionText: 'Ishmael', contextText: 'Call me Ishmael.', rects: [{top: 1, left: 2, width: 3, height: 4}], "
      "cfi: '/4/2,/1:8,/1:15', containsAnchor: false, ordinal: 99}";

}

TEST(ContentMessageMediator, DeliversEngineWorldMessagesWithTheSendingViewsDocument)
{
    MEDIATOR_REQUIRE_DISPLAY();
    MediatorTestView first, second;
    ASSERT_TRUE(first.make());
    ASSERT_TRUE(second.make());
    auto mediator = std::make_shared<ContentMessageMediator>();
    auto handler = std::make_shared<RecordingMessageHandler>();
    mediator->updateHandlers(handler, {}, {}, {}, {});
    mediator->install(*first.view, [] { return std::optional<int64_t>(4); });
    mediator->install(*second.view, [] { return std::optional<int64_t>(7); });
    for (auto message : JSMessageAllCases())
        EXPECT_TRUE(first.view->userContentController()->hasScriptMessageHandler(JSMessageRawValue(message), BEEngineContentWorld()));
    EXPECT_EQ(be_uiHandler(*first.view)->delegate(), mediator);

    // The page claims document 99; each message names the view's own document.
    first.post("selectionChange", mediatorSelectionBody);
    second.post("selectionChange", mediatorSelectionBody);
    second.post("turnPage", "{direction: 'next'}");
    ASSERT_EVENTUALLY(handler->received.size() == 3);
    EXPECT_EQ(handler->received[0].get<ContentMessage::Selection>()->ordinal, 4);
    EXPECT_EQ(handler->received[1].get<ContentMessage::Selection>()->ordinal, 7);
    EXPECT_EQ(handler->received[1].get<ContentMessage::Selection>()->selectionText, "Ishmael");
    EXPECT_EQ(handler->received[2].get<ContentMessage::TurnPage>()->direction, ContentMessage::Direction::next);

    // The page's own scripts find none of the names.
    for (auto message : JSMessageAllCases()) {
        auto name = JSMessageRawValue(message);
        auto posted = first.run("var h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers." + name
                + "; if (!h) return 'absent'; h.postMessage({}); return 'posted';",
            OsContentWorld::pageWorld());
        EXPECT_TRUE(!posted || posted->stringValue() == "absent") << name;
    }
    OsTestRunMainLoopUntil([] { return false; }, 0.3);
    EXPECT_EQ(handler->received.size(), 3u);

    // A view without a document cannot report a selection.
    mediator->install(*first.view, [] { return std::optional<int64_t>(); });
    first.post("selectionChange", mediatorSelectionBody);
    first.post("toggleBookmark", "{}");
    ASSERT_EVENTUALLY(handler->received.size() == 4);
    EXPECT_TRUE(handler->received[3].get<ContentMessage::ToggleBookmark>());

    mediator->remove(first.view.get());
    for (auto message : JSMessageAllCases())
        EXPECT_FALSE(first.view->userContentController()->hasScriptMessageHandler(JSMessageRawValue(message), BEEngineContentWorld()));
    EXPECT_EQ(be_uiHandler(*first.view)->delegate(), nullptr);
}

TEST(ContentMessageMediator, RefusesIllFormedMessagesAndLogsThemWithoutTheirText)
{
    MEDIATOR_REQUIRE_DISPLAY();
    MediatorTestView page;
    ASSERT_TRUE(page.make());
    auto mediator = std::make_shared<ContentMessageMediator>();
    auto handler = std::make_shared<RecordingMessageHandler>();
    mediator->updateHandlers(handler, {}, {}, {}, {});
    mediator->install(*page.view, [] { return std::optional<int64_t>(2); });
    OsLogStore::clear();

    // NaN and infinities cross as null, huge values as numbers.
    page.post("selectionChange", "{selectionText: 'SECRET-TEXT', contextText: 'c', rects: [{top: NaN, left: 0, width: 1, height: 1}], "
                                 "cfi: 'x', containsAnchor: false, ordinal: 2}");
    page.post("selectionChange", "{selectionText: 'SECRET-TEXT', contextText: 'c', rects: [{top: 1e300, left: 0, width: 1, height: 1}], "
                                 "cfi: 'x', containsAnchor: false, ordinal: 2}");
    page.post("mediaPlaybackStateChanged", "Infinity");
    page.post("performOperation", "{selector: 'deleteEverything:'}");
    page.post("selectionChange", "{selectionText: 'SECRET-TEXT' + 'y'.repeat(5 * 1024 * 1024), contextText: 'c', rects: [], "
                                 "cfi: 'x', containsAnchor: false, ordinal: 2}");
    page.post("turnPage", "{direction: 'next'}");
    ASSERT_EVENTUALLY(handler->received.size() == 1);
    EXPECT_TRUE(handler->received[0].get<ContentMessage::TurnPage>());

    auto refusals = OsLogStore::find("Malformed payload for: ");
    EXPECT_EQ(refusals.size(), 5u);
    for (auto const& entry : OsLogStore::entries())
        EXPECT_EQ(entry.message.find("SECRET"), std::string::npos) << entry.message;
}

TEST(ContentMessageMediator, GivesFixedAnswersWithoutHandlers)
{
    auto mediator = std::make_shared<ContentMessageMediator>();
    EXPECT_FALSE(mediator->handleInternalLoadRequest(*OsURL::parse("folira://book/OEBPS/c2.xhtml")));
    std::vector<bool> answers;
    mediator->handleUserRequestForFrameToLoadExternalURL(*OsURL::parse("https://example.org/"), [&](bool allowed) { answers.push_back(allowed); });
    EXPECT_EQ(answers, std::vector<bool> { false });
    bool retried = false;
    mediator->failedToLoadWithError(std::nullopt, [&] { retried = true; });
    EXPECT_FALSE(retried);

    auto uiHandler = BEUIHandler::create();
    auto alert = OsAlertController::create("", "page alert", OsAlertControllerStyle::Alert);
    // Not presented: the UI handler then answers the page's panel at once.
    EXPECT_FALSE(mediator->presentAlertController(*uiHandler, alert));
    auto alerts = std::make_shared<RecordingAlertHandler>();
    mediator->updateHandlers({}, {}, {}, {}, alerts);
    EXPECT_TRUE(mediator->presentAlertController(*uiHandler, alert));
    EXPECT_EQ(alerts->presented, 1);

    // An update naming one role keeps the others.
    auto messages = std::make_shared<RecordingMessageHandler>();
    mediator->updateHandlers(messages, {}, {}, {}, {});
    EXPECT_EQ(mediator->alertHandler(), alerts);
    EXPECT_EQ(mediator->webMessageHandler(), messages);

    OsLogStore::clear();
    EXPECT_EQ(mediator->adjustedItemsWithCitation({ BEDragItem { "text", "" } }, "excerpt"), std::vector<BEDragItem> {});
    EXPECT_EQ(OsLogStore::find("No CitationHandler -- unable to determine itemProviders with excerpt string <private>").size(), 1u);
}
