#pragma once

// Internals shared by OsOperation and OsOperationQueue.

#include "OsOperationQueue.h"

#include <condition_variable>
#include <map>
#include <mutex>

struct OsOperation::Impl {
    mutable std::mutex mutex;
    std::condition_variable finishedCondition;
    bool cancelled { false };
    bool executing { false };
    bool finished { false };
    bool started { false };
    bool lastReady { true };
    bool startedByQueue { false };
    bool isQueueBarrier { false };
    std::vector<OsOperationRef> dependencies;
    std::vector<std::weak_ptr<OsOperation>> dependents;
    OsOperationQueuePriority priority { OsOperationQueuePriority::Normal };
    OsQoSClass qos { OsQoSClass::Unspecified };
    std::string name;
    OsBlock completion;
    std::map<uint64_t, OsOperation::StateObserver> observers;
    uint64_t nextObserverToken { 1 };
    std::weak_ptr<OsOperationQueue::Impl> queue;
    // Guarded by the queue's mutex: handed to the dispatch queue to start.
    bool dispatched { false };
};

struct OsOperationQueue::Impl : std::enable_shared_from_this<OsOperationQueue::Impl> {
    std::mutex mutex;
    std::condition_variable allFinished;
    std::vector<OsOperationRef> operations; // unfinished, in the order added
    int64_t running { 0 };
    int64_t maxConcurrent { OsOperationQueue::defaultMaxConcurrentOperationCount };
    bool suspended { false };
    bool isMain { false };
    OsQoSClass qos { OsQoSClass::Unspecified };
    std::string name;
    OsDispatchQueueRef underlying;
    OsOperationRef pendingBarrier;
    std::shared_ptr<Impl> selfWhileBusy;
    std::weak_ptr<OsOperationQueue> owner;

    void schedule();
    void operationFinished(OsOperation*);
    void submit(OsOperationRef const&);
};

// What the queue needs of an operation beyond its public face.
struct OsOperationAccess {
    static OsOperation::Impl& impl(OsOperation& op) { return *op.m_impl; }
    static void readinessMayHaveChanged(OsOperation&);
};
