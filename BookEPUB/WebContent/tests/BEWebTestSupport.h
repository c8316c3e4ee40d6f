#pragma once

#include "OsTestSupport.h"
#include "OsWebView.h"

#include <gtest/gtest.h>

#define BE_WEB_TEST_REQUIRE_DISPLAY() \
    do { \
        if (!OsWebView::isAvailable()) \
            GTEST_SKIP() << "no display for web views"; \
    } while (0)

inline std::shared_ptr<OsWebView> beTestMakeWebView(OsSize size = { 400, 300 })
{
    auto made = OsWebView::create(OsRect { { 0, 0 }, size }, OsWebViewConfiguration {});
    return made ? *made : nullptr;
}

// Evaluates a script in the page world and waits for its value.
inline OsWebEvaluationResult beTestEvaluate(OsWebView& webView, std::string const& script)
{
    std::optional<OsWebEvaluationResult> result;
    webView.evaluateJavaScript(script, [&](OsWebEvaluationResult r) { result = std::move(r); });
    OsTestRunMainLoopUntil([&] { return result.has_value(); }, 15);
    return result ? *result : OsWebEvaluationResult(OsError("BETest", 1, "no reply"));
}
