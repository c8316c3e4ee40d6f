#pragma once

#include "OsTestSupport.h"
#include "OsUserContentController.h"
#include "OsWebView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Records script messages of one handler name.
class BETestMessages : public OsScriptMessageHandler {
public:
    std::vector<OsWebScriptMessage> received;
    void userContentControllerDidReceiveScriptMessage(std::weak_ptr<OsWebView>, OsWebScriptMessage const& message) override
    {
        received.push_back(message);
    }
};

class BETestNavigation : public OsWebNavigationDelegate {
public:
    int finished { 0 };
    int failed { 0 };
    void didFinishNavigation(OsWebView&) override { ++finished; }
    void didFailProvisionalNavigation(OsWebView&, OsError const&) override { ++failed; }
    void didFailNavigation(OsWebView&, OsError const&) override { ++failed; }
};

// A web view for page-script tests, with a book scheme handler and a
// content controller the test fills before `make`.
struct BETestWebView {
    std::shared_ptr<OsUserContentController> controller { OsUserContentController::create() };
    std::shared_ptr<BETestNavigation> navigation { std::make_shared<BETestNavigation>() };
    std::shared_ptr<OsWebView> view;

    bool make(std::shared_ptr<OsURLSchemeHandler> handler, OsRect frame = OsRect(0, 0, 600, 800))
    {
        OsWebViewConfiguration configuration;
        configuration.userContentController = controller;
        if (handler) {
            EXPECT_TRUE(configuration.setURLSchemeHandler(handler, "folira"));
            EXPECT_TRUE(configuration.setURLSchemeHandler(handler, "foliraimg"));
        }
        auto created = OsWebView::create(frame, configuration);
        if (!created)
            return false;
        view = *created;
        view->setNavigationDelegate(navigation);
        return true;
    }

    bool load(std::string const& url)
    {
        int before = navigation->finished + navigation->failed;
        view->loadURL(url);
        return OsTestRunMainLoopUntil([&] { return navigation->finished + navigation->failed > before; }, 30)
            && navigation->failed == 0;
    }

    bool loadHTML(std::string const& html, std::string const& baseURL)
    {
        int before = navigation->finished + navigation->failed;
        view->loadHTMLString(html, baseURL);
        return OsTestRunMainLoopUntil([&] { return navigation->finished + navigation->failed > before; }, 30)
            && navigation->failed == 0;
    }

    OsWebEvaluationResult call(std::string const& body, OsContentWorld const& world, OsDictionary const& arguments = {})
    {
        std::optional<OsWebEvaluationResult> outcome;
        view->callAsyncJavaScript(body, arguments, world, [&](OsWebEvaluationResult result) { outcome = std::move(result); });
        EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return outcome.has_value(); }, 30));
        return outcome.value_or(OsWebEvaluationResult(OsError(OsPlatformError::TimedOut, "no answer")));
    }
};

#define BE_TEST_REQUIRE_DISPLAY() \
    do { \
        if (!OsWebView::isAvailable()) \
            GTEST_SKIP() << "no display for web views"; \
    } while (0)
