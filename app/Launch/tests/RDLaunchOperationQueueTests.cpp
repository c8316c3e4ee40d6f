#include "RDLaunchOperationQueue.h"

#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace RDLaunchOperationQueueTestsDetail {
struct Recorder {
    std::mutex lock;
    std::vector<std::string> order;
    void add(std::string what)
    {
        std::lock_guard guard(lock);
        order.push_back(std::move(what));
    }
    std::vector<std::string> snapshot()
    {
        std::lock_guard guard(lock);
        return order;
    }
};

std::shared_ptr<RDLaunchOperationQueue> makeQueue(bool activate = true)
{
    return RDLaunchOperationQueue::create("com.kestrane.Folira.test", OsLog("com.kestrane.Folira", "Test"), nullptr, activate);
}
}

TEST(RDLaunchOperationQueue, WaitIncludesBlocksAddedWhileWaiting)
{
    using namespace RDLaunchOperationQueueTestsDetail;
    auto queue = makeQueue();
    Recorder recorder;
    queue->addOperationWithBlock([&] {
        recorder.add("A");
        // A block that adds a further block to its own queue while someone waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue->addOperationWithBlock([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            queue->addOperationWithBlock([&] { recorder.add("C"); });
            recorder.add("B");
        });
    });
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(recorder.snapshot(), (std::vector<std::string> { "A", "B", "C" }));
}

TEST(RDLaunchOperationQueue, QualityOfServiceChangesKeepOrder)
{
    using namespace RDLaunchOperationQueueTestsDetail;
    struct Row {
        char const* name;
        std::vector<OsQoSClass> changes; // applied after each block
    };
    std::vector<Row> const rows {
        { "raise once", { OsQoSClass::UserInitiated, OsQoSClass::UserInteractive } },
        { "raise and back to unspecified", { OsQoSClass::UserInteractive, OsQoSClass::Unspecified, OsQoSClass::Utility } },
        { "same value again", { OsQoSClass::UserInitiated, OsQoSClass::UserInitiated } },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // Created inactive, so every block is still waiting when the class changes.
        auto queue = makeQueue(false);
        Recorder recorder;
        std::vector<std::string> expected;
        for (size_t i = 0; i < 12; ++i) {
            auto label = std::to_string(i);
            expected.push_back(label);
            queue->addOperationWithBlock([&recorder, label] { recorder.add(label); });
            queue->setQosClass(row.changes[i % row.changes.size()]);
        }
        EXPECT_TRUE(recorder.snapshot().empty());
        queue->activate();
        queue->waitUntilAllOperationsAreFinished();
        EXPECT_EQ(recorder.snapshot(), expected);
    }
}

TEST(RDLaunchOperationQueue, ActiveQueueFollowsTheClass)
{
    using namespace RDLaunchOperationQueueTestsDetail;
    auto queue = makeQueue();
    EXPECT_EQ(queue->activeQueue(), queue->underlyingQueue());
    queue->setQosClass(OsQoSClass::UserInteractive);
    auto raised = queue->activeQueue();
    EXPECT_EQ(raised->label(), "com.kestrane.Folira.test@0x21");
    EXPECT_EQ(raised->qos(), OsQoSClass::UserInteractive);
    queue->setQosClass(OsQoSClass::UserInteractive);
    EXPECT_EQ(queue->activeQueue(), raised) << "setting the same class makes no new queue";
    queue->setQosClass(OsQoSClass::Unspecified);
    EXPECT_EQ(queue->activeQueue(), queue->underlyingQueue());
}

TEST(RDLaunchOperationQueue, BlocksRunInsideSignpostIntervals)
{
    using namespace RDLaunchOperationQueueTestsDetail;
    OsSignpost::clearRecords();
    auto queue = makeQueue();
    queue->addOperationWithBlock([] { });
    queue->addOperationWithBlock(nullptr);
    queue->waitUntilAllOperationsAreFinished();
    int begins = 0, ends = 0;
    for (auto const& record : OsSignpost::records()) {
        if (record.name != "Launch Queue")
            continue;
        if (record.kind == OsSignpostRecord::Kind::IntervalBegin) {
            ++begins;
            EXPECT_NE(record.message.find("name: com.kestrane.Folira.test, qos: 0x"), std::string::npos);
            EXPECT_NE(record.message.find("seq: " + std::to_string(begins)), std::string::npos);
        } else if (record.kind == OsSignpostRecord::Kind::IntervalEnd) {
            ++ends;
        }
    }
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(ends, 2);
}

TEST(RDLaunchOperationQueue, NeverActivatedQueueCanBeReleased)
{
    using namespace RDLaunchOperationQueueTestsDetail;
    auto queue = makeQueue(false);
    std::weak_ptr<RDLaunchOperationQueue> weak = queue;
    queue.reset();
    EXPECT_TRUE(weak.expired());
}
