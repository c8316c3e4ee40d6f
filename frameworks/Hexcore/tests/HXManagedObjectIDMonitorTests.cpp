#include "HXManagedObjectIDMonitor.h"

#include "OsDispatch.h"
#include "OsNotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>

namespace HXManagedObjectIDMonitorTestsDetail {

struct Recorder : HXManagedObjectIDMonitorObserver {
    std::mutex lock;
    std::vector<HXManagedObjectIDChanges> reports;
    void managedObjectBackgroundMonitorDidSaveNotify(HXManagedObjectIDMonitor&, HXManagedObjectIDChanges const& changes) override
    {
        std::lock_guard guard(lock);
        reports.push_back(changes);
    }
};

struct Store {
    std::mutex lock;
    HXManagedObjectIDMonitor::Snapshot rows;
    std::atomic<int> reads { 0 };
};

}

using namespace HXManagedObjectIDMonitorTestsDetail;

TEST(HXManagedObjectIDMonitor, SavesPostedWhileACheckWaitsAreComparedOnceAndEveryCompletionRuns)
{
    auto center = OsNotificationCenter::create();
    auto store = std::make_shared<Store>();
    auto recorder = std::make_shared<Recorder>();
    auto monitor = HXManagedObjectIDMonitor::create("monitor-test", "StoreDidChange",
        [store] {
            ++store->reads;
            std::lock_guard guard(store->lock);
            return store->rows;
        },
        recorder, center);
    int const baselineReads = store->reads;

    // Hold the monitor's queue so that the saves pile up behind one check.
    std::mutex gate;
    std::unique_lock held(gate);
    monitor->queue()->async([&gate] { std::lock_guard wait(gate); });
    std::atomic<int> completions { 0 };
    for (int i = 0; i < 50; ++i) {
        {
            std::lock_guard guard(store->lock);
            store->rows["book" + std::to_string(i)] = "v1";
        }
        center->postNotificationName("StoreDidChange", nullptr);
        monitor->checkForChanges([&completions] { ++completions; });
    }
    held.unlock();
    monitor->queue()->sync([] { });
    EXPECT_EQ(completions, 50);
    EXPECT_EQ(store->reads - baselineReads, 1);
    {
        std::lock_guard guard(recorder->lock);
        ASSERT_EQ(recorder->reports.size(), 1u);
        EXPECT_EQ(recorder->reports[0].addedObjects.size(), 50u);
    }

    // A save after a check started is seen by a later check.
    {
        std::lock_guard guard(store->lock);
        store->rows["book0"] = "v2";
        store->rows.erase("book1");
    }
    monitor->checkForChanges();
    monitor->queue()->sync([] { });
    std::lock_guard guard(recorder->lock);
    ASSERT_EQ(recorder->reports.size(), 2u);
    EXPECT_EQ(recorder->reports[1].updatedObjects, std::set<std::string> { "book0" });
    EXPECT_EQ(recorder->reports[1].deletedObjects, std::set<std::string> { "book1" });
}

TEST(HXManagedObjectIDMonitor, CompletionsRunWhenTheMonitorIsGone)
{
    auto center = OsNotificationCenter::create();
    auto recorder = std::make_shared<Recorder>();
    auto monitor = HXManagedObjectIDMonitor::create("monitor-gone", "StoreDidChange", [] { return HXManagedObjectIDMonitor::Snapshot {}; },
        recorder, center);
    auto queue = monitor->queue();
    std::mutex gate;
    std::unique_lock held(gate);
    queue->async([&gate] { std::lock_guard wait(gate); });
    std::atomic<int> completions { 0 };
    monitor->checkForChanges([&completions] { ++completions; });
    monitor->checkForChanges([&completions] { ++completions; });
    monitor.reset();
    held.unlock();
    queue->sync([] { });
    EXPECT_EQ(completions, 2);
}
