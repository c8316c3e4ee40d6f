#include "QXJAccessibility.h"
#include "RDApplication.h"

#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsUserDefaults.h"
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

TEST(RDApplication, AccessibilityInstallsCategoriesInOrderAndTheWebEngineOnesLater)
{
    struct Row { bool reportValidationErrors; };
    for (auto row : { Row { false }, Row { true } }) {
        SCOPED_TRACE(row.reportValidationErrors);
        // The installer keeps what it was asked: compare what this row adds.
        OsVirtualClockScope clock;
        OsLogStore::clear();
        OsUserDefaults::create("com.kestrane.Accessibility")->setBool(row.reportValidationErrors, "ReportValidationErrors");
        auto before = QXJAccessibilityRequestedSafeCategories().size();
        auto application = RDApplication::create();
        application->setAccessibilityEnabled(true);
        EXPECT_EQ(RDAccessibilityTraitBookContent, uint64_t(0x1000000000000));
        EXPECT_EQ(RDAccessibilityTraitZoom, uint64_t(0x400000000000));
        EXPECT_EQ(RDAccessibilityWebPageLoadedNotification, 1007u);
        auto requested = QXJAccessibilityRequestedSafeCategories();
        ASSERT_EQ(requested.size() - before, 41u);
        EXPECT_EQ(requested[before], "RDViewAccessibility");
        EXPECT_EQ(requested.back(), "RDUITransitionViewAccessibility");
        EXPECT_EQ(!OsLogStore::find("Validation error").empty(), row.reportValidationErrors);

        clock.advance(5.9);
        OsTestRunMainLoopUntil([] { return false; }, 0.02);
        EXPECT_EQ(QXJAccessibilityRequestedSafeCategories().size() - before, 41u);
        clock.advance(0.2);
        ASSERT_EVENTUALLY(QXJAccessibilityRequestedSafeCategories().size() - before == 43u);
        requested = QXJAccessibilityRequestedSafeCategories();
        EXPECT_EQ(requested[requested.size() - 2], "FoliraAccessibilityObjectWrapper");
        EXPECT_EQ(requested.back(), "RDUIWebDocumentViewAccessibility");
    }
}
