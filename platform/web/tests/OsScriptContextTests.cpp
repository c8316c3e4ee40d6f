#include "OsScriptContext.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

namespace {

OsResult<OsValue> osScriptTestEvaluate(std::shared_ptr<OsScriptContext> const& context, std::string source)
{
    std::optional<OsResult<OsValue>> outcome;
    int calls = 0;
    context->evaluateScript(std::move(source), "test.js", [&](OsResult<OsValue> result) {
        ++calls;
        outcome = std::move(result);
    });
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(calls, 1);
    return outcome.value_or(OsResult<OsValue>(OsError(OsPlatformError::TimedOut, "no answer")));
}

} // namespace

TEST(OsScriptContext, EvaluatesToPlatformValues)
{
    auto context = OsScriptContext::create("test.script");
    auto value = osScriptTestEvaluate(context, "({ n: 2.5, i: 7, s: 'é\"', list: [1, null, true], nested: { deep: [] }, f() {} })");
    ASSERT_TRUE(value) << value.error();
    EXPECT_EQ((*value)["n"], OsValue(2.5));
    EXPECT_EQ((*value)["i"], OsValue(7));
    EXPECT_EQ((*value)["s"], OsValue("é\""));
    EXPECT_EQ((*value)["list"], OsValue(OsArray { 1, OsValue(), true }));
    EXPECT_TRUE((*value)["nested"]["deep"].isArray());
    EXPECT_FALSE(value->dictionaryValue().contains("f")); // functions have no value form

    auto nan = osScriptTestEvaluate(context, "0 / 0");
    ASSERT_TRUE(nan);
    EXPECT_FALSE(OsWebFiniteNumber(*nan)); // reaches callers as NaN, and the check refuses it
    EXPECT_FALSE(osScriptTestEvaluate(context, "(function () {})"));
}

TEST(OsScriptContext, ExceptionsBecomeErrorsWithTheirLine)
{
    auto context = OsScriptContext::create("test.script");
    auto failed = osScriptTestEvaluate(context, "let a = 1;\nthrow new TypeError('bad thing');");
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().is(OsWebErrorDomain, int64_t(OsWebError::JavaScriptExceptionOccurred)));
    EXPECT_NE(failed.error().userInfo()[OsWebJavaScriptExceptionMessageKey].stringValue().find("bad thing"), std::string::npos);
    EXPECT_EQ(failed.error().userInfo()[OsWebJavaScriptExceptionLineNumberKey], OsValue(2));
    // The context lives on after an exception.
    EXPECT_EQ(*osScriptTestEvaluate(context, "a + 1"), OsValue(2));

    auto rejected = osScriptTestEvaluate(context, "Promise.reject(new Error('nope'))");
    ASSERT_FALSE(rejected);
    EXPECT_NE(rejected.error().localizedDescription().find("nope"), std::string::npos);
}

TEST(OsScriptContext, ExportedFunctionsRunOnTheContextQueue)
{
    auto context = OsScriptContext::create("test.script");
    std::atomic<bool> onQueue { false };
    context->setFunction("nativeSum", [&](OsArray const& arguments) -> OsResult<OsValue> {
        onQueue = OsDispatchQueue::current() == context->queue();
        if (arguments.size() != 2 || !arguments[0].isNumber())
            return OsError(OsPlatformError::InvalidArgument, "nativeSum wants two numbers");
        return OsValue(arguments[0].realValue() + arguments[1].realValue());
    });
    context->setValue("config", OsDictionary { { "scale", 3 } });

    EXPECT_EQ(*osScriptTestEvaluate(context, "nativeSum(40, 2) * config.scale"), OsValue(126));
    EXPECT_TRUE(onQueue);
    auto thrown = osScriptTestEvaluate(context, "try { nativeSum('x'); 'no' } catch (e) { 'caught: ' + e.message }");
    ASSERT_TRUE(thrown);
    EXPECT_EQ(thrown->stringValue(), "caught: nativeSum wants two numbers");

    // A promise settled later, from native code, completes the evaluation then.
    context->setFunction("later", [](OsArray const&) -> OsResult<OsValue> { return OsValue("done"); });
    EXPECT_EQ(*osScriptTestEvaluate(context, "(async () => { await null; return later(); })()"), OsValue("done"));

    std::optional<OsResult<OsValue>> called;
    context->evaluateScript("function twice(x) { return x * 2; }", "defs.js", [](OsResult<OsValue>) { });
    context->callFunction("twice", { 21 }, [&](OsResult<OsValue> result) { called = result; });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return called.has_value(); }));
    EXPECT_EQ(called->value(), OsValue(42));
    std::optional<OsResult<OsValue>> missing;
    context->callFunction("absent", {}, [&](OsResult<OsValue> result) { missing = result; });
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return missing.has_value(); }));
    EXPECT_FALSE(*missing);
}
