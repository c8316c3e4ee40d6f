#include "OsCurrentValueSubject.h"
#include "OsFuture.h"
#include "OsObservableObject.h"
#include "OsPassthroughSubject.h"
#include "OsPublished.h"
#include "OsRunLoop.h"
#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace OsPublisherTestsDetail {

// An observable object with two published properties, as the reader
// engine's entities declare them.
class Entity : public OsObservableObject {
public:
    OsPublished<bool> paginationComplete { this, false };
    OsPublished<std::vector<int>> pages { this, {} };
};

struct Recorder {
    std::vector<std::string> events;
    std::mutex lock;
    void add(std::string event)
    {
        std::lock_guard<std::mutex> guard(lock);
        events.push_back(std::move(event));
    }
    std::vector<std::string> snapshot()
    {
        std::lock_guard<std::mutex> guard(lock);
        return events;
    }
};

} // namespace OsPublisherTestsDetail

TEST(OsPublished, EmitsBeforeStoringAndStartsWithTheCurrentValue)
{
    OsPublisherTestsDetail::Entity entity;
    std::vector<std::string> seen;
    auto willChange = entity.objectWillChange().sink([&](OsVoid) {
        seen.push_back("willChange(stored=" + std::to_string(entity.paginationComplete.value()) + ")");
    });
    auto values = entity.paginationComplete.publisher().sink([&](bool newValue) {
        seen.push_back("value(arg=" + std::to_string(newValue) + ",stored=" + std::to_string(entity.paginationComplete.value()) + ")");
    });
    // The current value comes first, with no object-wide announcement.
    ASSERT_EQ(seen, std::vector<std::string> { "value(arg=0,stored=0)" });

    entity.paginationComplete = true;
    entity.paginationComplete = true; // an equal value is announced too
    EXPECT_EQ(seen,
        (std::vector<std::string> { "value(arg=0,stored=0)", "willChange(stored=0)", "value(arg=1,stored=0)",
            "willChange(stored=1)", "value(arg=1,stored=1)" }));
    EXPECT_TRUE(entity.paginationComplete.value());

    // A later subscriber starts from the stored value.
    std::vector<bool> late;
    auto lateSink = entity.paginationComplete.publisher().sink([&](bool v) { late.push_back(v); });
    EXPECT_EQ(late, std::vector<bool> { true });
}

TEST(OsPublished, InPlaceChangeIsAnnouncedWithTheNewCollection)
{
    OsPublisherTestsDetail::Entity entity;
    std::vector<std::pair<size_t, size_t>> seen; // (argument size, stored size)
    auto sink = entity.pages.publisher().sink([&](std::vector<int> const& pages) {
        seen.emplace_back(pages.size(), entity.pages.value().size());
    });
    entity.pages.modify([](std::vector<int>& pages) { pages.push_back(7); });
    entity.pages.modify([](std::vector<int>& pages) { pages.push_back(8); });
    EXPECT_EQ(seen, (std::vector<std::pair<size_t, size_t>> { { 0, 0 }, { 1, 0 }, { 2, 1 } }));
    EXPECT_EQ(entity.pages.value(), (std::vector<int> { 7, 8 }));
}

TEST(OsPublished, CallbacksMayAssignAndSubscribeAgain)
{
    OsPublished<int> counter(0);
    std::vector<int> seen;
    std::vector<OsAnyCancellable> inner;
    auto sink = counter.publisher().sink([&](int v) {
        seen.push_back(v);
        if (v == 1) {
            counter = 2; // re-entrant assignment on the same thread
            inner.push_back(counter.publisher().sink([&](int w) { seen.push_back(100 + w); }));
        }
    });
    counter = 1;
    // 0 (current), 1 (arg), then the nested 2; the nested subscriber starts
    // from the stored value once the nested assignment stored it.
    EXPECT_EQ(seen, (std::vector<int> { 0, 1, 2, 102 }));
    EXPECT_EQ(counter.value(), 1) << "the outer assignment stores last";
}

TEST(OsSubjects, CurrentValueFirstPassthroughOnlyLaterAndCompletionIsFinal)
{
    auto current = OsCurrentValueSubject<int>::create(5);
    auto passthrough = OsPassthroughSubject<int>::create();
    std::vector<std::string> seen;
    auto a = current->sink([&](int v) { seen.push_back("c" + std::to_string(v)); },
        [&](OsPublisherCompletion const& c) { seen.push_back(c.isFinished() ? "c-finished" : "c-failed"); });
    auto b = passthrough->sink([&](int v) { seen.push_back("p" + std::to_string(v)); },
        [&](OsPublisherCompletion const& c) { seen.push_back(c.isFinished() ? "p-finished" : "p-failed:" + c.failure->localizedDescription()); });
    current->send(6);
    passthrough->send(1);
    EXPECT_EQ(current->value(), 6);

    current->send(OsPublisherCompletion::finished());
    passthrough->send(OsPublisherCompletion::failed(OsError("TestDomain", 3, "broken")));
    current->send(7);      // ignored after completion
    passthrough->send(2);  // ignored after completion
    EXPECT_EQ(current->value(), 6);

    // A subscriber that comes after the end gets only the end.
    auto late = current->sink([&](int v) { seen.push_back("late" + std::to_string(v)); },
        [&](OsPublisherCompletion const&) { seen.push_back("late-finished"); });
    EXPECT_EQ(seen, (std::vector<std::string> { "c5", "c6", "p1", "c-finished", "p-failed:broken", "late-finished" }));
}

TEST(OsPublisherOperators, ChainsTransformInOrder)
{
    struct Case {
        std::string name;
        std::function<OsPublisher<int>(OsPublisher<int>)> chain;
        std::vector<int> input;
        std::vector<int> expected;
    };
    std::vector<Case> cases = {
        { "map", [](OsPublisher<int> p) { return p.map([](int v) { return v * 10; }); }, { 1, 2 }, { 10, 20 } },
        { "filter", [](OsPublisher<int> p) { return p.filter([](int v) { return v % 2 == 0; }); }, { 1, 2, 3, 4 }, { 2, 4 } },
        { "removeDuplicates keeps non-adjacent repeats", [](OsPublisher<int> p) { return p.removeDuplicates(); },
            { 1, 1, 2, 2, 2, 1, 3, 3 }, { 1, 2, 1, 3 } },
        { "dropFirst", [](OsPublisher<int> p) { return p.dropFirst(2); }, { 1, 2, 3, 4 }, { 3, 4 } },
        { "prepend", [](OsPublisher<int> p) { return p.prepend(0); }, { 1, 2 }, { 0, 1, 2 } },
        { "map then removeDuplicates", [](OsPublisher<int> p) { return p.map([](int v) { return v / 10; }).removeDuplicates(); },
            { 11, 12, 25, 31, 39 }, { 1, 2, 3 } },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        auto subject = OsPassthroughSubject<int>::create();
        std::vector<int> seen;
        auto sink = row.chain(subject->eraseToAnyPublisher()).sink([&](int v) { seen.push_back(v); });
        for (int v : row.input)
            subject->send(v);
        EXPECT_EQ(seen, row.expected);
    }
}

TEST(OsPublisherOperators, CombineLatestWaitsForEveryInputAndEndsWithThem)
{
    auto a = OsPassthroughSubject<int>::create();
    auto b = OsCurrentValueSubject<std::string>::create("x");
    auto c = OsPassthroughSubject<bool>::create();
    std::vector<std::string> pairs;
    std::vector<std::string> triples;
    bool pairFinished = false;
    auto pairSink = a->eraseToAnyPublisher().combineLatest(b->eraseToAnyPublisher()).sink(
        [&](std::tuple<int, std::string> const& t) { pairs.push_back(std::to_string(std::get<0>(t)) + std::get<1>(t)); },
        [&](OsPublisherCompletion const&) { pairFinished = true; });
    auto tripleSink = a->eraseToAnyPublisher().combineLatest(b->eraseToAnyPublisher(), c->eraseToAnyPublisher()).sink(
        [&](auto const& t) { triples.push_back(std::to_string(std::get<0>(t)) + std::get<1>(t) + (std::get<2>(t) ? "T" : "F")); });

    a->send(1);       // pair: 1x; triple waits for c
    b->send("y");     // pair: 1y
    c->send(true);    // triple: 1yT
    a->send(2);       // pair: 2y; triple: 2yT
    EXPECT_EQ(pairs, (std::vector<std::string> { "1x", "1y", "2y" }));
    EXPECT_EQ(triples, (std::vector<std::string> { "1yT", "2yT" }));

    a->send(OsPublisherCompletion::finished());
    EXPECT_FALSE(pairFinished) << "one input may still deliver";
    b->send("z");
    EXPECT_EQ(pairs.back(), "2z");
    b->send(OsPublisherCompletion::finished());
    EXPECT_TRUE(pairFinished);
}

TEST(OsPublisherOperators, CombineLatestFailsWhenOneInputFails)
{
    auto a = OsPassthroughSubject<int>::create();
    auto b = OsPassthroughSubject<int>::create();
    std::optional<OsPublisherCompletion> end;
    std::vector<int> sums;
    auto sink = OsCombineLatest(a->eraseToAnyPublisher(), b->eraseToAnyPublisher())
                    .sink([&](auto const& t) { sums.push_back(std::get<0>(t) + std::get<1>(t)); },
                        [&](OsPublisherCompletion const& c) { end = c; });
    a->send(1);
    b->send(2);
    b->send(OsPublisherCompletion::failed(OsError("TestDomain", 9, "gone")));
    a->send(5); // after the failure nothing more arrives
    EXPECT_EQ(sums, std::vector<int> { 3 });
    ASSERT_TRUE(end && end->failure);
    EXPECT_EQ(end->failure->code(), 9);
    EXPECT_EQ(a->subscriberCount(), 0u) << "the other input was cancelled";
}

TEST(OsAnyCancellable, CancelsOnDestructionAndFromInsideItsOwnCallback)
{
    auto subject = OsPassthroughSubject<int>::create();
    std::vector<int> seen;
    {
        std::set<OsAnyCancellable> bag;
        subject->sink([&](int v) { seen.push_back(v); }).store(bag);
        subject->send(1);
        EXPECT_EQ(subject->subscriberCount(), 1u);
    }
    subject->send(2);
    EXPECT_EQ(seen, std::vector<int> { 1 });
    EXPECT_EQ(subject->subscriberCount(), 0u);

    // A sink that cancels itself while it runs, and owns its own handle.
    std::vector<int> selfCancelled;
    auto handle = std::make_shared<OsAnyCancellable>();
    *handle = subject->sink([&selfCancelled, handle](int v) {
        selfCancelled.push_back(v);
        handle->cancel();
    });
    subject->send(3);
    subject->send(4);
    EXPECT_EQ(selfCancelled, std::vector<int> { 3 });
    EXPECT_TRUE(handle->isCancelled());
}

TEST(OsPublisherOperators, DebounceDeliversOnlyTheLastValueOfABurst)
{
    OsVirtualClockScope clock;
    auto subject = OsPassthroughSubject<int>::create();
    std::vector<int> seen;
    bool finished = false;
    auto sink = subject->eraseToAnyPublisher()
                    .debounce(OsSeconds(0.5), OsRunLoop::main())
                    .sink([&](int v) { seen.push_back(v); }, [&](OsPublisherCompletion const&) { finished = true; });
    subject->send(1);
    clock.advance(0.3);
    subject->send(2);
    clock.advance(0.3);
    subject->send(3);
    clock.advance(0.49);
    OsRunLoop::main().runUntil([] { return false; }, OsSeconds(0.05));
    EXPECT_TRUE(seen.empty()) << "nothing is due before the quiet period";
    clock.advance(0.02);
    ASSERT_EVENTUALLY(seen.size() == 1);
    EXPECT_EQ(seen, std::vector<int> { 3 });

    // A value still waiting when the publisher ends is delivered first.
    subject->send(4);
    subject->send(OsPublisherCompletion::finished());
    ASSERT_EVENTUALLY(finished);
    EXPECT_EQ(seen, (std::vector<int> { 3, 4 }));
}

TEST(OsPublisherOperators, DebounceOnAQueueAndCancelledBeforeItIsDue)
{
    OsVirtualClockScope clock;
    auto queue = OsDispatchQueue::createSerial("debounce.test");
    auto subject = OsPassthroughSubject<int>::create();
    std::atomic<int> delivered { 0 };
    std::atomic<bool> onQueue { false };
    auto sink = subject->eraseToAnyPublisher().debounce(OsSeconds(1), queue).sink([&](int v) {
        onQueue = queue->isCurrent();
        delivered = v;
    });
    subject->send(1);
    subject->send(2);
    clock.advance(1.0);
    ASSERT_EVENTUALLY(delivered == 2);
    EXPECT_TRUE(onQueue);

    subject->send(3);
    sink.cancel();
    clock.advance(2.0);
    queue->sync([] { });
    EXPECT_EQ(delivered, 2);
}

TEST(OsPublisherOperators, ThrottleEmitsFirstThenOnePerInterval)
{
    for (bool latest : { true, false }) {
        SCOPED_TRACE(latest ? "latest" : "first");
        OsVirtualClockScope clock;
        auto subject = OsPassthroughSubject<int>::create();
        std::vector<int> seen;
        auto sink = subject->eraseToAnyPublisher().throttle(OsSeconds(1), OsRunLoop::main(), latest).sink([&](int v) {
            seen.push_back(v);
        });
        subject->send(1); // at once
        ASSERT_EVENTUALLY(seen.size() == 1);
        subject->send(2);
        subject->send(3);
        subject->send(4);
        OsRunLoop::main().runUntil([] { return false; }, OsSeconds(0.05));
        EXPECT_EQ(seen.size(), 1u) << "the rest waits for the interval";
        clock.advance(1.0);
        ASSERT_EVENTUALLY(seen.size() == 2);
        EXPECT_EQ(seen[1], latest ? 4 : 2);
        clock.advance(5.0); // nothing left: no further emission
        OsRunLoop::main().runUntil([] { return false; }, OsSeconds(0.05));
        EXPECT_EQ(seen.size(), 2u);
    }
}

TEST(OsPublisherOperators, ReceiveOnDeliversInOrderOnTheQueue)
{
    auto queue = OsDispatchQueue::createSerial("receive.test");
    auto subject = OsPassthroughSubject<int>::create();
    OsPublisherTestsDetail::Recorder recorder;
    std::atomic<bool> finished { false };
    auto sink = subject->eraseToAnyPublisher().receiveOn(queue).sink(
        [&](int v) { recorder.add((queue->isCurrent() ? "q" : "elsewhere") + std::to_string(v)); },
        [&](OsPublisherCompletion const&) { finished = true; });
    for (int i = 0; i < 5; ++i)
        subject->send(i);
    subject->send(OsPublisherCompletion::finished());
    ASSERT_EVENTUALLY(finished);
    EXPECT_EQ(recorder.snapshot(), (std::vector<std::string> { "q0", "q1", "q2", "q3", "q4" }));
}

TEST(OsFuture, SettlesOnceForEarlyAndLateSubscribers)
{
    OsFuture<int>::Promise promise;
    auto future = OsFuture<int>::create([&](OsFuture<int>::Promise p) { promise = std::move(p); });
    std::vector<std::string> seen;
    auto early = future->sink([&](int v) { seen.push_back("early" + std::to_string(v)); },
        [&](OsPublisherCompletion const& c) { seen.push_back(c.isFinished() ? "early-finished" : "early-failed"); });
    EXPECT_TRUE(seen.empty());
    promise(42);
    promise(43); // ignored
    promise(OsError("TestDomain", 1, "late failure")); // ignored
    auto late = future->sink([&](int v) { seen.push_back("late" + std::to_string(v)); },
        [&](OsPublisherCompletion const&) { seen.push_back("late-finished"); });
    EXPECT_EQ(seen, (std::vector<std::string> { "early42", "early-finished", "late42", "late-finished" }));

    auto failing = OsFuture<int>::create([](OsFuture<int>::Promise p) { p(OsError("TestDomain", 2, "no")); });
    std::optional<OsPublisherCompletion> end;
    bool gotValue = false;
    auto s = failing->sink([&](int) { gotValue = true; }, [&](OsPublisherCompletion const& c) { end = c; });
    EXPECT_FALSE(gotValue);
    ASSERT_TRUE(end && end->failure);
    EXPECT_EQ(end->failure->code(), 2);
}

TEST(OsSubjects, SendsFromManyThreadsReachEverySubscriberInSenderOrder)
{
    auto subject = OsPassthroughSubject<int>::create();
    constexpr int threads = 4;
    constexpr int perThread = 2000;
    std::mutex lock;
    std::vector<std::vector<int>> bySender(threads);
    std::atomic<int> second { 0 };
    auto a = subject->sink([&](int v) {
        std::lock_guard<std::mutex> guard(lock);
        bySender[v / perThread].push_back(v % perThread);
    });
    auto b = subject->sink([&](int) { ++second; });
    std::vector<std::thread> senders;
    for (int t = 0; t < threads; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i)
                subject->send(t * perThread + i);
        });
    }
    // Subscribing and cancelling while values flow must not disturb others.
    for (int i = 0; i < 200; ++i) {
        auto transient = subject->sink([](int) { });
        transient.cancel();
    }
    for (auto& sender : senders)
        sender.join();
    EXPECT_EQ(second.load(), threads * perThread);
    for (int t = 0; t < threads; ++t) {
        ASSERT_EQ(bySender[t].size(), size_t(perThread));
        EXPECT_TRUE(std::is_sorted(bySender[t].begin(), bySender[t].end())) << "sender " << t;
    }
}
