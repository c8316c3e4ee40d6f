#include "OsWorkerPool.h"

#include "OsLog.h"

#include <chrono>
#include <new>
#include <pthread.h>
#include <system_error>
#include <thread>

namespace OsWorkerPoolDetail {

thread_local bool t_isWorker = false;
thread_local int t_blockingDepth = 0;

// Idle workers beyond one per core give their thread back after this long.
constexpr auto idleTimeout = std::chrono::seconds(10);
// Far beyond any sane number of blocked waits; a guard against runaway growth.
constexpr int maxThreads = 512;

OsLog const& log()
{
    static OsLog const* instance = new OsLog("com.kestrane.Folira.platform", "Dispatch");
    return *instance;
}

} // namespace OsWorkerPoolDetail

OsWorkerPool& OsWorkerPool::shared()
{
    // Never destroyed: detached workers may still be running at exit.
    static OsWorkerPool* pool = new OsWorkerPool;
    return *pool;
}

OsWorkerPool::OsWorkerPool()
    : m_target(std::max(1, int(std::thread::hardware_concurrency())))
    , m_maxThreads(OsWorkerPoolDetail::maxThreads)
{
    // A child forked without exec keeps only the forking thread: the pool
    // starts over, so work queued in the child still finds threads. The lock
    // is held across fork so the child never inherits it half-way.
    pthread_atfork([] { OsWorkerPool::shared().m_mutex.lock(); }, [] { OsWorkerPool::shared().m_mutex.unlock(); },
        [] { OsWorkerPool::shared().resetAfterFork(); });
}

void OsWorkerPool::resetAfterFork()
{
    new (&m_condition) std::condition_variable;
    bool worker = OsWorkerPoolDetail::t_isWorker;
    bool blocked = OsWorkerPoolDetail::t_blockingDepth > 0;
    m_threads = worker ? 1 : 0;
    m_active = worker && !blocked ? 1 : 0;
    m_blocked = worker && blocked ? 1 : 0;
    m_idle = 0;
    m_wakeups = 0;
    m_mutex.unlock();
}

bool OsWorkerPool::isWorkerThread()
{
    return OsWorkerPoolDetail::t_isWorker;
}

void OsWorkerPool::push(OsDispatchInternal::Node* node, int rank)
{
    if (rank < 0 || rank >= OsDispatchInternal::QoSRankCount)
        rank = OsDispatchInternal::DefaultQoSRank;
    node->next.store(nullptr, std::memory_order_relaxed);
    std::lock_guard lock(m_mutex);
    node->poolRank = int8_t(rank);
    Bucket& bucket = m_buckets[rank];
    if (bucket.tail)
        bucket.tail->next.store(node, std::memory_order_relaxed);
    else
        bucket.head = node;
    bucket.tail = node;
    m_queued.fetch_add(1, std::memory_order_relaxed);
    provideWorkerLocked();
}

void OsWorkerPool::raise(OsDispatchInternal::Node* node, int rank)
{
    std::lock_guard lock(m_mutex);
    int from = node->poolRank;
    if (from < 0 || rank <= from || rank >= OsDispatchInternal::QoSRankCount)
        return;
    Bucket& source = m_buckets[from];
    OsDispatchInternal::Node* previous = nullptr;
    for (auto* n = source.head; n; previous = n, n = n->next.load(std::memory_order_relaxed)) {
        if (n != node)
            continue;
        auto* after = n->next.load(std::memory_order_relaxed);
        if (previous)
            previous->next.store(after, std::memory_order_relaxed);
        else
            source.head = after;
        if (source.tail == n)
            source.tail = previous;
        node->next.store(nullptr, std::memory_order_relaxed);
        Bucket& destination = m_buckets[rank];
        if (destination.tail)
            destination.tail->next.store(node, std::memory_order_relaxed);
        else
            destination.head = node;
        destination.tail = node;
        node->poolRank = int8_t(rank);
        return;
    }
}

OsDispatchInternal::Node* OsWorkerPool::popLocked()
{
    for (int rank = OsDispatchInternal::QoSRankCount - 1; rank >= 0; --rank) {
        Bucket& bucket = m_buckets[rank];
        if (!bucket.head)
            continue;
        auto* node = bucket.head;
        bucket.head = node->next.load(std::memory_order_relaxed);
        if (!bucket.head)
            bucket.tail = nullptr;
        node->next.store(nullptr, std::memory_order_relaxed);
        m_queued.fetch_sub(1, std::memory_order_relaxed);
        return node;
    }
    return nullptr;
}

void OsWorkerPool::provideWorkerLocked()
{
    if (m_queued.load(std::memory_order_relaxed) == 0)
        return;
    if (m_active + m_wakeups >= m_target)
        return;
    if (m_idle > m_wakeups) {
        ++m_wakeups;
        m_condition.notify_one();
        return;
    }
    spawnLocked();
}

void OsWorkerPool::spawnLocked()
{
    if (m_threads >= m_maxThreads) {
        if (!m_warnedAtLimit) {
            m_warnedAtLimit = true;
            OsWorkerPoolDetail::log().error("worker pool reached its limit of {} threads; work waits for a thread",
                m_maxThreads);
        }
        return;
    }
    ++m_threads;
    ++m_active;
    try {
        std::thread([this] { workerMain(); }).detach();
    } catch (std::system_error const& error) {
        --m_threads;
        --m_active;
        OsWorkerPoolDetail::log().error("cannot start a worker thread: {}", OsPublic(std::string(error.what())));
    }
}

void OsWorkerPool::workerMain()
{
    OsWorkerPoolDetail::t_isWorker = true;
    pthread_setname_np(pthread_self(), "folira-worker");
    std::unique_lock lock(m_mutex);
    for (;;) {
        OsDispatchInternal::Node* node = m_active <= m_target ? popLocked() : nullptr;
        if (node) {
            int rank = node->poolRank;
            node->poolRank = -1;
            lock.unlock();
            OsDispatchInternal::t_currentRank = int8_t(rank);
            if (node->kind == OsDispatchInternal::Node::Kind::Block) {
                OsDispatchInternal::FrameScope frame(static_cast<OsDispatchInternal::BlockNode*>(node)->queue);
                node->invoke();
            } else {
                node->invoke();
            }
            OsDispatchInternal::t_currentRank = -1;
            lock.lock();
            continue;
        }
        // Nothing to run, or more workers running than cores: rest.
        --m_active;
        ++m_idle;
        bool woken = m_condition.wait_for(lock, OsWorkerPoolDetail::idleTimeout, [this] { return m_wakeups > 0; });
        --m_idle;
        if (woken) {
            --m_wakeups;
            ++m_active;
            continue;
        }
        if (m_threads > m_target) {
            --m_threads;
            return;
        }
        ++m_active;
    }
}

void OsWorkerPool::blockingBegin()
{
    if (!OsWorkerPoolDetail::t_isWorker || OsWorkerPoolDetail::t_blockingDepth++ > 0)
        return;
    std::lock_guard lock(m_mutex);
    --m_active;
    ++m_blocked;
    provideWorkerLocked();
}

void OsWorkerPool::blockingEnd()
{
    if (!OsWorkerPoolDetail::t_isWorker || --OsWorkerPoolDetail::t_blockingDepth > 0)
        return;
    std::lock_guard lock(m_mutex);
    ++m_active;
    --m_blocked;
}

int OsWorkerPool::threadCount()
{
    std::lock_guard lock(m_mutex);
    return m_threads;
}

OsBlockingScope::OsBlockingScope()
    : m_onPoolThread(OsWorkerPool::isWorkerThread())
{
    if (m_onPoolThread)
        OsWorkerPool::shared().blockingBegin();
}

OsBlockingScope::~OsBlockingScope()
{
    if (m_onPoolThread)
        OsWorkerPool::shared().blockingEnd();
}
