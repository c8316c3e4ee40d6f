#include "RDAppLaunchCoordinator.h"

#include "OsLog.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>
#include <variant>

namespace RDAppLaunchCoordinatorTestsDetail {
// One step of a scenario.
struct Queue { std::string name; RDAppLaunchConditionMask mask; std::optional<double> timeout {}; };
struct Hold { std::string name; RDAppLaunchCondition condition; };
struct Release { std::string name; bool fromBackgroundThread { false }; };
struct Signal { RDAppLaunchCondition condition; };
struct SignalNotify { std::string name; RDAppLaunchCondition condition; std::optional<double> timeout {}; };
struct Advance { double seconds; };
using Step = std::variant<Queue, Hold, Release, Signal, SignalNotify, Advance>;

struct Row {
    char const* name;
    std::vector<Step> steps;
    // Each block run as "name:execute" or "name:execute:timedout".
    std::vector<std::string> expected;
    RDAppLaunchConditionMask satisfied;
    RDAppLaunchConditionMask pending { 0 };
};

struct Runner {
    std::shared_ptr<RDAppLaunchCoordinator> coordinator = RDAppLaunchCoordinator::create();
    std::map<std::string, std::shared_ptr<GZAssertion>> holds;
    std::vector<std::string> runs;
    bool ranOffMain { false };
    bool ranOnCoordinatorQueue { false };

    void record(std::string text)
    {
        if (!OsDispatchQueue::isMainThread())
            ranOffMain = true;
        if (auto current = OsDispatchQueue::current(); current && current->label() == "RDAppLaunchCoordinator")
            ranOnCoordinatorQueue = true;
        runs.push_back(std::move(text));
    }

    void run(Step const& step, OsVirtualClockScope& clock)
    {
        std::visit([&](auto const& s) { apply(s, clock); }, step);
    }
    void apply(Queue const& s, OsVirtualClockScope&)
    {
        if (s.timeout) {
            coordinator->appLaunchCoordinatorOnConditionMask(s.mask, *s.timeout, [this, name = s.name](bool execute, bool timedOut) {
                record(name + ":" + (execute ? "YES" : "NO") + (timedOut ? ":timedout" : ""));
            });
        } else {
            coordinator->appLaunchCoordinatorOnConditionMask(s.mask, [this, name = s.name](bool execute) {
                record(name + ":" + (execute ? "YES" : "NO"));
            });
        }
    }
    void apply(Hold const& s, OsVirtualClockScope&) { holds[s.name] = coordinator->appLaunchCoordinatorHoldAtConditionAssertion(s.condition); }
    void apply(Release const& s, OsVirtualClockScope&)
    {
        auto hold = holds[s.name];
        ASSERT_TRUE(hold) << s.name;
        if (s.fromBackgroundThread)
            std::thread([hold] { hold->invalidate(); }).join();
        else
            hold->invalidate();
        // Releases from other threads reach the main queue; let them land.
        OsTestRunMainLoopUntil([] { return false; }, 0.05);
    }
    void apply(Signal const& s, OsVirtualClockScope&) { coordinator->signalConditionSatisfied(s.condition); }
    void apply(SignalNotify const& s, OsVirtualClockScope&)
    {
        if (s.timeout) {
            coordinator->signalConditionSatisfied(s.condition, *s.timeout, [this, name = s.name](bool timedOut) {
                record(name + ":notify" + (timedOut ? ":timedout" : ""));
            });
        } else {
            coordinator->signalConditionSatisfied(s.condition, [this, name = s.name] { record(name + ":notify"); });
        }
    }
    void apply(Advance const& s, OsVirtualClockScope& clock)
    {
        clock.advance(s.seconds);
        OsTestRunMainLoopUntil([] { return false; }, 0.05);
    }
};
}

TEST(RDAppLaunchCoordinator, Scenarios)
{
    using namespace RDAppLaunchCoordinatorTestsDetail;
    constexpr auto launching = RDAppLaunchConditionLaunching;
    constexpr auto prepare = RDAppLaunchConditionPrepareForLaunchDismissal;
    std::vector<Row> const rows {
        { "mask 0 runs at once", { Queue { "A", 0 } }, { "A:YES" }, 0 },
        { "only the last ordinary block on PrepareForLaunchDismissal executes",
            { Queue { "A", 0x8 }, Queue { "B", 0x8 }, Queue { "C", 0x4 | 0x8 }, Signal { launching }, Signal { prepare } },
            { "A:NO", "B:NO", "C:YES" }, 0xC },
        { "a notify block is not counted by the execute rule",
            { Queue { "A", 0x8 }, SignalNotify { "N", prepare }, Queue { "late", 0x8 } },
            { "A:YES", "N:notify", "late:YES" }, 0x8 },
        { "blocks wait for every bit of their mask",
            { Queue { "A", 0x1 | 0x40 }, Signal { 0 }, Queue { "B", 0x1 }, Signal { 6 } },
            { "B:YES", "A:YES" }, 0x41 },
        { "a held condition stays pending until the last release",
            { Hold { "h1", launching }, Hold { "h2", launching }, Queue { "A", 0x4 }, Signal { launching },
                Release { "h1" }, Release { "h2" } },
            { "A:YES" }, 0x4 },
        { "invalidating twice releases once",
            { Hold { "h1", launching }, Hold { "h2", launching }, Signal { launching }, Release { "h1" }, Release { "h1" } },
            {}, 0, 0x4 },
        { "releasing before any signal waits for the signal",
            { Hold { "h", launching }, Queue { "A", 0x4 }, Release { "h" }, Signal { launching } }, { "A:YES" }, 0x4 },
        { "a release from another thread runs the blocks on the main thread",
            { Hold { "h", 0 }, Queue { "A", 0x1 }, Signal { 0 }, Release { "h", true } }, { "A:YES" }, 0x1 },
        { "a notify with a time-out runs once, timed out, while holds remain",
            { Hold { "h", launching }, SignalNotify { "N", launching, 3 }, Advance { 2.9 }, Advance { 0.2 }, Release { "h" } },
            { "N:notify:timedout" }, 0x4 },
        { "a notify with a time-out runs once when the hold goes first",
            { Hold { "h", launching }, SignalNotify { "N", launching, 3 }, Release { "h" }, Advance { 5 } },
            { "N:notify" }, 0x4 },
        { "a queued block with a time-out that never comes due",
            { Queue { "A", 0x20, 10 }, Advance { 9 }, Advance { 1.5 }, Signal { RDAppLaunchConditionLaunched } },
            { "A:YES:timedout" }, 0x20 },
        { "signalling twice runs blocks once", { Queue { "A", 0x2 }, Signal { 1 }, Signal { 1 } }, { "A:YES" }, 0x2 },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        OsVirtualClockScope clock;
        Runner runner;
        for (auto const& step : row.steps)
            runner.run(step, clock);
        EXPECT_EQ(runner.runs, row.expected);
        EXPECT_EQ(runner.coordinator->currentConditionMask(), row.satisfied);
        EXPECT_EQ(runner.coordinator->pendingConditionMask(), row.pending);
        EXPECT_FALSE(runner.ranOffMain);
        EXPECT_FALSE(runner.ranOnCoordinatorQueue);
    }
}

TEST(RDAppLaunchCoordinator, HoldingASatisfiedConditionAnswersNothing)
{
    auto coordinator = RDAppLaunchCoordinator::create();
    coordinator->signalConditionSatisfied(RDAppLaunchConditionLaunched);
    EXPECT_EQ(coordinator->appLaunchCoordinatorHoldAtConditionAssertion(RDAppLaunchConditionLaunched), nullptr);
    EXPECT_TRUE(coordinator->appLaunchCoordinatorHasAppLaunched());
    bool ran = false;
    coordinator->appLaunchCoordinatorPerformBlockWhenLaunched([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(RDAppLaunchCoordinator, DroppingAnAssertionReleasesItsHold)
{
    auto coordinator = RDAppLaunchCoordinator::create();
    bool ran = false;
    coordinator->appLaunchCoordinatorOnConditionMask(0x4, [&](bool) { ran = true; });
    {
        auto hold = coordinator->appLaunchCoordinatorHoldAtLaunchingAssertion();
        coordinator->signalConditionSatisfied(RDAppLaunchConditionLaunching);
        EXPECT_FALSE(ran);
    }
    EXPECT_TRUE(ran);
}

TEST(RDAppLaunchCoordinator, SignallingOffTheMainThreadIsReported)
{
    auto coordinator = RDAppLaunchCoordinator::create();
    auto before = OsAssertionFailureCount();
    std::thread([&] { coordinator->signalConditionSatisfied(RDAppLaunchConditionLibraryDidInitialize); }).join();
    EXPECT_EQ(OsAssertionFailureCount(), before + 1);
    EXPECT_TRUE(coordinator->appLaunchCoordinatorIsConditionSatisfied(RDAppLaunchConditionLibraryDidInitialize));
}

TEST(RDAppLaunchCondition, MaskStrings)
{
    struct Row { RDAppLaunchConditionMask mask; std::optional<std::string> text; };
    std::vector<Row> const rows {
        { 0x24, "Launching | Launched" },
        { 0x4000, "14" },
        { 0, std::nullopt },
        { 0x1 | 0x2000, "LibraryDidInitialize | LibraryDidFinishReloading" },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.mask);
        EXPECT_EQ(StringFromRDAppLaunchConditionMask(row.mask), row.text);
    }
    EXPECT_EQ(StringFromRDAppLaunchCondition(14), std::nullopt);
    EXPECT_EQ(StringFromRDAppLaunchCondition(10), "RDAppLaunchConditionScriptoraInitialized");
}
