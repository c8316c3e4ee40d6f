#include "OsNotificationCenter.h"
#include "OsOperationQueue.h"
#include "OsScopedNotificationObserver.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace OsNotificationCenterTestsDetail {

class Sender : public OsObject {
public:
    static std::shared_ptr<Sender> create() { return std::shared_ptr<Sender>(new Sender); }
};

class Listener : public OsObject {
public:
    static std::shared_ptr<Listener> create() { return std::shared_ptr<Listener>(new Listener); }
    void received(OsNotification const& notification) { names.push_back(notification.name); }
    std::vector<std::string> names;
};

} // namespace OsNotificationCenterTestsDetail

TEST(OsNotificationCenter, ObserversMatchByNameAndObject)
{
    auto center = OsNotificationCenter::create();
    auto first = OsNotificationCenterTestsDetail::Sender::create();
    auto second = OsNotificationCenterTestsDetail::Sender::create();
    std::vector<std::string> log;
    auto record = [&](std::string label) {
        return [&log, label](OsNotification const& notification) { log.push_back(label + ":" + notification.name); };
    };
    center->addObserverForName(std::string("A"), nullptr, nullptr, record("A-any"));
    center->addObserverForName(std::string("A"), first, nullptr, record("A-first"));
    center->addObserverForName(std::nullopt, second, nullptr, record("all-second"));
    center->addObserverForName(std::nullopt, nullptr, nullptr, record("all"));

    struct Case {
        char const* name;
        std::shared_ptr<OsObject> object;
        std::vector<std::string> expected;
    } cases[] = {
        { "A", nullptr, { "A-any:A", "all:A" } },
        { "A", first, { "A-any:A", "A-first:A", "all:A" } },
        { "A", second, { "A-any:A", "all-second:A", "all:A" } },
        { "B", first, { "all:B" } },
        { "B", second, { "all-second:B", "all:B" } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        center->postNotificationName(c.name, c.object, { { "key", 1 } });
        EXPECT_EQ(log, c.expected);
    }
}

TEST(OsNotificationCenter, ADeadObjectFilterMatchesNothing)
{
    auto center = OsNotificationCenter::create();
    auto sender = OsNotificationCenterTestsDetail::Sender::create();
    int calls = 0;
    center->addObserverForName(std::string("A"), sender, nullptr, [&](OsNotification const&) { ++calls; });
    center->postNotificationName("A", sender);
    sender.reset();
    auto another = OsNotificationCenterTestsDetail::Sender::create();
    center->postNotificationName("A", another);
    EXPECT_EQ(calls, 1);
}

TEST(OsNotificationCenter, RemovedObserversAreNotCalledEvenDuringAPost)
{
    auto center = OsNotificationCenter::create();
    std::vector<std::string> calls;
    OsNotificationObserverRef second;
    auto first = center->addObserverForName(std::string("N"), nullptr, nullptr, [&](OsNotification const&) {
        calls.push_back("first");
        center->removeObserver(second);
    });
    second = center->addObserverForName(std::string("N"), nullptr, nullptr, [&](OsNotification const&) { calls.push_back("second"); });
    center->postNotificationName("N");
    center->removeObserver(first);
    center->postNotificationName("N");
    EXPECT_EQ(calls, std::vector<std::string> { "first" });
    EXPECT_FALSE(second->isActive());

    {
        OsScopedNotificationObserver scoped(center,
            center->addObserverForName(std::string("S"), nullptr, nullptr, [&](OsNotification const&) { calls.push_back("scoped"); }));
        center->postNotificationName("S");
    }
    center->postNotificationName("S");
    EXPECT_EQ(calls, (std::vector<std::string> { "first", "scoped" }));
}

TEST(OsNotificationCenter, TargetObserversDropOutWhenTheTargetIsGone)
{
    auto center = OsNotificationCenter::create();
    auto listener = OsNotificationCenterTestsDetail::Listener::create();
    center->addObserver(listener, &OsNotificationCenterTestsDetail::Listener::received, std::string("X"));
    center->addObserver(listener, &OsNotificationCenterTestsDetail::Listener::received, std::string("Y"));
    center->postNotificationName("X");
    center->postNotificationName("Y");
    center->removeObserver(listener, std::string("Y"));
    center->postNotificationName("Y");
    EXPECT_EQ(listener->names, (std::vector<std::string> { "X", "Y" }));

    std::weak_ptr<OsObject> weak = listener;
    listener.reset();
    center->postNotificationName("X"); // must not touch the dead listener
    EXPECT_TRUE(weak.expired());
}

TEST(OsNotificationCenter, QueueObserversRunOnTheirQueueBeforeThePostReturns)
{
    auto center = OsNotificationCenter::create();
    auto dispatchQueue = OsDispatchQueue::createSerial("com.kestrane.Folira.tests.notifications");
    auto operationQueue = OsOperationQueue::create("com.kestrane.Folira.tests.notifications.operations");
    std::atomic<bool> ranOnDispatchQueue { false }, ranOnOperationQueue { false };
    center->addObserverForName(std::string("Q"), nullptr, dispatchQueue,
        [&](OsNotification const&) { ranOnDispatchQueue = dispatchQueue->isCurrent(); });
    center->addObserverForName(std::string("Q"), nullptr, operationQueue,
        [&](OsNotification const&) { ranOnOperationQueue = OsOperationQueue::currentQueue() == operationQueue; });

    std::thread poster([&] { center->postNotificationName("Q"); });
    poster.join();
    EXPECT_TRUE(ranOnDispatchQueue);
    EXPECT_TRUE(ranOnOperationQueue);

    // Posting from the queue itself runs the observer at once instead of
    // waiting for itself.
    ranOnDispatchQueue = false;
    dispatchQueue->sync([&] { center->postNotificationName("Q"); });
    EXPECT_TRUE(ranOnDispatchQueue);
}

TEST(OsNotificationCenter, MainQueueObserversRunOnTheMainThread)
{
    auto center = OsNotificationCenter::create();
    std::atomic<bool> onMain { false };
    center->addObserverForName(std::string("M"), nullptr, OsOperationQueue::mainQueue(),
        [&](OsNotification const&) { onMain = OsDispatchQueue::isMainThread(); });
    // From the main thread: at once.
    center->postNotificationName("M");
    EXPECT_TRUE(onMain);

    // From another thread: the poster waits while the main loop runs it.
    onMain = false;
    std::atomic<bool> posted { false };
    std::thread poster([&] {
        center->postNotificationName("M");
        posted = true;
    });
    ASSERT_EVENTUALLY(posted.load());
    poster.join();
    EXPECT_TRUE(onMain);
}
