#include "OsDispatch.h"
#include "OsOperationQueue.h"
#include "OsRunLoop.h"
#include "OsTestSupport.h"
#include "OsWorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace OsDispatchQueueTestsDetail {

// Records what ran, in order, and how many blocks ran at once.
struct Recorder {
    std::mutex mutex;
    std::vector<std::pair<int, int>> runs; // (source, index)
    std::atomic<int> inside { 0 };
    std::atomic<int> maxInside { 0 };

    void run(int source, int index)
    {
        int now = ++inside;
        int seen = maxInside.load();
        while (now > seen && !maxInside.compare_exchange_weak(seen, now)) { }
        // Give an overlapping block the chance to show itself.
        for (int spin = 0; spin < 200; ++spin)
            asm volatile("" ::: "memory");
        {
            std::lock_guard lock(mutex);
            runs.emplace_back(source, index);
        }
        --inside;
    }

    size_t count()
    {
        std::lock_guard lock(mutex);
        return runs.size();
    }

    // Indexes of each source appear in increasing order.
    bool keptOrderPerSource()
    {
        std::lock_guard lock(mutex);
        std::map<int, int> last;
        for (auto [source, index] : runs) {
            auto it = last.find(source);
            if (it != last.end() && it->second >= index)
                return false;
            last[source] = index;
        }
        return true;
    }
};

// Runs the predicate's waiting on the main loop: work may target the main queue.
bool eventually(std::function<bool()> const& predicate)
{
    return OsTestRunMainLoopUntil(predicate, 30);
}

// Lets every block already handed to the worker pool run, so a check that
// something did NOT run is not decided before the pool had a chance.
void settlePool()
{
    auto group = OsDispatchGroup::create();
    int n = int(std::thread::hardware_concurrency()) * 2;
    for (int i = 0; i < n; ++i)
        group->async(OsDispatchQueue::global(OsQoSClass::Background), [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    ASSERT_TRUE(group->wait(OsDispatchTimeout::seconds(30)));
}

} // namespace OsDispatchQueueTestsDetail


// Blocks of several queues that target one serial queue run one at a time on
// it and keep their order per source queue, whatever sits between them.
TEST(OsDispatchQueueOrdering, QueuesTargetingOneSerialQueueKeepOrderAndNeverOverlap)
{
    struct Case {
        char const* name;
        // Returns the source queues; every block submitted to them must run one at a time.
        std::function<std::vector<OsDispatchQueueRef>()> build;
    };
    Case cases[] = {
        { "one serial queue", [] { return std::vector { OsDispatchQueue::createSerial("t.serial") }; } },
        { "four serial queues on a serial target",
            [] {
                auto target = OsDispatchQueue::createSerial("t.target");
                std::vector<OsDispatchQueueRef> sources;
                for (int i = 0; i < 4; ++i)
                    sources.push_back(OsDispatchQueue::create("t.source", { OsDispatchQueue::Kind::Serial, OsQoSClass::Unspecified, false, target }));
                return sources;
            } },
        { "different QoS classes on a serial target",
            [] {
                auto target = OsDispatchQueue::createSerial("t.target");
                std::vector<OsDispatchQueueRef> sources;
                for (auto qos : { OsQoSClass::UserInteractive, OsQoSClass::UserInitiated, OsQoSClass::Utility, OsQoSClass::Background })
                    sources.push_back(OsDispatchQueue::create("t.source", { OsDispatchQueue::Kind::Serial, qos, false, target }));
                return sources;
            } },
        { "concurrent queues on a serial target",
            [] {
                auto target = OsDispatchQueue::createSerial("t.target");
                std::vector<OsDispatchQueueRef> sources;
                for (int i = 0; i < 3; ++i)
                    sources.push_back(OsDispatchQueue::create("t.concurrent", { OsDispatchQueue::Kind::Concurrent, OsQoSClass::Unspecified, false, target }));
                return sources;
            } },
        { "a chain of three serial queues",
            [] {
                auto root = OsDispatchQueue::createSerial("t.root");
                auto middle = OsDispatchQueue::create("t.middle", { OsDispatchQueue::Kind::Serial, OsQoSClass::Unspecified, false, root });
                auto leaf = OsDispatchQueue::create("t.leaf", { OsDispatchQueue::Kind::Serial, OsQoSClass::Unspecified, false, middle });
                return std::vector { root, middle, leaf };
            } },
        { "serial queues on a work loop",
            [] {
                auto loop = OsWorkloop::create("t.workloop");
                std::vector<OsDispatchQueueRef> sources { loop };
                for (auto qos : { OsQoSClass::UserInteractive, OsQoSClass::UserInitiated, OsQoSClass::Utility, OsQoSClass::Background })
                    sources.push_back(OsDispatchQueue::create("t.loopqueue", { OsDispatchQueue::Kind::Serial, qos, false, loop }));
                return sources;
            } },
        { "serial queues on the main queue",
            [] {
                auto main = OsDispatchQueue::main();
                return std::vector { main,
                    OsDispatchQueue::create("t.onmain", { OsDispatchQueue::Kind::Serial, OsQoSClass::Unspecified, false, main }),
                    OsDispatchQueue::create("t.onmain2", { OsDispatchQueue::Kind::Serial, OsQoSClass::Utility, false, main }) };
            } },
        { "target set after creation, before activation",
            [] {
                auto target = OsDispatchQueue::createSerial("t.target");
                std::vector<OsDispatchQueueRef> sources;
                for (int i = 0; i < 3; ++i) {
                    auto q = OsDispatchQueue::create("t.late", { OsDispatchQueue::Kind::Serial, OsQoSClass::Unspecified, true, nullptr });
                    q->setTarget(target);
                    q->activate();
                    sources.push_back(q);
                }
                return sources;
            } },
    };
    constexpr int perSource = 400;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto sources = c.build();
        OsDispatchQueueTestsDetail::Recorder recorder;
        // One producer thread per source, so submissions of different sources interleave.
        std::vector<std::thread> producers;
        for (int s = 0; s < int(sources.size()); ++s) {
            producers.emplace_back([&, s] {
                for (int i = 0; i < perSource; ++i)
                    sources[s]->async([&recorder, s, i] { recorder.run(s, i); });
            });
        }
        for (auto& p : producers)
            p.join();
        size_t expected = sources.size() * perSource;
        ASSERT_TRUE(OsDispatchQueueTestsDetail::eventually([&] { return recorder.count() == expected; }));
        EXPECT_TRUE(recorder.keptOrderPerSource());
        EXPECT_EQ(recorder.maxInside.load(), 1) << "blocks overlapped";
    }
}

TEST(OsDispatchQueueOrdering, ConcurrentQueueRunsBlocksSideBySideAndBarriersAlone)
{
    auto queue = OsDispatchQueue::createConcurrent("t.concurrent");
    std::atomic<int> inside { 0 };
    std::atomic<int> maxInside { 0 };
    std::atomic<int> before { 0 };
    std::atomic<int> after { 0 };
    std::atomic<bool> barrierSawAllBefore { false };
    std::atomic<bool> barrierRanAlone { false };
    std::atomic<bool> laterStartedBeforeBarrier { false };
    std::atomic<bool> barrierDone { false };
    auto release = OsDispatchSemaphore::create(0);
    int width = std::max(2, int(std::thread::hardware_concurrency()));
    // The first blocks wait for each other: they can only all finish if they run side by side.
    auto arrived = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < width; ++i) {
        queue->async([&, arrived] {
            int now = ++inside;
            int seen = maxInside.load();
            while (now > seen && !maxInside.compare_exchange_weak(seen, now)) { }
            if (++*arrived == width) {
                for (int k = 0; k < width - 1; ++k)
                    release->signal();
            } else {
                release->wait();
            }
            ++before;
            --inside;
        });
    }
    queue->asyncBarrier([&] {
        barrierSawAllBefore = before.load() == width;
        barrierRanAlone = inside.load() == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        barrierDone = true;
    });
    for (int i = 0; i < width; ++i) {
        queue->async([&] {
            if (!barrierDone.load())
                laterStartedBeforeBarrier = true;
            ++after;
        });
    }
    ASSERT_TRUE(OsDispatchQueueTestsDetail::eventually([&] { return after.load() == width; }));
    EXPECT_EQ(maxInside.load(), width);
    EXPECT_TRUE(barrierSawAllBefore.load());
    EXPECT_TRUE(barrierRanAlone.load());
    EXPECT_FALSE(laterStartedBeforeBarrier.load());

    // A barrier sync also waits for earlier blocks and holds back later ones.
    std::atomic<int> slow { 0 };
    for (int i = 0; i < 4; ++i)
        queue->async([&] { std::this_thread::sleep_for(std::chrono::milliseconds(2)); ++slow; });
    int seenBySync = -1;
    queue->syncBarrier([&] { seenBySync = slow.load(); });
    EXPECT_EQ(seenBySync, 4);
}

// A queue created inactive (or suspended) runs nothing until activated
// (resumed), then runs what it holds in the order added.
TEST(OsDispatchQueueOrdering, InactiveAndSuspendedQueuesRunNothingUntilReleased)
{
    struct Case {
        char const* name;
        OsDispatchQueue::Kind kind;
        bool inactive;      // else: created active, then suspended
        bool viaTarget;     // the held queue is the target of the queue blocks go to
    };
    Case cases[] = {
        { "inactive serial", OsDispatchQueue::Kind::Serial, true, false },
        { "inactive concurrent", OsDispatchQueue::Kind::Concurrent, true, false },
        { "suspended serial", OsDispatchQueue::Kind::Serial, false, false },
        { "suspended concurrent", OsDispatchQueue::Kind::Concurrent, false, false },
        { "inactive serial target", OsDispatchQueue::Kind::Serial, true, true },
        { "suspended serial target", OsDispatchQueue::Kind::Serial, false, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto held = OsDispatchQueue::create("t.held", { c.kind, OsQoSClass::Unspecified, c.inactive, nullptr });
        if (!c.inactive)
            held->suspend();
        EXPECT_EQ(held->isActive(), !c.inactive);
        auto front = c.viaTarget ? OsDispatchQueue::create("t.front", { OsDispatchQueue::Kind::Serial, OsQoSClass::Unspecified, false, held }) : held;
        std::mutex mutex;
        std::vector<int> order;
        for (int i = 0; i < 20; ++i)
            front->async([&, i] { std::lock_guard lock(mutex); order.push_back(i); });
        OsDispatchQueueTestsDetail::settlePool();
        {
            std::lock_guard lock(mutex);
            EXPECT_TRUE(order.empty());
        }
        if (c.inactive)
            held->activate();
        else
            held->resume();
        EXPECT_TRUE(held->isActive());
        ASSERT_TRUE(OsDispatchQueueTestsDetail::eventually([&] { std::lock_guard lock(mutex); return order.size() == 20; }));
        if (c.kind == OsDispatchQueue::Kind::Serial) {
            std::vector<int> expected(20);
            for (int i = 0; i < 20; ++i)
                expected[i] = i;
            std::lock_guard lock(mutex);
            EXPECT_EQ(order, expected);
        }
    }
}

TEST(OsDispatchQueueOrdering, SuspendLetsTheRunningBlockFinishAndStartsNoMore)
{
    auto queue = OsDispatchQueue::createSerial("t.suspend");
    auto started = OsDispatchSemaphore::create(0);
    auto proceed = OsDispatchSemaphore::create(0);
    std::atomic<int> ran { 0 };
    queue->async([&] {
        started->signal();
        proceed->wait();
        ++ran;
    });
    queue->async([&] { ++ran; });
    ASSERT_TRUE(started->wait(OsDispatchTimeout::seconds(30)));
    queue->suspend();
    queue->suspend(); // counted
    proceed->signal();
    ASSERT_TRUE(OsDispatchQueueTestsDetail::eventually([&] { return ran.load() == 1; }));
    queue->resume();
    OsDispatchQueueTestsDetail::settlePool();
    EXPECT_EQ(ran.load(), 1);
    queue->resume();
    ASSERT_TRUE(OsDispatchQueueTestsDetail::eventually([&] { return ran.load() == 2; }));
}

// sync runs its block on the calling thread, once everything queued before
// it has run, and holds the queue while it runs.
TEST(OsDispatchQueueSync, RunsOnTheCallingThreadAfterEarlierBlocks)
{
    struct Case {
        char const* name;
        std::function<OsDispatchQueueRef()> make;
    };
    Case cases[] = {
        { "serial", [] { return OsDispatchQueue::createSerial("t.sync"); } },
        { "serial on a serial target",
            [] { return OsDispatchQueue::create("t.sync", { OsDispatchQueue::Kind::Serial, OsQoSClass::Unspecified, false, OsDispatchQueue::createSerial("t.t") }); } },
        { "concurrent on a serial target",
            [] { return OsDispatchQueue::create("t.sync", { OsDispatchQueue::Kind::Concurrent, OsQoSClass::Unspecified, false, OsDispatchQueue::createSerial("t.t") }); } },
        { "work loop", [] { return OsWorkloop::create("t.sync.loop"); } },
        { "serial on a work loop",
            [] { return OsDispatchQueue::create("t.sync", { OsDispatchQueue::Kind::Serial, OsQoSClass::Unspecified, false, OsWorkloop::create("t.loop") }); } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool busy : { false, true }) {
            SCOPED_TRACE(busy ? "queue busy" : "queue idle");
            auto queue = c.make();
            std::atomic<int> earlier { 0 };
            std::atomic<int> overlapping { 0 };
            std::atomic<bool> inSync { false };
            int count = busy ? 50 : 0;
            for (int i = 0; i < count; ++i) {
                queue->async([&] {
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                    ++earlier;
                });
            }
            std::thread::id ranOn;
            int earlierSeen = -1;
            bool current = false;
            queue->sync([&] {
                inSync = true;
                ranOn = std::this_thread::get_id();
                earlierSeen = earlier.load();
                current = queue->isCurrent() && OsDispatchQueue::current() == queue;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                inSync = false;
            });
            // Later blocks wait for the sync block.
            queue->async([&] {
                if (inSync.load())
                    ++overlapping;
            });
            EXPECT_EQ(ranOn, std::this_thread::get_id());
            EXPECT_EQ(earlierSeen, count);
            EXPECT_TRUE(current);
            queue->sync([] { });
            EXPECT_EQ(overlapping.load(), 0);
        }
    }
}

TEST(OsDispatchQueueSync, ResultsNestingAndSyncFromManyThreads)
{
    auto queue = OsDispatchQueue::createSerial("t.sync.result");
    auto other = OsDispatchQueue::createSerial("t.sync.other");
    EXPECT_EQ(queue->syncResult([] { return 42; }), 42);
    // Sync onto another queue from inside a block, and back onto a third.
    std::string trace = queue->syncResult([&] {
        return std::string("a") + other->syncResult([&] {
            return std::string("b") + OsDispatchQueue::global()->syncResult([] { return std::string("c"); });
        });
    });
    EXPECT_EQ(trace, "abc");

    // Many threads mixing async and sync on one queue: every sync sees its
    // own earlier asyncs done, and nothing ever overlaps.
    std::atomic<int> inside { 0 };
    std::atomic<bool> overlapped { false };
    std::atomic<int> failures { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                auto mine = std::make_shared<std::atomic<bool>>(false);
                queue->async([&, mine] {
                    if (++inside > 1)
                        overlapped = true;
                    *mine = true;
                    --inside;
                });
                queue->sync([&] {
                    if (++inside > 1)
                        overlapped = true;
                    if (!mine->load())
                        ++failures;
                    --inside;
                });
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(overlapped.load());
    EXPECT_EQ(failures.load(), 0);
}

// The main queue: sync from another thread runs on the main thread; sync
// from the main thread outside any main-queue block runs inline after the
// main-queue blocks queued before it.
TEST(OsDispatchQueueSync, MainQueue)
{
    auto main = OsDispatchQueue::main();
    EXPECT_TRUE(OsDispatchQueue::isMainThread());
    EXPECT_EQ(OsDispatchQueue::current(), main);

    std::vector<int> order;
    main->async([&] { order.push_back(1); });
    main->async([&] { order.push_back(2); });
    main->sync([&] { order.push_back(3); });
    EXPECT_EQ(order, (std::vector<int> { 1, 2, 3 }));

    std::atomic<bool> ranOnMain { false };
    std::atomic<bool> returned { false };
    std::thread worker([&] {
        EXPECT_FALSE(OsDispatchQueue::isMainThread());
        main->sync([&] { ranOnMain = OsDispatchQueue::isMainThread() && main->isCurrent(); });
        returned = true;
    });
    ASSERT_TRUE(OsDispatchQueueTestsDetail::eventually([&] { return returned.load(); }));
    worker.join();
    EXPECT_TRUE(ranOnMain.load());

    // A serial queue that targets the main queue: same rules.
    auto onMain = OsDispatchQueue::create("t.onmain", { OsDispatchQueue::Kind::Serial, OsQoSClass::Unspecified, false, main });
    std::atomic<bool> queueBlockOnMain { false };
    returned = false;
    std::thread worker2([&] {
        onMain->sync([&] { queueBlockOnMain = OsDispatchQueue::isMainThread() && onMain->isCurrent(); });
        returned = true;
    });
    ASSERT_TRUE(OsDispatchQueueTestsDetail::eventually([&] { return returned.load(); }));
    worker2.join();
    EXPECT_TRUE(queueBlockOnMain.load());
    onMain->async([] { });
    bool inline_ = false;
    onMain->sync([&] { inline_ = OsDispatchQueue::isMainThread(); });
    EXPECT_TRUE(inline_);
}

TEST(OsDispatchQueueSyncDeathTest, SyncOntoAQueueThisThreadHoldsAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto target = OsDispatchQueue::createSerial("t.held.target");
            auto child = OsDispatchQueue::create("t.held.child", { OsDispatchQueue::Kind::Serial, OsQoSClass::Unspecified, false, target });
            target->sync([&] { child->sync([] { }); });
        },
        "t.held.child");
    EXPECT_DEATH(
        {
            OsDispatchQueue::main()->async([] { OsDispatchQueue::main()->sync([] { }); });
            OsTestRunMainLoopUntil([] { return false; }, 5);
        },
        "platform.main-thread");
}

// The main queue's source never runs its blocks re-entrantly: a block that
// spins the loop does not run other main-queue blocks inside itself.
TEST(OsDispatchQueueMain, BlocksNeverRunReentrantly)
{
    auto main = OsDispatchQueue::main();
    int depth = 0;
    int maxDepth = 0;
    int ran = 0;
    auto block = [&] {
        maxDepth = std::max(maxDepth, ++depth);
        ++ran;
        // Spin the loop the way a nested modal wait would.
        for (int i = 0; i < 20; ++i)
            OsRunLoop::main().runOnce(false);
        --depth;
    };
    for (int i = 0; i < 10; ++i)
        main->async(block);
    // Other sources of the loop still fire inside a spinning block.
    bool timerFiredInside = false;
    main->async([&] {
        bool fired = false;
        OsRunLoop::main().performAfterDelay(OsDuration::zero(), [&] { fired = true; });
        for (int i = 0; i < 1000 && !fired; ++i)
            OsRunLoop::main().runOnce(false);
        timerFiredInside = fired;
    });
    ASSERT_EVENTUALLY(ran == 10);
    EXPECT_EQ(maxDepth, 1);
    ASSERT_EVENTUALLY(timerFiredInside);
    EXPECT_TRUE(OsTestRunMainLoopUntil([] { return OsRunLoop::main().pendingWork(OsDuration::zero()) == 0; }, 10));
}

TEST(OsDispatchQueueIdentity, CurrentQueueLabelsAndQoS)
{
    auto target = OsDispatchQueue::createSerial("t.identity.target", OsQoSClass::Utility);
    auto queue = OsDispatchQueue::create("t.identity", { OsDispatchQueue::Kind::Serial, OsQoSClass::UserInitiated, false, target });
    EXPECT_EQ(queue->label(), "t.identity");
    EXPECT_EQ(queue->qos(), OsQoSClass::UserInitiated);
    EXPECT_EQ(queue->kind(), OsDispatchQueue::Kind::Serial);
    EXPECT_EQ(queue->target(), target);
    EXPECT_EQ(target->target(), OsDispatchQueue::global(OsQoSClass::Utility));
    EXPECT_FALSE(queue->isCurrent());

    struct Seen {
        bool current = false, targetCurrent = false, otherCurrent = true, mainThread = true;
        OsQoSClass qos = OsQoSClass::Unspecified;
    } seen;
    auto other = OsDispatchQueue::createSerial("t.other");
    queue->async([&] {
        seen.current = OsDispatchQueue::current() == queue && queue->isCurrent();
        seen.targetCurrent = target->isCurrent();
        seen.otherCurrent = other->isCurrent();
        seen.mainThread = OsDispatchQueue::isMainThread();
        seen.qos = OsDispatchQueue::currentQoS();
    });
    queue->sync([] { });
    EXPECT_TRUE(seen.current);
    EXPECT_TRUE(seen.targetCurrent);
    EXPECT_FALSE(seen.otherCurrent);
    EXPECT_FALSE(seen.mainThread);
    EXPECT_EQ(seen.qos, OsQoSClass::UserInitiated);

    auto global = OsDispatchQueue::global(OsQoSClass::Background);
    OsDispatchQueueRef inGlobal;
    auto done = OsDispatchSemaphore::create(0);
    global->async([&] {
        inGlobal = OsDispatchQueue::current();
        done->signal();
    });
    ASSERT_TRUE(done->wait(OsDispatchTimeout::seconds(30)));
    EXPECT_EQ(inGlobal, global);
    EXPECT_EQ(OsDispatchQueue::global(OsQoSClass::Unspecified), OsDispatchQueue::global(OsQoSClass::Default));

    struct Raw {
        OsQoSClass qos;
        uint32_t value;
    };
    for (auto [qos, value] : { Raw { OsQoSClass::UserInteractive, 0x21 }, Raw { OsQoSClass::UserInitiated, 0x19 },
             Raw { OsQoSClass::Default, 0x15 }, Raw { OsQoSClass::Utility, 0x11 }, Raw { OsQoSClass::Background, 0x09 },
             Raw { OsQoSClass::Unspecified, 0 } }) {
        EXPECT_EQ(uint32_t(qos), value);
        EXPECT_STRNE(OsQoSClassName(qos), "unknown");
    }
}

TEST(OsDispatchQueueLifetime, QueuesLiveUntilTheirBlocksRanAndHeldBackBlocksAreDropped)
{
    std::atomic<int> ran { 0 };
    {
        auto queue = OsDispatchQueue::createSerial("t.dropped.owner");
        for (int i = 0; i < 100; ++i)
            queue->async([&] { ++ran; });
    } // the owner let go; the queued blocks still run
    ASSERT_TRUE(OsDispatchQueueTestsDetail::eventually([&] { return ran.load() == 100; }));

    auto token = std::make_shared<int>(1);
    std::weak_ptr<int> watch = token;
    {
        auto inactive = OsDispatchQueue::create("t.never.activated", { OsDispatchQueue::Kind::Serial, OsQoSClass::Unspecified, true, nullptr });
        inactive->async([token = std::move(token), &ran] { ++ran; });
    } // never activated: destroying it must not fail, and its block is released unrun
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(ran.load(), 100);
}

TEST(OsDispatchGroupTests, NotifyRunsAfterEveryLeave)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto group = OsDispatchGroup::create();
        std::atomic<int> left { 0 };
        constexpr int members = 32;
        for (int i = 0; i < members; ++i)
            group->enter();
        int seenByNotify = -1;
        bool notifyOnMain = false;
        group->notify(OsDispatchQueue::main(), [&] {
            seenByNotify = left.load();
            notifyOnMain = OsDispatchQueue::isMainThread();
        });
        auto queue = OsDispatchQueue::createConcurrent("t.group");
        for (int i = 0; i < members; ++i) {
            queue->async([&, group] {
                ++left;
                group->leave();
            });
        }
        ASSERT_EVENTUALLY(seenByNotify != -1);
        EXPECT_EQ(seenByNotify, members);
        EXPECT_TRUE(notifyOnMain);
    }

    // group async, wait, and notify on an empty group (runs at once).
    auto group = OsDispatchGroup::create();
    std::atomic<int> done { 0 };
    for (int i = 0; i < 50; ++i)
        group->async(OsDispatchQueue::global(), [&] { ++done; });
    EXPECT_TRUE(group->wait(OsDispatchTimeout::seconds(30)));
    EXPECT_EQ(done.load(), 50);
    bool emptyNotified = false;
    group->notify(OsDispatchQueue::main(), [&] { emptyNotified = true; });
    ASSERT_EVENTUALLY(emptyNotified);
    group->enter();
    EXPECT_FALSE(group->wait(OsDispatchTimeout::seconds(0)));
    group->leave();
    EXPECT_TRUE(group->wait(OsDispatchTimeout::seconds(0)));
}

TEST(OsDispatchGroupDeathTest, MoreLeavesThanEntersAborts)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(OsDispatchGroup::create()->leave(), "unbalanced");
}

TEST(OsDispatchSemaphoreTests, SignalWaitAndTimeouts)
{
    auto semaphore = OsDispatchSemaphore::create(2);
    EXPECT_TRUE(semaphore->wait(OsDispatchTimeout::seconds(0)));
    EXPECT_TRUE(semaphore->wait(OsDispatchTimeout::seconds(0)));
    EXPECT_FALSE(semaphore->wait(OsDispatchTimeout::seconds(0)));
    EXPECT_FALSE(semaphore->signal()) << "no waiter to wake";
    EXPECT_TRUE(semaphore->wait());

    // A timed-out waiter withdraws: a later signal is not lost to it.
    EXPECT_FALSE(semaphore->wait(OsDispatchTimeout::after(std::chrono::milliseconds(1))));
    semaphore->signal();
    EXPECT_TRUE(semaphore->wait(OsDispatchTimeout::seconds(0)));

    // A signal wakes a blocked waiter.
    std::atomic<bool> woke { false };
    std::thread waiter([&] { woke = semaphore->wait(OsDispatchTimeout::seconds(30)); });
    ASSERT_TRUE(OsDispatchQueueTestsDetail::eventually([&] {
        if (!woke.load())
            semaphore->signal();
        return woke.load();
    }));
    waiter.join();

    // Producers and consumers: every signal is taken exactly once.
    auto items = OsDispatchSemaphore::create(0);
    std::atomic<int> consumed { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] { for (int i = 0; i < 500; ++i) { items->wait(); ++consumed; } });
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] { for (int i = 0; i < 500; ++i) items->signal(); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(consumed.load(), 2000);
    EXPECT_FALSE(items->wait(OsDispatchTimeout::seconds(0)));
}

TEST(OsDispatchSemaphoreTests, TimedWaitsFollowTheVirtualClock)
{
    OsVirtualClockScope clock;
    struct Case {
        char const* name;
        std::function<bool()> wait; // waits 5 s on something never signalled
    };
    auto semaphore = OsDispatchSemaphore::create(0);
    auto group = OsDispatchGroup::create();
    group->enter();
    Case cases[] = {
        { "semaphore", [&] { return semaphore->wait(OsDispatchTimeout::seconds(5)); } },
        { "group", [&] { return group->wait(OsDispatchTimeout::seconds(5)); } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<bool> finished { false };
        std::atomic<bool> result { true };
        std::thread waiter([&] {
            result = c.wait();
            finished = true;
        });
        // Whenever the waiter took its deadline, enough advances pass it.
        ASSERT_TRUE(OsDispatchQueueTestsDetail::eventually([&] {
            if (!finished.load())
                clock.advance(1);
            return finished.load();
        }));
        waiter.join();
        EXPECT_FALSE(result.load());
    }
    group->leave();
}

// More chains of blocked waits than cores: the pool grows past its core
// count while all its workers are blocked, so every chain finishes.
TEST(OsDispatchPool, MoreBlockedWaitingChainsThanCoresFinish)
{
    int chains = std::max(64, int(std::thread::hardware_concurrency()) * 4);
    struct Case {
        char const* name;
        // Block i waits on link i, which block i+1 releases.
        std::function<void(int count, std::vector<std::function<void()>>& wait, std::vector<std::function<void()>>& release)> make;
    };
    Case cases[] = {
        { "semaphores",
            [](int count, auto& wait, auto& release) {
                for (int i = 0; i < count; ++i) {
                    auto s = OsDispatchSemaphore::create(0);
                    wait.push_back([s] { s->wait(); });
                    release.push_back([s] { s->signal(); });
                }
            } },
        { "groups",
            [](int count, auto& wait, auto& release) {
                for (int i = 0; i < count; ++i) {
                    auto g = OsDispatchGroup::create();
                    g->enter();
                    wait.push_back([g] { g->wait(); });
                    release.push_back([g] { g->leave(); });
                }
            } },
        { "operations",
            [](int count, auto& wait, auto& release) {
                for (int i = 0; i < count; ++i) {
                    auto op = OsBlockOperation::create([] { });
                    wait.push_back([op] { op->waitUntilFinished(); });
                    release.push_back([op] { op->start(); });
                }
            } },
        { "sync onto held queues",
            [](int count, auto& wait, auto& release) {
                // Each link is a serial queue kept busy by a block that waits
                // on a semaphore; sync onto it waits until that is signalled.
                for (int i = 0; i < count; ++i) {
                    auto q = OsDispatchQueue::createSerial("t.link");
                    auto s = OsDispatchSemaphore::create(0);
                    q->async([s] { s->wait(); });
                    wait.push_back([q] { q->sync([] { }); });
                    release.push_back([s] { s->signal(); });
                }
            } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::function<void()>> wait;
        std::vector<std::function<void()>> release;
        c.make(chains, wait, release);
        auto group = OsDispatchGroup::create();
        std::atomic<int> finished { 0 };
        auto queue = OsDispatchQueue::createConcurrent("t.chains");
        // Submitted first to last: the first blocks to start all wait.
        for (int i = 0; i < chains; ++i) {
            group->async(queue, [&, i] {
                if (i + 1 < chains)
                    wait[i]();
                ++finished;
                if (i > 0)
                    release[i - 1]();
            });
        }
        EXPECT_TRUE(group->wait(OsDispatchTimeout::seconds(60))) << finished.load() << " of " << chains << " finished";
        release.back()(); // the last link has no one after it
    }
}

TEST(OsDispatchAfter, DelayedCallsRunWhenTheVirtualClockIsAdvanced)
{
    OsVirtualClockScope clock;
    auto queue = OsDispatchQueue::createSerial("t.after");
    std::vector<int> order;
    struct Call {
        double delay;
        int id;
    };
    for (auto call : { Call { 300, 1 }, Call { 5, 2 }, Call { 2, 3 }, Call { 5, 4 } })
        queue->after(OsSeconds(call.delay), [&order, id = call.id] { order.push_back(id); });
    std::optional<OsTimePoint> earliest;
    EXPECT_EQ(OsDispatchActivity::pendingDelayedCalls(&earliest), 4);
    ASSERT_TRUE(earliest);
    EXPECT_EQ(*earliest, OsClock::now() + OsSeconds(2));

    struct Step {
        double advance;
        std::vector<int> expected;
    };
    for (auto const& step : { Step { 1, {} }, Step { 1, { 3 } }, Step { 3, { 3, 2, 4 } }, Step { 294, { 3, 2, 4 } },
             Step { 1, { 3, 2, 4, 1 } } }) {
        SCOPED_TRACE(step.advance);
        clock.advance(step.advance);
        // advance() submits what became due before it returns.
        queue->sync([] { });
        EXPECT_EQ(order, step.expected);
    }
    EXPECT_EQ(OsDispatchActivity::pendingDelayedCalls(), 0);

    // On the main queue too.
    bool ran = false;
    OsDispatchQueue::main()->after(OsSeconds(300), [&] { ran = true; });
    clock.advance(300);
    ASSERT_EVENTUALLY(ran);
}

TEST(OsDispatchAfter, DelayedCallsRunOnRealTime)
{
    std::atomic<bool> ran { false };
    OsDispatchQueue::global()->after(std::chrono::milliseconds(5), [&] { ran = true; });
    ASSERT_TRUE(OsDispatchQueueTestsDetail::eventually([&] { return ran.load(); }));
    bool ranOnMain = false;
    OsDispatchQueue::main()->after(OsDuration::zero(), [&] { ranOnMain = OsDispatchQueue::isMainThread(); });
    ASSERT_EVENTUALLY(ranOnMain);
}

TEST(OsDispatchWorkloop, RunsOnItsOwnThread)
{
    auto loop = OsWorkloop::create("t.workloop.thread", OsQoSClass::Utility);
    auto child = OsDispatchQueue::create("t.workloop.child", { OsDispatchQueue::Kind::Serial, OsQoSClass::UserInteractive, false, loop });
    std::mutex mutex;
    std::set<std::thread::id> threads;
    for (int i = 0; i < 100; ++i) {
        auto record = [&] { std::lock_guard lock(mutex); threads.insert(std::this_thread::get_id()); };
        (i % 2 ? loop : child)->async(record);
    }
    loop->sync([] { });
    child->sync([] { });
    std::lock_guard lock(mutex);
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

TEST(OsDispatchActivityTests, PendingBlocksCountsQueuedWork)
{
    ASSERT_TRUE(OsDispatchQueueTestsDetail::eventually([] { return OsDispatchActivity::pendingBlocks() == 0; }));
    auto queue = OsDispatchQueue::create("t.activity", { OsDispatchQueue::Kind::Serial, OsQoSClass::Unspecified, true, nullptr });
    for (int i = 0; i < 10; ++i)
        queue->async([] { });
    EXPECT_EQ(OsDispatchActivity::pendingBlocks(), 10);
    queue->activate();
    ASSERT_TRUE(OsDispatchQueueTestsDetail::eventually([] { return OsDispatchActivity::pendingBlocks() == 0; }));
}

TEST(OsUnfairLockTests, ExcludesUnderContention)
{
    OsUnfairLock lock;
    int64_t counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i)
                lock.withLock([&] { ++counter; });
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 8 * 20000);
    EXPECT_TRUE(lock.tryLock());
    EXPECT_FALSE(lock.tryLock());
    lock.unlock();
}

TEST(OsDispatchOnceTests, RunsOnceAcrossThreads)
{
    OsOnceFlag flag;
    std::atomic<int> runs { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] { OsDispatchOnce(flag, [&] { ++runs; }); });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(runs.load(), 1);
}

// A child forked without exec keeps only the forking thread; queues, groups
// and delayed calls still work in it.
TEST(OsDispatchForkDeathTest, WorkRunsInAForkedChild)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    // Start the pool's threads and the delayed-call thread in the parent first.
    auto warm = OsDispatchGroup::create();
    for (int i = 0; i < 16; ++i)
        warm->async(OsDispatchQueue::global(), [] { });
    warm->wait();
    OsDispatchQueue::global()->after(std::chrono::milliseconds(1), [] { });
    EXPECT_EXIT(
        {
            auto group = OsDispatchGroup::create();
            std::atomic<int> ran { 0 };
            auto serial = OsDispatchQueue::createSerial("t.child");
            for (int i = 0; i < 100; ++i)
                group->async(i % 2 ? serial : OsDispatchQueue::global(), [&] { ++ran; });
            group->enter();
            serial->after(std::chrono::milliseconds(1), [&] { ++ran; group->leave(); });
            bool finished = group->wait(OsDispatchTimeout::seconds(30));
            std::exit(finished && ran.load() == 101 && OsDispatchQueue::isMainThread() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// When every worker is busy, the next free worker takes the highest QoS
// waiting; a serial queue that got work of a higher QoS through a queue
// targeting it is raised to that class.
TEST(OsDispatchPool, FreeWorkersTakeTheHighestQoSAndRaisedQueuesMoveUp)
{
    struct Case {
        char const* name;
        bool raise;
        char const* first;
    };
    for (auto const& c : { Case { "background queue behind default work", false, "default" },
             Case { "background queue raised by a user-interactive child", true, "raised" } }) {
        SCOPED_TRACE(c.name);
        int width = OsWorkerPool::shared().targetConcurrency();
        std::atomic<int> spinning { 0 };
        std::vector<std::unique_ptr<std::atomic<bool>>> release;
        for (int i = 0; i < width; ++i)
            release.push_back(std::make_unique<std::atomic<bool>>(false));
        auto group = OsDispatchGroup::create();
        // Keep every worker busy (spinning, not blocked: the pool must not grow).
        for (int i = 0; i < width; ++i) {
            group->async(OsDispatchQueue::global(OsQoSClass::UserInteractive), [&, i] {
                ++spinning;
                while (!release[i]->load())
                    std::this_thread::yield();
            });
        }
        ASSERT_TRUE(OsDispatchQueueTestsDetail::eventually([&] { return spinning.load() == width; }));
        std::mutex mutex;
        std::vector<std::string> order;
        auto record = [&](char const* what) { std::lock_guard lock(mutex); order.push_back(what); };
        auto background = OsDispatchQueue::createSerial("t.background", OsQoSClass::Background);
        group->async(background, [&] { record("raised"); });
        group->async(OsDispatchQueue::global(OsQoSClass::Default), [&] { record("default"); });
        if (c.raise) {
            auto child = OsDispatchQueue::create("t.child", { OsDispatchQueue::Kind::Serial, OsQoSClass::UserInteractive, false, background });
            group->async(child, [] { });
        }
        // One worker frees up and takes the best waiting work.
        release[0]->store(true);
        ASSERT_TRUE(OsDispatchQueueTestsDetail::eventually([&] { std::lock_guard lock(mutex); return !order.empty(); }));
        for (auto& r : release)
            r->store(true);
        ASSERT_TRUE(group->wait(OsDispatchTimeout::seconds(30)));
        std::lock_guard lock(mutex);
        EXPECT_EQ(order.front(), std::string(c.first));
    }
}
