#pragma once

// Internals of the dispatch layer, shared by its sources only.

#include "OsDispatch.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

class OsSerialQueueImpl;

namespace OsDispatchInternal {

// Pool buckets: 0 background .. 4 user-interactive.
constexpr int QoSRankCount = 5;
constexpr int DefaultQoSRank = 2;
// -1 for Unspecified.
int rankOfQoS(OsQoSClass);
OsQoSClass qosOfRank(int rank);

inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
}

// Saturating addition, so "forever-ish" delays never wrap into the past.
OsTimePoint deadlineAfter(OsTimePoint from, OsDuration delay);

// Main-thread identity.
void recordMainThread();
bool isMainThread();

// One unit of work handed from a queue to its target: a block of a
// concurrent or global queue, a serial queue's drain, a sync waiter. The
// worker pool links waiting nodes through `next`.
struct Node {
    enum class Kind : uint8_t { Block, Drain, Sync, Forward };
    explicit Node(Kind k) : kind(k) { }
    Node(Node const&) = delete;
    Node& operator=(Node const&) = delete;
    virtual ~Node() = default;
    // Runs the work and disposes of the node.
    virtual void invoke() = 0;
    // The owning queue went away before the node ran.
    virtual void discard() { }

    std::atomic<Node*> next { nullptr };
    Kind kind;
    int8_t poolRank { -1 }; // bucket while queued in the worker pool
};

// Counts of blocks queued and finished, kept per thread so the hot path
// never shares a cache line; summed when the host asks.
void activityBlockEnqueued();
void activityBlockFinished();

// A block of a concurrent or global queue on its way through the pool.
struct BlockNode final : Node {
    BlockNode(OsBlock&& b, OsDispatchQueue* q) : Node(Kind::Block), block(std::move(b)), queue(q) { }
    void invoke() override;
    void discard() override;

    OsBlock block;
    OsDispatchQueue* queue; // for current() when the pool runs it directly
};

// The queue whose work is running on this thread, innermost first.
struct Frame {
    OsDispatchQueue* queue;
    Frame* previous;
};
extern thread_local Frame* t_currentFrame;

class FrameScope {
public:
    explicit FrameScope(OsDispatchQueue* queue) : m_frame { queue, t_currentFrame } { t_currentFrame = &m_frame; }
    ~FrameScope() { t_currentFrame = m_frame.previous; }
    FrameScope(FrameScope const&) = delete;
    FrameScope& operator=(FrameScope const&) = delete;

private:
    Frame m_frame;
};

// The quality of service of the work running on this thread.
extern thread_local int8_t t_currentRank;

// Work of a queue with its own QoS runs at that QoS; otherwise it keeps the
// QoS of the thread (the pool bucket, or the queue it runs inside).
class RankScope {
public:
    explicit RankScope(OsQoSClass qos) : m_saved(t_currentRank)
    {
        int rank = rankOfQoS(qos);
        if (rank >= 0)
            t_currentRank = int8_t(rank);
    }
    ~RankScope() { t_currentRank = m_saved; }
    RankScope(RankScope const&) = delete;
    RankScope& operator=(RankScope const&) = delete;

private:
    int8_t m_saved;
};

struct SyncRequest;

// Shared between a sync caller and the drainer that reaches its place in a
// queue. The drainer holds every queue above while it waits, so the caller
// runs its block with the whole chain held.
struct SyncState final : Node {
    SyncState() : Node(Kind::Sync) { }
    void invoke() override;
    void discard() override;

    void signalGo();
    void signalDone();
    void kick();

    std::mutex mutex;
    std::condition_variable condition;
    bool go { false };
    bool finished { false }; // the block already ran on the main thread
    bool done { false };
    std::atomic<bool> settled { false }; // go or finished, readable without the mutex
    uint64_t kicks { 0 };
    SyncRequest* request { nullptr };
    std::shared_ptr<SyncState> self; // while queued
};

struct SyncRequest {
    OsBlock const* block;
    OsDispatchQueue* queue;
    bool barrier;
    bool mainBound;    // the chain ends at the main queue: the block runs on the main thread
    bool callerIsMain;
    bool ready { false }; // acquired on the caller's thread without waiting
    std::shared_ptr<SyncState> state;

    struct Held {
        OsDispatchQueue::Impl* impl;
        bool barrier;
    };
    // The levels this request holds, released in reverse order. Chains are
    // short: a few fit in place.
    Held heldInPlace[4] {};
    int heldCount { 0 };
    std::vector<Held> heldMore;
    void hold(OsDispatchQueue::Impl* impl, bool barrier)
    {
        if (heldCount < 4)
            heldInPlace[heldCount] = { impl, barrier };
        else
            heldMore.push_back({ impl, barrier });
        ++heldCount;
    }
    Held const& heldAt(int i) const { return i < 4 ? heldInPlace[i] : heldMore[size_t(i - 4)]; }

    SyncState& ensureState();
    // Every level of the chain is held: let the caller run.
    void complete();
};

// Wakes the main run loop after the main queue got work (defined with the run loop).
void wakeMainRunLoop();

} // namespace OsDispatchInternal

// Common part of every queue.
struct OsDispatchQueue::Impl {
    Impl(OsDispatchQueue* owner, std::string label, OsQoSClass qos, Kind kind);
    virtual ~Impl();

    // Puts a node (a block, a child queue's drain, a sync waiter) on this queue.
    // rank: the bucket to use when this queue hands nodes to the pool (-1: own).
    virtual void enqueue(OsDispatchInternal::Node*, bool barrier, int rank) = 0;
    // Continues acquiring a sync chain at this queue (never blocks).
    virtual void syncAcquire(OsDispatchInternal::SyncRequest&) = 0;
    virtual void syncRelease(bool barrier) = 0;
    virtual void resumed() = 0;
    virtual bool hasQueuedWork() const = 0;
    // Work of a higher QoS arrived below this queue: a drain of this queue
    // still waiting in the pool moves up to that class.
    virtual void raise(int rank) { }
    virtual bool isRoot() const { return false; }
    // Serial queues hold their target while they run.
    virtual bool isExclusive() const { return false; }
    virtual bool isMainQueue() const { return false; }

    void asyncBlock(OsBlock&&, bool barrier);

    Impl* target() const { return m_target.load(std::memory_order_acquire); }
    bool isMainBound() const;
    int effectiveRank() const;

    OsDispatchQueue* m_owner;
    std::string m_label;
    OsQoSClass m_qos;
    Kind m_kind;
    std::atomic<Impl*> m_target { nullptr };
    std::mutex m_configMutex;
    std::vector<OsDispatchQueueRef> m_targetRefs; // every target ever set stays alive with the queue
    std::atomic<int32_t> m_suspendCount { 0 };
    std::atomic<bool> m_inactive { false };
    bool m_immortal { false };
};

struct OsDispatchQueueAccess {
    static OsDispatchQueueRef make(std::unique_ptr<OsDispatchQueue::Impl>);
    static void attach(OsDispatchQueue&, std::unique_ptr<OsDispatchQueue::Impl>);
    static OsDispatchQueue::Impl& impl(OsDispatchQueue const& q) { return *q.m_impl; }
};

// A serial queue: one drain at a time. Producers append to an incoming list
// under the queue's own lock; the drainer swaps the whole list out and runs
// it without the lock, so a block costs no allocation beyond its own and the
// two sides meet once per batch. The main queue and work loops are serial
// queues bound to the run loop or to their own thread instead of the pool.
class OsSerialQueueImpl final : public OsDispatchQueue::Impl {
public:
    enum class Binding { Pool, Main, Thread };
    struct WorkloopThread;

    OsSerialQueueImpl(OsDispatchQueue* owner, std::string label, OsQoSClass qos, Binding);
    ~OsSerialQueueImpl() override;

    void enqueue(OsDispatchInternal::Node*, bool barrier, int rank) override;
    void syncAcquire(OsDispatchInternal::SyncRequest&) override;
    void syncRelease(bool barrier) override;
    void resumed() override;
    bool hasQueuedWork() const override;
    void raise(int rank) override;
    bool isExclusive() const override { return true; }
    bool isMainQueue() const override { return m_binding == Binding::Main; }

    void pushBlock(OsBlock&&);
    // Drains until empty, suspended, out of budget, or *stop is set.
    void drain(std::atomic<bool> const* stop);
    // Main queue: takes the pending drain request, if any.
    bool takeDrainRequest() { return m_drainRequested.exchange(false); }
    bool hasDrainRequest() const { return m_drainRequested.load(); }
    int64_t mainPendingBlocks() const { return m_mainPending.load(std::memory_order_relaxed); }
    void startWorkloopThread();

    alignas(64) std::atomic<int64_t> m_mainPending { 0 };

private:
    struct DrainNode final : OsDispatchInternal::Node {
        explicit DrainNode(OsSerialQueueImpl* q) : Node(Kind::Drain), queue(q) { }
        void invoke() override { queue->drain(nullptr); }
        OsSerialQueueImpl* queue;
    };
    // A block stored in place, or a node (a child queue's drain, a sync waiter).
    struct Item {
        OsBlock block;
        OsDispatchInternal::Node* node;
    };
    // Items live in fixed chunks, so a burst never moves them and a drained
    // queue keeps only a few chunks for the next one.
    struct Chunk {
        static constexpr uint32_t capacity = 128;
        Chunk* next { nullptr };
        uint32_t count { 0 };
        alignas(Item) unsigned char storage[capacity * sizeof(Item)];
        Item* at(uint32_t i) { return std::launder(reinterpret_cast<Item*>(storage) + i); }
    };

    void push(Item&&);
    void scheduleDrain();
    bool tryAcquireIdle(bool allowMain);
    bool shouldYield(int64_t processed) const;
    bool hasWorkLocked() const { return m_incomingHead || m_heldBack > 0; }
    size_t batchRemaining() const;
    void recycleLocked(Chunk*, int keep);
    void runItem(Item&);
    void discardItem(Item&);

    // Read by both sides, written once.
    Binding m_binding;
    // The producers' side and the drainer's side sit on separate cache lines:
    // the drainer moves its cursor for every item.
    alignas(64) mutable OsUnfairLock m_lock;
    // Guarded by m_lock:
    Chunk* m_incomingHead { nullptr };
    Chunk* m_incomingTail { nullptr };
    Chunk* m_spareChunks { nullptr };
    int m_spareCount { 0 };
    bool m_scheduled { false };       // a drain is queued or running, or a sync holds the queue
    size_t m_heldBack { 0 };          // items of the batch left when a drain stopped early
    // Readable without the lock: whether producers added anything since the last swap.
    std::atomic<bool> m_incomingHint { false };
    // The drainer's: the chunks taken from the incoming list.
    alignas(64) Chunk* m_batchChunk { nullptr };
    uint32_t m_batchIndex { 0 };
    std::atomic<int8_t> m_drainRank { -1 }; // the pool bucket of the scheduled drain
    std::atomic<bool> m_drainRequested { false };
    DrainNode m_drainNode { this };
    OsDispatchQueueRef m_keepAlive;
    std::shared_ptr<WorkloopThread> m_thread;
};

// Concurrent queues: blocks start in order and run side by side, barriers
// alone. Items are handed to the target as they may start.
class OsConcurrentQueueImpl final : public OsDispatchQueue::Impl {
public:
    OsConcurrentQueueImpl(OsDispatchQueue* owner, std::string label, OsQoSClass qos);
    ~OsConcurrentQueueImpl() override;

    void enqueue(OsDispatchInternal::Node*, bool barrier, int rank) override;
    void syncAcquire(OsDispatchInternal::SyncRequest&) override;
    void syncRelease(bool barrier) override;
    void resumed() override { pump(); }
    bool hasQueuedWork() const override;
    void raise(int rank) override { target()->raise(rank); }

    void itemFinished(bool barrier);

private:
    struct Pending {
        OsDispatchInternal::Node* node;
        OsDispatchInternal::SyncRequest* sync;
        bool barrier;
    };
    void pump();
    bool mayStartLocked(bool barrier) const;
    void forward(Pending const&);

    mutable std::mutex m_mutex;
    std::vector<Pending> m_pending; // ring-less FIFO: m_pendingHead is the first live entry
    size_t m_pendingHead { 0 };
    int64_t m_running { 0 };
    bool m_barrierRunning { false };
};

// The global queues: nodes go straight to the worker pool.
class OsRootQueueImpl final : public OsDispatchQueue::Impl {
public:
    OsRootQueueImpl(OsDispatchQueue* owner, std::string label, OsQoSClass qos, int rank);
    void enqueue(OsDispatchInternal::Node*, bool barrier, int rank) override;
    void syncAcquire(OsDispatchInternal::SyncRequest&) override;
    void syncRelease(bool) override { }
    void resumed() override { }
    bool hasQueuedWork() const override;
    bool isRoot() const override { return true; }
    int rank() const { return m_rank; }

private:
    int m_rank;
};

// The main queue's implementation, for the run loop's source.
OsSerialQueueImpl& OsMainQueueImpl();
