#include "YTAnalyticsController.h"
#include "YTEventReporter.h"
#include "YTTracker.h"

#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>

namespace {
struct RecordingAnalyticsDelegate : YTAnalyticsControllerDelegate {
    std::mutex lock;
    std::vector<std::string> calls;
    void record(std::string call)
    {
        std::lock_guard guard(lock);
        calls.push_back(std::move(call));
    }
    std::vector<std::string> recorded()
    {
        std::lock_guard guard(lock);
        return calls;
    }
    void analyticsControllerWillStartSession(YTAnalyticsController&) override { record("willStart"); }
    void analyticsControllerDidStartSession(YTAnalyticsController&) override { record("didStart"); }
    void analyticsControllerWillEndSession(YTAnalyticsController& controller) override
    {
        // What the session learnt last goes into its end event.
        controller.applicationTracker()->pushDataEvent(YTSessionReadingDataMake(12, 1), {}, __FILE__, __LINE__);
        record("willEnd");
    }
    void analyticsControllerDidEndSession(YTAnalyticsController&) override { record("didEnd"); }
};
}

TEST(YTAnalyticsController, AssertionsKeepOneSessionOpenUntilTheLastIsReleased)
{
    YTEventReporter::sharedInstance()->removeAllReportedEvents();
    auto delegate = std::make_shared<RecordingAnalyticsDelegate>();
    auto controller = YTAnalyticsController::create();
    controller->setDelegate(delegate);
    controller->start();
    EXPECT_TRUE(controller->waitForSessionEnd(0));

    auto first = controller->newSessionAssertion();
    ASSERT_EVENTUALLY(controller->isSessionRunning());
    auto second = controller->newSessionAssertion();
    first->invalidate();
    first->invalidate(); // a second invalidation changes nothing
    EXPECT_FALSE(controller->waitForSessionEnd(0.05));
    EXPECT_TRUE(controller->isSessionRunning());

    second.reset(); // letting go of the last one closes the session
    EXPECT_TRUE(controller->waitForSessionEnd(5));
    EXPECT_FALSE(controller->sessionStartTime());
    EXPECT_EQ(delegate->recorded(), (std::vector<std::string> { "willStart", "didStart", "willEnd", "didEnd" }));
    EXPECT_EQ(controller->sessionCount(), 1);

    // The end event was timed by whoever asked for it; untimed, none is sent.
    EXPECT_TRUE(YTEventReporter::sharedInstance()->reportedEventsNamed(YTAppSessionEndEvent).empty());
    controller->applicationTracker()->timeEventType(YTAppSessionEndEvent);
    auto third = controller->newSessionAssertion();
    ASSERT_EVENTUALLY(controller->isSessionRunning());
    controller->applicationTracker()->timeEventType(YTAppSessionEndEvent);
    third->invalidate();
    ASSERT_TRUE(controller->waitForSessionEnd(5));
    auto ends = YTEventReporter::sharedInstance()->reportedEventsNamed(YTAppSessionEndEvent);
    ASSERT_EQ(ends.size(), 1u);
    ASSERT_TRUE(ends[0].duration);
    auto reading = ends[0].dataEventOfType(YTSessionReadingData::typeName);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->valueForField("timeSpentReading").realValue(), 12);
}

TEST(YTTracker, SubmittedEventsCarryWhatIsPendingAndNothingWhenOptedOut)
{
    auto reporter = YTEventReporter::sharedInstance();
    reporter->removeAllReportedEvents();
    auto tracker = YTTracker::create("Test", reporter);
    tracker->pushDataEvent(YTSessionReadingDataMake(5, 1), {}, __FILE__, __LINE__);
    tracker->pushDataEvent(YTSessionEndReasonDataMake({ 1 }), {}, __FILE__, __LINE__);
    tracker->pushDataEvent(YTSessionReadingDataMake(9, 2), {}, __FILE__, __LINE__);
    tracker->popDataEventType(YTSessionReadingData::typeName);
    tracker->submitEventType("Tapped");
    auto events = reporter->reportedEventsNamed("Tapped");
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].dataEvents.size(), 1u);
    EXPECT_EQ(events[0].dataEvents[0]->type(), YTSessionEndReasonData::typeName);
    EXPECT_EQ(events[0].tracker, std::optional<std::string>("Test"));

    tracker->setOptedIn(false);
    tracker->submitEventType("Tapped");
    EXPECT_EQ(reporter->reportedEventsNamed("Tapped").size(), 1u);
}

TEST(YTAnalyticsController, ResettingPrivateDataGivesNewContentIdentifiers)
{
    auto controller = YTAnalyticsController::create();
    auto before = controller->contentPrivateIDForContentID("book-1");
    ASSERT_TRUE(before);
    EXPECT_EQ(controller->contentPrivateIDForContentID("book-1"), before);
    EXPECT_NE(controller->contentPrivateIDForContentID("book-2"), before);
    EXPECT_NE(controller->contentUserIDForContentID("book-1"), before);
    EXPECT_FALSE(controller->contentPrivateIDForContentID(""));
    bool completed = false;
    controller->resetPrivateData([&] { completed = true; });
    ASSERT_EVENTUALLY(completed);
    EXPECT_NE(controller->contentPrivateIDForContentID("book-1"), before);
    EXPECT_EQ(controller->privateDataResetCount(), 1);
}

TEST(YTAnalyticsData, RoundingToSignificantFigures)
{
    struct Case {
        int64_t value, figures, expected;
    };
    for (auto const& c : { Case { 0, 1, 0 }, Case { 7, 1, 7 }, Case { 14, 1, 10 }, Case { 15, 1, 20 }, Case { 149, 1, 100 },
             Case { 151, 2, 150 }, Case { -26, 1, -30 } }) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(YTRoundIntegerToSignificantFigures(c.value, c.figures), c.expected);
    }
}
