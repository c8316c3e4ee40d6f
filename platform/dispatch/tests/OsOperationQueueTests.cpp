#include "OsOperationQueue.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace OsOperationQueueTestsDetail {

// Records the order in which named operations ran.
struct RunLog {
    std::mutex mutex;
    std::vector<std::string> names;
    void add(std::string name)
    {
        std::lock_guard lock(mutex);
        names.push_back(std::move(name));
    }
    std::vector<std::string> snapshot()
    {
        std::lock_guard lock(mutex);
        return names;
    }
    // Position of a name, or -1.
    int position(std::string const& name)
    {
        std::lock_guard lock(mutex);
        auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : int(it - names.begin());
    }
};

// An asynchronous operation: start() hands the work to another thread and
// returns; the operation announces when it executes and when it finished.
class TestAsyncOperation : public OsOperation {
public:
    static std::shared_ptr<TestAsyncOperation> create() { return std::shared_ptr<TestAsyncOperation>(new TestAsyncOperation); }
    bool isAsynchronous() const override { return true; }
    void start() override
    {
        if (isCancelled()) {
            setFinished(true);
            return;
        }
        setExecuting(true);
        auto self = sharedAs<TestAsyncOperation>();
        OsDispatchQueue::global()->async([self] {
            self->proceed->wait();
            self->ranWork = true;
            self->setExecuting(false);
            self->setFinished(true);
        });
    }
    std::shared_ptr<OsDispatchSemaphore> proceed = OsDispatchSemaphore::create(0);
    std::atomic<bool> ranWork { false };

private:
    TestAsyncOperation() = default;
};

bool eventually(std::function<bool()> const& predicate)
{
    return OsTestRunMainLoopUntil(predicate, 30);
}

} // namespace OsOperationQueueTestsDetail


// Dependencies order operations across priorities, queues and concurrency.
TEST(OsOperationQueueDependencies, RunAfterWhatTheyDependOn)
{
    struct Case {
        char const* name;
        int64_t maxConcurrent;
        bool secondQueue; // odd operations go to another queue
        bool addDependenciesAfterAdding;
    };
    Case cases[] = {
        { "concurrent queue", -1, false, false },
        { "one at a time", 1, false, false },
        { "across two queues", -1, true, false },
        { "dependencies from operations added later", 2, false, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto queue = OsOperationQueue::create("t.ops");
        auto other = OsOperationQueue::create("t.ops.other");
        queue->setMaxConcurrentOperationCount(c.maxConcurrent);
        OsOperationQueueTestsDetail::RunLog log;
        // A diamond and a chain: top -> (left, right) -> bottom -> tail.
        std::map<std::string, OsOperationRef> ops;
        for (auto name : { "top", "left", "right", "bottom", "tail" }) {
            auto op = OsBlockOperation::create([&log, name] {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                log.add(name);
            });
            op->setName(name);
            ops[name] = op;
        }
        // Priorities must not beat dependencies.
        ops["bottom"]->setQueuePriority(OsOperationQueuePriority::VeryHigh);
        ops["tail"]->setQueuePriority(OsOperationQueuePriority::VeryHigh);
        ops["top"]->setQueuePriority(OsOperationQueuePriority::VeryLow);
        auto link = [&] {
            ops["left"]->addDependency(ops["top"]);
            ops["right"]->addDependency(ops["top"]);
            ops["bottom"]->addDependency(ops["left"]);
            ops["bottom"]->addDependency(ops["right"]);
            ops["tail"]->addDependency(ops["bottom"]);
        };
        if (c.addDependenciesAfterAdding)
            queue->setSuspended(true);
        else
            link();
        EXPECT_FALSE(ops["bottom"]->isReady() && !c.addDependenciesAfterAdding);
        int i = 0;
        for (auto name : { "tail", "bottom", "right", "left", "top" })
            (c.secondQueue && i++ % 2 ? other : queue)->addOperation(ops[name]);
        if (c.addDependenciesAfterAdding) {
            link();
            queue->setSuspended(false);
        }
        queue->waitUntilAllOperationsAreFinished();
        other->waitUntilAllOperationsAreFinished();
        auto order = log.snapshot();
        ASSERT_EQ(order.size(), 5u);
        EXPECT_EQ(order.front(), "top");
        EXPECT_LT(log.position("left"), log.position("bottom"));
        EXPECT_LT(log.position("right"), log.position("bottom"));
        EXPECT_EQ(order.back(), "tail");
        EXPECT_EQ(ops["bottom"]->dependencies().size(), 2u);
        for (auto const& [name, op] : ops)
            EXPECT_TRUE(op->isFinished()) << name;
    }
}

TEST(OsOperationQueueScheduling, PrioritiesMaxConcurrencySuspensionAndBarriers)
{
    auto queue = OsOperationQueue::create("t.sched");
    queue->setMaxConcurrentOperationCount(1);
    queue->setSuspended(true);
    OsOperationQueueTestsDetail::RunLog log;
    struct Entry {
        char const* name;
        OsOperationQueuePriority priority;
    };
    for (auto [name, priority] : { Entry { "normal1", OsOperationQueuePriority::Normal }, Entry { "low", OsOperationQueuePriority::Low },
             Entry { "high", OsOperationQueuePriority::High }, Entry { "normal2", OsOperationQueuePriority::Normal },
             Entry { "veryHigh", OsOperationQueuePriority::VeryHigh } }) {
        auto op = OsBlockOperation::create([&log, name = std::string(name)] { log.add(name); });
        op->setQueuePriority(priority);
        queue->addOperation(op);
    }
    EXPECT_EQ(queue->operationCount(), 5);
    EXPECT_TRUE(queue->isSuspended());
    // Suspended: nothing starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(log.snapshot().empty());
    queue->setSuspended(false);
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(log.snapshot(), (std::vector<std::string> { "veryHigh", "high", "normal1", "normal2", "low" }));
    EXPECT_EQ(queue->operationCount(), 0);

    // Max concurrency is respected by a wide queue.
    auto wide = OsOperationQueue::create("t.wide");
    wide->setMaxConcurrentOperationCount(3);
    std::atomic<int> inside { 0 };
    std::atomic<int> maxInside { 0 };
    for (int i = 0; i < 30; ++i) {
        wide->addOperationWithBlock([&] {
            int now = ++inside;
            int seen = maxInside.load();
            while (now > seen && !maxInside.compare_exchange_weak(seen, now)) { }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            --inside;
        });
    }
    wide->waitUntilAllOperationsAreFinished();
    EXPECT_LE(maxInside.load(), 3);
    EXPECT_GE(maxInside.load(), 1);

    // A barrier runs after everything added before it, and before anything after.
    auto concurrent = OsOperationQueue::create("t.barrier");
    std::atomic<int> before { 0 };
    std::atomic<int> afterStartedEarly { 0 };
    std::atomic<bool> barrierDone { false };
    int seenByBarrier = -1;
    for (int i = 0; i < 10; ++i)
        concurrent->addOperationWithBlock([&] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); ++before; });
    concurrent->addBarrierBlock([&] {
        seenByBarrier = before.load();
        barrierDone = true;
    });
    for (int i = 0; i < 10; ++i)
        concurrent->addOperationWithBlock([&] { if (!barrierDone.load()) ++afterStartedEarly; });
    concurrent->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(seenByBarrier, 10);
    EXPECT_EQ(afterStartedEarly.load(), 0);
}

TEST(OsOperationQueueCancellation, CancelledOperationsFinishWithoutRunning)
{
    auto queue = OsOperationQueue::create("t.cancel");
    queue->setSuspended(true);
    std::atomic<int> ran { 0 };
    auto blocker = OsBlockOperation::create([&] { ++ran; });
    auto waiting = OsBlockOperation::create([&] { ++ran; });
    waiting->addDependency(blocker); // never released by blocker: it stays suspended behind it
    auto plain = OsBlockOperation::create([&] { ++ran; });
    std::atomic<int> completions { 0 };
    for (auto const& op : { waiting, plain })
        op->setCompletionBlock([&] { ++completions; });
    queue->addOperations({ waiting, plain }, false);

    EXPECT_FALSE(waiting->isReady());
    waiting->cancel();
    EXPECT_TRUE(waiting->isCancelled());
    EXPECT_TRUE(waiting->isReady()) << "a cancelled operation no longer waits for its dependencies";
    queue->cancelAllOperations();
    queue->setSuspended(false);
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran.load(), 0);
    EXPECT_TRUE(waiting->isFinished());
    EXPECT_TRUE(plain->isFinished());
    EXPECT_FALSE(blocker->isFinished());
    ASSERT_TRUE(OsOperationQueueTestsDetail::eventually([&] { return completions.load() == 2; }));

    // Started by hand: a cancelled operation finishes at once; a running one
    // sees the cancellation and stops itself.
    auto manual = OsBlockOperation::create([&] { ++ran; });
    manual->cancel();
    manual->start();
    EXPECT_TRUE(manual->isFinished());
    EXPECT_EQ(ran.load(), 0);

    auto started = OsDispatchSemaphore::create(0);
    std::shared_ptr<OsBlockOperation> cooperative = OsBlockOperation::create(nullptr);
    std::weak_ptr<OsBlockOperation> weak = cooperative;
    cooperative->addExecutionBlock([&, weak] {
        started->signal();
        while (!weak.lock()->isCancelled())
            std::this_thread::yield();
    });
    queue->addOperation(cooperative);
    ASSERT_TRUE(started->wait(OsDispatchTimeout::seconds(30)));
    EXPECT_TRUE(cooperative->isExecuting());
    queue->cancelAllOperations();
    cooperative->waitUntilFinished();
    EXPECT_TRUE(cooperative->isFinished());
    EXPECT_TRUE(cooperative->isCancelled());
}

// An asynchronous operation announces its states to observers, in order.
TEST(OsOperationQueueAsync, AnnouncesExecutingFinishedCancelledAndReady)
{
    struct Case {
        char const* name;
        bool cancelBeforeStart;
        bool withDependency;
    };
    Case cases[] = {
        { "runs", false, false },
        { "cancelled before it started", true, false },
        { "waits for a dependency", false, true },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto queue = OsOperationQueue::create("t.async");
        auto op = OsOperationQueueTestsDetail::TestAsyncOperation::create();
        std::mutex mutex;
        std::vector<std::string> events;
        op->addStateObserver([&](OsOperation& o, std::string const& key) {
            std::string value = key == "isExecuting" ? (o.isExecuting() ? "1" : "0")
                : key == "isFinished"                ? (o.isFinished() ? "1" : "0")
                : key == "isCancelled"               ? (o.isCancelled() ? "1" : "0")
                                                     : (o.isReady() ? "1" : "0");
            std::lock_guard lock(mutex);
            events.push_back(key + "=" + value);
        });
        OsOperationRef dependency;
        if (c.withDependency) {
            dependency = OsBlockOperation::create([] { });
            op->addDependency(dependency);
        }
        if (c.cancelBeforeStart)
            op->cancel();
        queue->addOperation(op);
        if (dependency)
            OsOperationQueue::create("t.dep")->addOperation(dependency);
        if (!c.cancelBeforeStart) {
            ASSERT_TRUE(OsOperationQueueTestsDetail::eventually([&] { return op->isExecuting(); }));
            EXPECT_FALSE(op->isFinished());
            op->proceed->signal();
        }
        queue->waitUntilAllOperationsAreFinished();
        EXPECT_TRUE(op->isFinished());
        EXPECT_FALSE(op->isExecuting());
        EXPECT_EQ(op->ranWork.load(), !c.cancelBeforeStart);
        std::vector<std::string> expected;
        if (c.withDependency)
            expected = { "isReady=0", "isReady=1" };
        if (c.cancelBeforeStart)
            expected.insert(expected.end(), { "isCancelled=1", "isFinished=1" });
        else
            expected.insert(expected.end(), { "isExecuting=1", "isExecuting=0", "isFinished=1" });
        std::lock_guard lock(mutex);
        EXPECT_EQ(events, expected);
    }
}

TEST(OsOperationQueueMain, RunsOnTheMainThreadOneAtATime)
{
    auto main = OsOperationQueue::mainQueue();
    EXPECT_EQ(main->maxConcurrentOperationCount(), 1);
    EXPECT_EQ(main->underlyingQueue(), OsDispatchQueue::main());
    EXPECT_EQ(OsOperationQueue::currentQueue(), main);
    std::vector<int> order;
    bool allOnMain = true;
    for (int i = 0; i < 5; ++i) {
        main->addOperationWithBlock([&, i] {
            allOnMain = allOnMain && OsDispatchQueue::isMainThread() && OsOperationQueue::currentQueue() == OsOperationQueue::mainQueue();
            order.push_back(i);
        });
    }
    ASSERT_EVENTUALLY(order.size() == 5);
    EXPECT_EQ(order, (std::vector<int> { 0, 1, 2, 3, 4 }));
    EXPECT_TRUE(allOnMain);

    // Other queues: currentQueue inside an operation, and an underlying queue.
    auto serial = OsDispatchQueue::createSerial("t.underlying");
    auto queue = OsOperationQueue::create("t.current");
    queue->setUnderlyingQueue(serial);
    bool sawQueue = false;
    bool onSerial = false;
    queue->addOperationWithBlock([&] {
        sawQueue = OsOperationQueue::currentQueue() == queue;
        onSerial = serial->isCurrent();
    });
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(sawQueue);
    EXPECT_TRUE(onSerial);
}

TEST(OsOperationQueueLifetime, OperationsFinishAfterTheQueueIsReleased)
{
    auto done = OsDispatchSemaphore::create(0);
    std::atomic<int> ran { 0 };
    {
        auto queue = OsOperationQueue::create("t.released");
        queue->setMaxConcurrentOperationCount(1);
        for (int i = 0; i < 10; ++i)
            queue->addOperationWithBlock([&] { if (++ran == 10) done->signal(); });
    }
    ASSERT_TRUE(done->wait(OsDispatchTimeout::seconds(30)));
    EXPECT_EQ(ran.load(), 10);

    // addOperations(..., true) waits for exactly those operations.
    auto queue = OsOperationQueue::create("t.wait");
    std::vector<OsOperationRef> ops;
    for (int i = 0; i < 8; ++i)
        ops.push_back(OsBlockOperation::create([] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }));
    queue->addOperations(ops, true);
    for (auto const& op : ops)
        EXPECT_TRUE(op->isFinished());
}
