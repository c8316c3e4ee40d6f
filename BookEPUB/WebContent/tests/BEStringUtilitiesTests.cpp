#include "BEStringUtilities.h"
#include "BETestDriver.h"
#include "OsNotificationCenter.h"
#include "OsTestSupport.h"
#include "OsUserDefaults.h"

#include <gtest/gtest.h>

TEST(BEStringUtilities, ComparesVersionsAndRedactsCFIAssertions)
{
    struct Version {
        char const* a;
        char const* b;
        int order;
    };
    Version const versions[] = { { "1.10", "1.9", 1 }, { "1.2", "1.2.0", -1 }, { "2", "2", 0 }, { "1.25", "1.3", 1 }, { "1.2", "1.3", -1 },
        { "01.3", "1.3", 0 } };
    for (auto const& v : versions) {
        SCOPED_TRACE(std::string(v.a) + " vs " + v.b);
        EXPECT_EQ(be_compareToJSVersionString(v.a, v.b), v.order);
    }
    EXPECT_EQ(be_redactedCFIString("epubcfi(/6/4[chap01]!/4[body01]/10[para05]/3:10)"),
        "epubcfi(/6/4[redacted]!/4[redacted]/10[redacted]/3:10)");
    EXPECT_EQ(be_redactedCFIString("epubcfi(/6/4[chap-01]!/4)"), "epubcfi(/6/4[chap-01]!/4)");
    EXPECT_EQ(be_redactedCFIString("chapter [secret]"), "chapter [secret]");
    EXPECT_EQ(be_sanitizedFontFamilyName("My Font.Bold"), "My_Font_Bold");
    EXPECT_EQ(be_stringByRemovingPercentEscapes("a%20b%2Fc"), "a b/c");
    EXPECT_TRUE(be_isWhitespace(" \t\n"));
    EXPECT_TRUE(be_isNotWhitespace(" x "));
    EXPECT_EQ(be_escapedForScriptStringLiteral("a'b\"c\\d\ne</script>\xE2\x80\xA8"), "a\\'b\\\"c\\\\d\\ne\\x3C/script>\\u2028");
    EXPECT_EQ(be_scriptStringLiteral("x\"y"), "\"x\\\"y\"");
}

namespace {
struct BETestRunning : BETestStateProviding {
    bool running { false };
    bool testIsRunning() const override { return running; }
};
}

TEST(BETestDriver, PostsEventsOnlyWhileATestRunsAndLogLevelsFollowDefaults)
{
    auto state = std::make_shared<BETestRunning>();
    BETestDriver::shared()->setTestStateProvider(state);
    int heard = 0;
    auto token = OsNotificationCenter::defaultCenter()->addObserverForName(std::string("BETestEvent"), nullptr, nullptr,
        [&](OsNotification const&) { ++heard; });
    BETestDriver::shared()->postEvent("BETestEvent", nullptr);
    EXPECT_EQ(heard, 0);
    state->running = true;
    BETestDriver::shared()->postEvent("BETestEvent", nullptr);
    EXPECT_EQ(heard, 1);
    OsNotificationCenter::defaultCenter()->removeObserver(token);

    auto levels = BEPaginationLogsLogsLevelObserver::shared();
    EXPECT_TRUE(levels->logLevels().empty());
    levels->setLevelForLog(2, "layout");
    EXPECT_EQ(OsUserDefaults::standardUserDefaults()->objectForKey("BEPaginationLogs")["layout"], OsValue(2));
    OsUserDefaults::standardUserDefaults()->setObject(OsValue(OsDictionary { { "cache", OsValue(1) } }), "BEPaginationLogs");
    EXPECT_TRUE(OsTestRunMainLoopUntil([&] { return levels->logLevels()["cache"] == OsValue(1); }));
}
