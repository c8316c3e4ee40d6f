#pragma once

#include "OsDispatch.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

// Delayed calls of OsDispatchQueue::after: a deadline heap on OsClock. A
// thread waits for real deadlines; under a virtual clock, advancing the
// clock submits what became due before advance() returns.
class OsDelayedCalls {
public:
    static OsDelayedCalls& shared();

    void add(OsDispatchQueueRef, OsDuration delay, OsBlock);
    // Calls not yet due, with the earliest deadline among them; with
    // `scheduledWithin`, only those that were scheduled at most that far ahead.
    int64_t count(std::optional<OsTimePoint>* earliest, std::optional<OsDuration> scheduledWithin = std::nullopt);
    // Submits every call whose deadline has passed, in deadline order.
    void submitDue();

private:
    OsDelayedCalls() = default;
    void threadMain();
    static void clockMoved(void* context);

    struct Entry {
        OsTimePoint due;
        OsDuration delay;
        uint64_t sequence;
        OsDispatchQueueRef queue;
        OsBlock block;
    };
    struct Later {
        bool operator()(Entry const& a, Entry const& b) const
        {
            return a.due != b.due ? a.due > b.due : a.sequence > b.sequence;
        }
    };

    std::mutex m_mutex;
    std::condition_variable m_condition;
    // Keeps submissions of the waiting thread and of a clock advance in
    // deadline order when both find due calls at once.
    std::mutex m_submitMutex;
    std::vector<Entry> m_heap;
    uint64_t m_sequence { 0 };
    bool m_threadRunning { false };
};
