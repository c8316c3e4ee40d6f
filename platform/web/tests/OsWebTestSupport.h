#pragma once

#include "OsContentRuleListStore.h"
#include "OsTestSupport.h"
#include "OsURLSchemeHandler.h"
#include "OsUserContentController.h"
#include "OsWebProcessPool.h"
#include "OsWebView.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// Serves pages from memory under "folira://book/<path>" and records requests.
class OsWebTestBookHandler : public OsURLSchemeHandler {
public:
    std::map<std::string, std::pair<std::string, std::string>> files; // path → (bytes, MIME type)
    std::vector<OsURLRequest> requests;
    // Paths whose tasks are held without an answer.
    std::set<std::string> heldPaths;
    std::vector<std::shared_ptr<OsURLSchemeTask>> heldTasks;
    int stopCalls { 0 };
    // Paths streamed from disk, chunk by chunk.
    std::map<std::string, std::string> diskFiles;
    OsDispatchQueueRef readQueue { OsDispatchQueue::createSerial("test.read") };

    void startURLSchemeTask(OsWebView&, std::shared_ptr<OsURLSchemeTask> task) override
    {
        requests.push_back(task->request());
        std::string url = task->request().url;
        std::string path = url.substr(std::string("folira://book/").size());
        path = path.substr(0, path.find_first_of("?#"));
        if (heldPaths.count(path)) {
            heldTasks.push_back(task);
            return;
        }
        if (auto disk = diskFiles.find(path); disk != diskFiles.end())
            return task->respondWithFile(disk->second, "application/octet-stream", readQueue, 4096);
        auto file = files.find(path);
        if (file == files.end())
            return task->didFailWithError(OsError(OsPlatformError::NotFound, "no " + path));
        task->respondWithData(OsData(file->second.first.begin(), file->second.first.end()), file->second.second);
    }
    void stopURLSchemeTask(OsWebView&, std::shared_ptr<OsURLSchemeTask>) override { ++stopCalls; }
};

// Records load events and decides with a test-set policy.
class OsWebTestNavigationRecorder : public OsWebNavigationDelegate {
public:
    std::vector<std::string> events;
    int finished { 0 };
    int failed { 0 };
    std::optional<OsWebProcessTerminationReason> termination;
    std::vector<OsWebNavigationAction> actions;
    std::function<void(OsWebNavigationAction const&, std::function<void(OsWebNavigationActionPolicy)>)> decider;

    void decidePolicyForNavigationAction(OsWebView&, OsWebNavigationAction const& action,
        std::function<void(OsWebNavigationActionPolicy)> handler) override
    {
        actions.push_back(action);
        if (decider)
            return decider(action, std::move(handler));
        handler(OsWebNavigationActionPolicy::Allow);
    }
    void didStartProvisionalNavigation(OsWebView&) override { events.push_back("start"); }
    void didCommitNavigation(OsWebView&) override { events.push_back("commit"); }
    void didFinishNavigation(OsWebView&) override
    {
        events.push_back("finish");
        ++finished;
    }
    void didFailProvisionalNavigation(OsWebView&, OsError const&) override
    {
        events.push_back("fail-provisional");
        ++failed;
    }
    void didFailNavigation(OsWebView&, OsError const&) override
    {
        events.push_back("fail");
        ++failed;
    }
    void webContentProcessDidTerminate(OsWebView&, OsWebProcessTerminationReason reason) override { termination = reason; }
};

struct OsWebTestView {
    std::shared_ptr<OsWebTestBookHandler> book { std::make_shared<OsWebTestBookHandler>() };
    std::shared_ptr<OsWebTestNavigationRecorder> navigation { std::make_shared<OsWebTestNavigationRecorder>() };
    std::shared_ptr<OsUserContentController> controller { OsUserContentController::create() };
    std::shared_ptr<OsWebView> view;

    bool make(OsRect frame = OsRect(0, 0, 400, 300))
    {
        OsWebViewConfiguration configuration;
        configuration.userContentController = controller;
        EXPECT_TRUE(configuration.setURLSchemeHandler(book, "folira"));
        auto created = OsWebView::create(frame, configuration);
        if (!created)
            return false;
        view = *created;
        view->setNavigationDelegate(navigation);
        return true;
    }

    // Loads and waits for the finish (or a failure).
    bool load(std::string const& url)
    {
        int before = navigation->finished + navigation->failed;
        view->loadURL(url);
        return OsTestRunMainLoopUntil([&] { return navigation->finished + navigation->failed > before; }, 30)
            && navigation->failed == 0;
    }

    OsWebEvaluationResult call(std::string const& body, OsDictionary const& arguments = {},
        OsContentWorld const& world = OsContentWorld::pageWorld())
    {
        std::optional<OsWebEvaluationResult> outcome;
        int calls = 0;
        view->callAsyncJavaScript(body, arguments, world, [&](OsWebEvaluationResult result) {
            ++calls;
            outcome = std::move(result);
        });
        EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return outcome.has_value(); }, 30));
        EXPECT_EQ(calls, 1);
        return outcome.value_or(OsWebEvaluationResult(OsError(OsPlatformError::TimedOut, "no answer")));
    }

    OsWebEvaluationResult evaluate(std::string const& script, OsContentWorld const& world = OsContentWorld::pageWorld())
    {
        std::optional<OsWebEvaluationResult> outcome;
        view->evaluateJavaScript(script, world, [&](OsWebEvaluationResult result) { outcome = std::move(result); });
        EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return outcome.has_value(); }, 30));
        return outcome.value_or(OsWebEvaluationResult(OsError(OsPlatformError::TimedOut, "no answer")));
    }
};

#define OS_WEB_TEST_REQUIRE_DISPLAY() \
    do { \
        if (!OsWebView::isAvailable()) \
            GTEST_SKIP() << "no display for web views"; \
    } while (0)
