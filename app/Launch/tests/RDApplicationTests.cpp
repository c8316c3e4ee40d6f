#include "RDApplication.h"

#include "OsNotificationCenter.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

TEST(RDApplication, IntValueForProcessArgument)
{
    constexpr int64_t notFound = std::numeric_limits<int64_t>::max();
    struct Row { std::vector<std::string> arguments; std::string name; int64_t expected; };
    std::vector<Row> const rows {
        { { "prog", "-count", "12" }, "-count", 12 },
        { { "prog", "-count" }, "-count", notFound },
        { { "prog", "-count", "x" }, "-count", 0 },
        { { "prog", "-n", "1", "-n", "2" }, "-n", 1 },
        { { "prog", "-other", "5" }, "-count", notFound },
        { { "prog", "-count", "-7" }, "-count", -7 },
        { { "prog", "-count", "4294967297" }, "-count", int64_t(int32_t(std::strtol("4294967297", nullptr, 10))) },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name + " in " + std::to_string(row.arguments.size()) + " arguments");
        EXPECT_EQ(RDApplication::intValueForProcessArgument(row.name, row.arguments), row.expected);
    }
}

TEST(RDApplication, SnapshotNotificationsComeInOrder)
{
    auto application = RDApplication::create();
    std::vector<std::string> heard;
    auto center = OsNotificationCenter::defaultCenter();
    auto will = center->addObserverForName(std::string(RDApplicationWillTakeSnapshotNotification), nullptr, nullptr,
        [&](OsNotification const&) { heard.push_back("will"); });
    auto did = center->addObserverForName(std::string(RDApplicationDidTakeSnapshotNotification), nullptr, nullptr,
        [&](OsNotification const&) { heard.push_back("did"); });
    application->prepareForDefaultImageSnapshotForScreen(nullptr);
    EXPECT_EQ(heard, std::vector<std::string> { "will" }) << "did comes on a later turn of the main loop";
    ASSERT_EVENTUALLY(heard.size() == 2);
    EXPECT_EQ(heard.back(), "did");
    center->removeObserver(will);
    center->removeObserver(did);
}
