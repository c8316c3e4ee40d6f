#pragma once

#include "OsDispatchPrivate.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

// The threads every queue but the main queue and work loops run on. Work is
// taken highest quality of service first. About one worker per core runs at
// a time; a worker that blocks (OsBlockingScope) stops counting, so the pool
// starts or wakes another and blocked chains longer than the core count
// still make progress.
class OsWorkerPool {
public:
    static OsWorkerPool& shared();

    void push(OsDispatchInternal::Node*, int rank);
    // Moves a node still waiting in the pool to a higher bucket.
    void raise(OsDispatchInternal::Node*, int rank);
    bool hasQueuedWork() const { return m_queued.load(std::memory_order_relaxed) > 0; }
    int64_t queuedCount() const { return m_queued.load(std::memory_order_relaxed); }

    static bool isWorkerThread();
    void blockingBegin();
    void blockingEnd();

    // For tests and diagnostics.
    int threadCount();
    int targetConcurrency() const { return m_target; }

private:
    OsWorkerPool();
    void resetAfterFork();
    void workerMain();
    OsDispatchInternal::Node* popLocked();
    void provideWorkerLocked();
    void spawnLocked();

    struct Bucket {
        OsDispatchInternal::Node* head { nullptr };
        OsDispatchInternal::Node* tail { nullptr };
    };

    std::mutex m_mutex;
    std::condition_variable m_condition;
    Bucket m_buckets[OsDispatchInternal::QoSRankCount];
    std::atomic<int64_t> m_queued { 0 };
    int m_threads { 0 };
    int m_active { 0 };  // running work, not blocked
    int m_idle { 0 };    // sleeping, waiting for work
    int m_wakeups { 0 }; // idle workers told to wake
    int m_blocked { 0 };
    int m_target;
    int m_maxThreads;
    bool m_warnedAtLimit { false };
};
