#include "OsDispatchPrivate.h"

#include "OsDelayedCalls.h"

#include <mutex>
#include <pthread.h>
#include <vector>

namespace OsDispatchActivityDetail {

// One per thread that ever queued or ran a block. A thread only ever writes
// its own shard; readers sum them all.
struct Shard {
    std::atomic<int64_t> enqueued { 0 };
    std::atomic<int64_t> finished { 0 };
};

struct Registry {
    std::mutex mutex;
    std::vector<Shard*> shards;
    std::vector<Shard*> free; // shards of threads that ended, kept with their counts
};

Registry& registry()
{
    static Registry* instance = [] {
        auto* r = new Registry;
        // Held across fork, so a child never inherits it locked by a thread it lacks.
        pthread_atfork([] { registry().mutex.lock(); }, [] { registry().mutex.unlock(); },
            [] { registry().mutex.unlock(); });
        return r;
    }();
    return *instance;
}

// Hands the shard back when the thread ends, so thread churn does not grow
// the registry; its counts stay in the sums.
struct ShardOwner {
    Shard* shard { nullptr };
    ~ShardOwner()
    {
        if (!shard)
            return;
        std::lock_guard lock(registry().mutex);
        registry().free.push_back(shard);
    }
};

thread_local Shard* t_shard = nullptr;
thread_local ShardOwner t_shardOwner;

Shard* makeShard()
{
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    Shard* shard;
    if (!r.free.empty()) {
        shard = r.free.back();
        r.free.pop_back();
    } else {
        shard = new Shard;
        r.shards.push_back(shard);
    }
    t_shardOwner.shard = shard;
    return shard;
}

inline Shard& shard()
{
    if (!t_shard) [[unlikely]]
        t_shard = makeShard();
    return *t_shard;
}

inline void bump(std::atomic<int64_t>& counter)
{
    counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

} // namespace OsDispatchActivityDetail

void OsDispatchInternal::activityBlockEnqueued()
{
    OsDispatchActivityDetail::bump(OsDispatchActivityDetail::shard().enqueued);
}

void OsDispatchInternal::activityBlockFinished()
{
    OsDispatchActivityDetail::bump(OsDispatchActivityDetail::shard().finished);
}

void OsDispatchInternal::BlockNode::invoke()
{
    if (block)
        block();
    // Captured objects die before the block counts as finished: their
    // destructors may still queue work.
    delete this;
    activityBlockFinished();
}

void OsDispatchInternal::BlockNode::discard()
{
    delete this;
    activityBlockFinished();
}

int64_t OsDispatchActivity::pendingBlocks()
{
    auto& r = OsDispatchActivityDetail::registry();
    std::lock_guard lock(r.mutex);
    // Finished counts first: a block is counted as queued before it can
    // finish, so the difference never goes below the truth's floor.
    int64_t finished = 0;
    for (auto* s : r.shards)
        finished += s->finished.load(std::memory_order_acquire);
    int64_t enqueued = 0;
    for (auto* s : r.shards)
        enqueued += s->enqueued.load(std::memory_order_acquire);
    return std::max<int64_t>(0, enqueued - finished);
}

int64_t OsDispatchActivity::pendingDelayedCalls(std::optional<OsTimePoint>* earliest, std::optional<OsDuration> scheduledWithin)
{
    return OsDelayedCalls::shared().count(earliest, scheduledWithin);
}
