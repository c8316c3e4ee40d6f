#include "OsDispatchPrivate.h"

#include "OsWorkerPool.h"

#include <pthread.h>
#include <thread>

namespace OsSerialQueueImplDetail {

// Items a pool-bound queue runs before it checks whether others are waiting.
constexpr int64_t poolBudget = 256;
// Items the main queue runs per turn of the run loop, so other sources of
// the loop (timers, the web engine, the bus) are not starved.
constexpr int64_t mainBudget = 64;
// A drain that finds its list empty waits a moment before it lets go: a
// producer in full flow refills it faster than a new drain would start.
// After a large batch it waits longer, looking only now and then, so the
// producers' cache line stays theirs and the next batch builds up.
struct SpinPlan {
    int total;
    int perLook;
};
constexpr SpinPlan quietSpin { 64, 16 };
constexpr SpinPlan busySpin { 2048, 128 };
constexpr uint32_t busyBatch = 32;
// Empty chunks kept for reuse while a queue is busy, and once it went idle.
constexpr int busySpareChunks = 64;
constexpr int idleSpareChunks = 2;

} // namespace OsSerialQueueImplDetail

struct OsSerialQueueImpl::WorkloopThread {
    std::mutex mutex;
    std::condition_variable condition;
    bool requested { false };
    bool stopping { false };
    OsSerialQueueImpl* queue { nullptr };
};

OsSerialQueueImpl::OsSerialQueueImpl(OsDispatchQueue* owner, std::string label, OsQoSClass qos, Binding binding)
    : Impl(owner, std::move(label), qos, OsDispatchQueue::Kind::Serial)
    , m_binding(binding)
{
}

OsSerialQueueImpl::~OsSerialQueueImpl()
{
    // Only a queue that is not running can go away: what is left was held
    // back by suspension or inactivity and never runs.
    for (auto* chunk : { m_batchChunk, m_incomingHead }) {
        uint32_t first = chunk == m_batchChunk ? m_batchIndex : 0;
        while (chunk) {
            for (uint32_t i = first; i < chunk->count; ++i) {
                discardItem(*chunk->at(i));
                chunk->at(i)->~Item();
            }
            auto* next = chunk->next;
            delete chunk;
            chunk = next;
            first = 0;
        }
    }
    while (m_spareChunks) {
        auto* next = m_spareChunks->next;
        delete m_spareChunks;
        m_spareChunks = next;
    }
    if (m_thread) {
        std::lock_guard lock(m_thread->mutex);
        m_thread->stopping = true;
        m_thread->queue = nullptr;
        m_thread->condition.notify_all();
    }
}

void OsSerialQueueImpl::startWorkloopThread()
{
    m_thread = std::make_shared<WorkloopThread>();
    m_thread->queue = this;
    std::string name = m_label.substr(m_label.size() > 15 ? m_label.size() - 15 : 0);
    int8_t rank = int8_t(effectiveRank());
    std::thread([thread = m_thread, name, rank] {
        pthread_setname_np(pthread_self(), name.c_str());
        OsDispatchInternal::t_currentRank = rank;
        std::unique_lock lock(thread->mutex);
        for (;;) {
            thread->condition.wait(lock, [&] { return thread->requested || thread->stopping; });
            if (!thread->requested)
                return;
            thread->requested = false;
            auto* queue = thread->queue;
            lock.unlock();
            queue->drain(nullptr);
            lock.lock();
        }
    }).detach();
}

void OsSerialQueueImpl::push(Item&& item)
{
    bool schedule = false;
    {
        std::lock_guard lock(m_lock);
        auto* tail = m_incomingTail;
        if (!tail || tail->count == Chunk::capacity) {
            Chunk* chunk;
            if (m_spareChunks) {
                chunk = m_spareChunks;
                m_spareChunks = chunk->next;
                --m_spareCount;
                chunk->next = nullptr;
                chunk->count = 0;
            } else {
                chunk = new Chunk;
            }
            if (tail)
                tail->next = chunk;
            else
                m_incomingHead = chunk;
            m_incomingTail = tail = chunk;
        }
        new (tail->at(tail->count)) Item(std::move(item));
        ++tail->count;
        // Written only on change: the drainer may be watching this line.
        if (!m_incomingHint.load(std::memory_order_relaxed))
            m_incomingHint.store(true, std::memory_order_relaxed);
        if (!m_scheduled && m_suspendCount.load() == 0) {
            m_scheduled = true;
            schedule = true;
        }
    }
    if (schedule) {
        // We own the drain now: nobody else touches the keep-alive.
        if (!m_immortal)
            m_keepAlive = m_owner->sharedAs<OsDispatchQueue>();
        scheduleDrain();
    }
}

void OsSerialQueueImpl::recycleLocked(Chunk* chunk, int keep)
{
    if (m_spareCount < keep) {
        chunk->next = m_spareChunks;
        m_spareChunks = chunk;
        ++m_spareCount;
    } else {
        delete chunk;
    }
}

size_t OsSerialQueueImpl::batchRemaining() const
{
    size_t remaining = 0;
    uint32_t first = m_batchIndex;
    for (auto* chunk = m_batchChunk; chunk; chunk = chunk->next) {
        remaining += chunk->count - first;
        first = 0;
    }
    return remaining;
}

void OsSerialQueueImpl::pushBlock(OsBlock&& block)
{
    if (m_binding == Binding::Main)
        m_mainPending.fetch_add(1, std::memory_order_relaxed);
    else
        OsDispatchInternal::activityBlockEnqueued();
    push(Item { std::move(block), nullptr });
}

void OsSerialQueueImpl::enqueue(OsDispatchInternal::Node* node, bool, int rank)
{
    push(Item { nullptr, node });
    if (rank > m_drainRank.load(std::memory_order_relaxed))
        raise(rank);
}

void OsSerialQueueImpl::raise(int rank)
{
    if (m_binding != Binding::Pool)
        return;
    int8_t current = m_drainRank.load();
    while (rank > current) {
        if (m_drainRank.compare_exchange_weak(current, int8_t(rank))) {
            auto* t = target();
            if (t->isRoot())
                OsWorkerPool::shared().raise(&m_drainNode, rank);
            else
                t->raise(rank);
            return;
        }
    }
}

bool OsSerialQueueImpl::hasQueuedWork() const
{
    // Called by the drainer of this queue (a child deciding whether to yield),
    // which owns the batch.
    return m_incomingHint.load(std::memory_order_relaxed)
        || (m_batchChunk && (m_batchIndex < m_batchChunk->count || m_batchChunk->next));
}

void OsSerialQueueImpl::scheduleDrain()
{
    switch (m_binding) {
    case Binding::Main:
        m_drainRequested.store(true);
        OsDispatchInternal::wakeMainRunLoop();
        break;
    case Binding::Thread: {
        std::lock_guard lock(m_thread->mutex);
        m_thread->requested = true;
        m_thread->condition.notify_one();
        break;
    }
    case Binding::Pool: {
        int rank = std::max<int>(effectiveRank(), m_drainRank.load());
        m_drainRank.store(int8_t(rank));
        target()->enqueue(&m_drainNode, false, rank);
        break;
    }
    }
}

void OsSerialQueueImpl::resumed()
{
    {
        std::lock_guard lock(m_lock);
        if (m_scheduled || m_suspendCount.load() > 0 || !hasWorkLocked())
            return;
        m_scheduled = true;
    }
    if (!m_immortal)
        m_keepAlive = m_owner->sharedAs<OsDispatchQueue>();
    scheduleDrain();
}

bool OsSerialQueueImpl::shouldYield(int64_t processed) const
{
    switch (m_binding) {
    case Binding::Main:
        return processed >= OsSerialQueueImplDetail::mainBudget;
    case Binding::Thread:
        return false;
    case Binding::Pool:
        break;
    }
    if (processed % OsSerialQueueImplDetail::poolBudget)
        return false;
    auto* t = target();
    return t->isRoot() ? OsWorkerPool::shared().hasQueuedWork() : t->hasQueuedWork();
}

void OsSerialQueueImpl::runItem(Item& item)
{
    // The item's storage is released before the work runs or counts as done:
    // captured objects die as soon as the block ran.
    if (auto* node = item.node) {
        item.~Item();
        node->invoke();
        return;
    }
    if (item.block)
        item.block();
    item.~Item();
    if (m_binding == Binding::Main)
        m_mainPending.fetch_sub(1, std::memory_order_relaxed);
    else
        OsDispatchInternal::activityBlockFinished();
}

void OsSerialQueueImpl::discardItem(Item& item)
{
    if (item.node) {
        item.node->discard();
        return;
    }
    item.block = nullptr;
    if (m_binding == Binding::Main)
        m_mainPending.fetch_sub(1, std::memory_order_relaxed);
    else
        OsDispatchInternal::activityBlockFinished();
}

void OsSerialQueueImpl::drain(std::atomic<bool> const* stop)
{
    OsDispatchQueueRef keep = std::move(m_keepAlive);
    OsDispatchInternal::FrameScope frame(m_owner);
    OsDispatchInternal::RankScope rank(m_qos);
    bool mayWait = m_binding != Binding::Main;
    int64_t processed = 0;
    // Chunks this drain finished with, handed back to the producers' side
    // together whenever the drain takes the lock anyway.
    Chunk* finished = nullptr;
    uint32_t batchSize = 0;
    auto handBackLocked = [&](int keep) {
        while (finished) {
            auto* next = finished->next;
            recycleLocked(finished, keep);
            finished = next;
        }
    };
    for (;;) {
        if (!m_batchChunk) {
            if (mayWait) {
                // Inside a parent's drain, waiting would hold up the parent's other work.
                bool nested = m_binding == Binding::Pool && !target()->isRoot();
                auto plan = batchSize >= OsSerialQueueImplDetail::busyBatch && !nested ? OsSerialQueueImplDetail::busySpin
                                                                                      : OsSerialQueueImplDetail::quietSpin;
                for (int i = 0; i < plan.total; ++i) {
                    OsDispatchInternal::cpuRelax();
                    if (i % plan.perLook == plan.perLook - 1 && m_incomingHint.load(std::memory_order_relaxed))
                        break;
                }
            }
            std::lock_guard lock(m_lock);
            if (!m_incomingHead) {
                m_drainRank.store(-1);
                handBackLocked(OsSerialQueueImplDetail::idleSpareChunks);
                // An idle queue keeps few spare chunks.
                while (m_spareCount > OsSerialQueueImplDetail::idleSpareChunks) {
                    auto* spare = m_spareChunks;
                    m_spareChunks = spare->next;
                    --m_spareCount;
                    delete spare;
                }
                m_heldBack = 0;
                m_scheduled = false;
                return;
            }
            handBackLocked(OsSerialQueueImplDetail::busySpareChunks);
            m_batchChunk = m_incomingHead;
            m_batchIndex = 0;
            batchSize = 0;
            for (auto* chunk = m_incomingHead; chunk; chunk = chunk->next)
                batchSize += chunk->count;
            m_incomingHead = m_incomingTail = nullptr;
            m_incomingHint.store(false, std::memory_order_relaxed);
        }
        if (m_batchIndex == m_batchChunk->count) {
            auto* done = m_batchChunk;
            m_batchChunk = done->next;
            m_batchIndex = 0;
            done->next = finished;
            finished = done;
            continue;
        }
        if (m_suspendCount.load(std::memory_order_acquire) > 0) {
            bool again;
            {
                std::lock_guard lock(m_lock);
                handBackLocked(OsSerialQueueImplDetail::idleSpareChunks);
                m_heldBack = batchRemaining();
                // A resume that came in between saw the drain still owned.
                again = m_suspendCount.load() == 0 && hasWorkLocked();
                m_scheduled = again;
            }
            if (again) {
                m_keepAlive = std::move(keep);
                scheduleDrain();
            } else {
                m_drainRank.store(-1);
            }
            return;
        }
        runItem(*m_batchChunk->at(m_batchIndex++));
        ++processed;
        if ((stop && stop->load()) || shouldYield(processed)) {
            // Keep the drain and go to the back of the line.
            {
                std::lock_guard lock(m_lock);
                handBackLocked(OsSerialQueueImplDetail::busySpareChunks);
                m_heldBack = batchRemaining();
            }
            m_keepAlive = std::move(keep);
            scheduleDrain();
            return;
        }
    }
}

bool OsSerialQueueImpl::tryAcquireIdle(bool allowMain)
{
    if (m_binding == Binding::Main && !allowMain)
        return false;
    std::lock_guard lock(m_lock);
    if (m_scheduled || m_suspendCount.load() > 0 || hasWorkLocked())
        return false;
    m_scheduled = true;
    return true;
}

void OsSerialQueueImpl::syncAcquire(OsDispatchInternal::SyncRequest& request)
{
    if (tryAcquireIdle(request.callerIsMain)) {
        request.hold(this, false);
        if (m_binding != Binding::Pool)
            request.complete();
        else
            target()->syncAcquire(request);
        return;
    }
    // Wait for our turn: the drainer that reaches the waiter holds every
    // queue above this one.
    auto& state = request.ensureState();
    state.request = &request;
    state.self = request.state;
    push(Item { nullptr, &state });
    if (request.mainBound && request.callerIsMain)
        state.kick();
}

void OsSerialQueueImpl::syncRelease(bool)
{
    bool again;
    {
        std::lock_guard lock(m_lock);
        again = m_suspendCount.load() == 0 && hasWorkLocked();
        m_scheduled = again;
    }
    if (again) {
        if (!m_immortal)
            m_keepAlive = m_owner->sharedAs<OsDispatchQueue>();
        scheduleDrain();
    }
}
